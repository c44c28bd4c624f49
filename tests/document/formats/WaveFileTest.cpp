/*
 * Checks the writing and reading of WAV files against bytes put together by hand. The small
 * helpers build little-endian numbers, format records and chunks, so the expected files do not
 * depend on the writer under test. Writer tests compare whole files, the round trip feeds the
 * writer's output to the reader, and the remaining tests give the reader hand-made files, sound or
 * damaged. The reader takes less than the writer can produce: it accepts only PCM with a format
 * record of 16 bytes.
 */
#include "document/WaveFile.h"
#include "document/WaveReader.h"

#include "document/ModelTestSupport.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

namespace {

using tw::test::ScopedModelSettings;
using tw::test::ScriptedMessages;
using tw::test::TempFolder;

// The value is put in little-endian order before its memory is copied, so the bytes are the same
// on any host: 0xFFFE gives FE FF.
QByteArray u16(quint16 value)
{
    const quint16 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), 2);
}

QByteArray u32(quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), 4);
}

// The 16 bytes of a PCM format record. Bits are rounded up to whole bytes per sample: for 16-bit
// stereo, (16 + 7) / 8 = 2 bytes, times 2 channels is an align of 4, and at 4800 Hz that makes
// 19200 bytes a second. Nothing is checked, so impossible values such as 0 channels can be built
// too.
QByteArray formatBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    const quint16 align = static_cast<quint16>(channels * ((bits + 7) / 8));
    return u16(tag) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits);
}

// A hand-made file: the RIFF header, a "fmt " chunk of the given body and
// whatever chunks follow, taken as they are.
QByteArray waveBytes(const QByteArray& format, const QByteArray& chunks)
{
    // The RIFF length counts from "WAVE" on and leaves out the 8 bytes before it. The form name
    // and the first chunk's ID are joined in one string.
    const QByteArray form = "WAVEfmt " + u32(static_cast<quint32>(format.size())) + format + chunks;
    return "RIFF" + u32(static_cast<quint32>(form.size())) + form;
}

// The length is given apart from the body, so that a chunk can claim more than it holds or leave
// its pad byte uncounted.
QByteArray chunk(const char* id, const QByteArray& body, quint32 declaredLength)
{
    return QByteArray(id, 4) + u32(declaredLength) + body;
}

TEST(WaveFile, WrittenByteForByte)
{
    TempFolder folder;
    const qint16 samples[] = {1, -2, 32767};
    const WaveFormat format = WaveFormat::Pcm16(1, 4801);
    ASSERT_TRUE(WriteWaveFile(folder.filePath("out.wav"), sizeof samples, 3, format, samples));
    // The RIFF length adds up as 4 for "WAVE", 24 for "fmt ", 12 for "fact" and 14 for "data",
    // which is 54. The "fact" chunk holds the number of samples, 3, and not the 6 bytes they fill.
    const QByteArray expected = "RIFF" + u32(54) + "WAVE" + "fmt " + u32(16) + formatBody(1, 1, 4801, 16)
        + "fact" + u32(4) + u32(3) + "data" + u32(6) + u16(1) + u16(0xFFFE) + u16(0x7FFF);
    EXPECT_EQ(folder.read("out.wav"), expected);
}

TEST(WaveFile, OddChunksArePaddedAndOtherFormatsKeepTheirExtraBytes)
{
    TempFolder folder;
    WaveFormat format;
    format.formatTag = 2;
    format.channels = 1;
    format.samplesPerSecond = 8000;
    format.averageBytesPerSecond = 4000;
    format.blockAlign = 1;
    format.bitsPerSample = 4;
    format.extraBytes = "x";
    const char data[] = {10, 20, 30};
    // Three bytes of data hold six samples of 4 bits, so the byte count and the sample count are
    // passed separately.
    ASSERT_TRUE(WriteWaveFile(folder.filePath("odd.wav"), 3, 6, format, data));
    // For a format other than PCM, the 16 bytes are followed by the count of extra bytes and the
    // bytes themselves: 16 + 2 + 1 = 19.
    const QByteArray formatRecord = u16(2) + u16(1) + u32(8000) + u32(4000) + u16(1) + u16(4) + u16(1) + "x";
    // The two odd chunks state their true lengths, 19 and 3, but each is followed by a zero byte.
    // Only the RIFF length counts the padding, with 20 and 4.
    const QByteArray expected = "RIFF" + u32(4 + 8 + 20 + 12 + 8 + 4) + "WAVE" + "fmt " + u32(19) + formatRecord
        + '\0' + "fact" + u32(4) + u32(6) + "data" + u32(3) + QByteArray(data, 3) + '\0';
    EXPECT_EQ(folder.read("odd.wav"), expected);
}

struct RoundTripCase
{
    const char* name;
    quint16 channels;
    quint16 bits;
};

class WaveRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

// 8-bit samples are bytes 0-255 read as the byte minus 128; samples of 9 to
// 16 bits (12-bit recordings) fill two bytes and are signed values taken as
// they are.
TEST_P(WaveRoundTrip, SamplesComeBackPerChannel)
{
    const RoundTripCase& row = GetParam();
    TempFolder folder;
    const int frames = 5;
    QByteArray data;
    std::vector<std::vector<qint16>> expected(row.channels);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < row.channels; ++channel) {
            // The factors give each channel its own values, so swapped or shifted channels would
            // show. Frame 1 of channel 1 is 37 + 101 = 138, which reads back as 10 from an 8-bit
            // file.
            const int value = (frame * 37 + channel * 101) % 256;
            if (row.bits <= 8) {
                data += static_cast<char>(value);
                expected[channel].push_back(static_cast<qint16>(value - 128));
            } else {
                // Any value from 0 to 255 lands between -32000 and 31750, which fits in 16 bits.
                // In the 12-bit cases many samples exceed 12 bits and must still come back
                // unmasked and unscaled.
                const qint16 sample = static_cast<qint16>((value - 128) * 250);
                data += u16(static_cast<quint16>(sample));
                expected[channel].push_back(sample);
            }
        }
    }
    // The format tag is left at its default, which the reader must accept as PCM for the test to
    // pass.
    WaveFormat format;
    format.channels = row.channels;
    format.samplesPerSecond = 4800;
    format.bitsPerSample = row.bits;
    format.blockAlign = static_cast<quint16>(row.channels * (row.bits <= 8 ? 1 : 2));
    format.averageBytesPerSecond = 4800u * format.blockAlign;
    ASSERT_TRUE(WriteWaveFile(folder.filePath("trip.wav"), static_cast<quint32>(data.size()), frames, format,
                              data.constData()));

    CWaveReader reader;
    ASSERT_TRUE(reader.Read(folder.filePath("trip.wav")));
    EXPECT_EQ(reader.samplesPerChannel, static_cast<quint32>(frames));
    EXPECT_EQ(reader.samplesPerSecond, 4800u);
    EXPECT_EQ(reader.bitsPerSample, row.bits);
    EXPECT_EQ(reader.twoChannels, row.channels == 2);
    EXPECT_EQ(reader.channel1, expected[0]);
    if (row.channels == 2)
        EXPECT_EQ(reader.channel2, expected[1]);
    else
        EXPECT_TRUE(reader.channel2.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveRoundTrip,
                         ::testing::Values(RoundTripCase {"Mono8", 1, 8}, RoundTripCase {"Stereo8", 2, 8},
                                           RoundTripCase {"Mono12", 1, 12}, RoundTripCase {"Stereo12", 2, 12},
                                           RoundTripCase {"Mono16", 1, 16}, RoundTripCase {"Stereo16", 2, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveReader, CountsSamplesPerChannelFromTheDataLength)
{
    TempFolder folder;
    // There is no "fact" chunk, so the count can only come from the data: 4000 bytes / 4 per
    // stereo frame = 1000, and for the mono file 1000 / 1.
    folder.write("stereo.wav", waveBytes(formatBody(1, 2, 4800, 16), chunk("data", QByteArray(4000, '\1'), 4000)));
    folder.write("mono8.wav", waveBytes(formatBody(1, 1, 4800, 8), chunk("data", QByteArray(1000, '\x80'), 1000)));
    CWaveReader stereo;
    ASSERT_TRUE(stereo.Read(folder.filePath("stereo.wav")));
    EXPECT_EQ(stereo.samplesPerChannel, 1000u);
    EXPECT_EQ(stereo.channel2.size(), 1000u);
    EXPECT_EQ(stereo.channel1[999], 0x0101);
    CWaveReader mono;
    ASSERT_TRUE(mono.Read(folder.filePath("mono8.wav")));
    EXPECT_EQ(mono.samplesPerChannel, 1000u);
    // The byte 0x80 is 128, the zero line of 8-bit samples, so every sample becomes 0.
    EXPECT_EQ(mono.channel1, std::vector<qint16>(1000, 0));
}

TEST(WaveReader, SkipsOddChunksToTheData)
{
    TempFolder folder;
    // A 3-byte chunk is followed by its pad byte; the data chunk after it is
    // odd too, and its last, half frame is left out.
    const QByteArray chunks = chunk("LIST", "abc" + QByteArray(1, '\0'), 3)
        + chunk("data", u16(7) + u16(static_cast<quint16>(-7)) + "z", 5);
    folder.write("odd.wav", waveBytes(formatBody(1, 1, 2400, 16), chunks));
    CWaveReader reader;
    ASSERT_TRUE(reader.Read(folder.filePath("odd.wav")));
    // Of the 5 bytes declared, 5 / 2 gives two whole samples, and the "z" is dropped.
    EXPECT_EQ(reader.channel1, (std::vector<qint16> {7, -7}));
    EXPECT_EQ(reader.samplesPerSecond, 2400u);
}

TEST(WaveReader, DataLengthIsBoundedByTheFile)
{
    TempFolder folder;
    // The chunk claims 2 GB; only the three whole stereo frames present are read.
    folder.write("short.wav",
                 waveBytes(formatBody(1, 2, 4800, 16),
                           chunk("data", u16(1) + u16(2) + u16(3) + u16(4) + u16(5) + u16(6) + u16(7), 0x80000000u)));
    CWaveReader reader;
    ASSERT_TRUE(reader.Read(folder.filePath("short.wav")));
    EXPECT_EQ(reader.samplesPerChannel, 3u);
    // dataLength is cut to the 14 bytes present, not to whole frames: 14 / 4 leaves three frames,
    // and the seventh value belongs to none.
    EXPECT_EQ(reader.dataLength, 14u);
    EXPECT_EQ(reader.channel1, (std::vector<qint16> {1, 3, 5}));
    EXPECT_EQ(reader.channel2, (std::vector<qint16> {2, 4, 6}));
}

struct DamagedCase
{
    const char* name;
    QByteArray bytes;
    const char* message;
};

class DamagedWave : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(DamagedWave, IsRefusedWithItsMessage)
{
    ScopedModelSettings settings;
    // The texts in the cases are English, so the English words are loaded before the reader has
    // anything to report.
    settings.LoadEnglishWords();
    TempFolder folder;
    folder.write("bad.wav", GetParam().bytes);
    ScriptedMessages messages;
    messages.expectMessage(QString::fromLatin1(GetParam().message));
    CWaveReader reader;
    EXPECT_FALSE(reader.Read(folder.filePath("bad.wav")));
    // One box only: the reader must stop at the first thing it refuses.
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].caption, "Bellvane Wave Reader");
    EXPECT_EQ(messages.shown()[0].text, QString::fromLatin1(GetParam().message));
}

// A sound chunk with a single 16-bit sample, so that in the cases using it the refusal comes from
// what stands before it.
const QByteArray kData = chunk("data", u16(1), 2);

// NotRiff swaps the first four bytes of a good file. FormatOf18Bytes is refused for its length
// alone, though the two added bytes are zero. In FormatCutShort the tag is the last value present,
// so the channel count reads as 0 and is the first to fail. ChunkBeyondTheFile does contain a data
// chunk, but the 900 bytes claimed by the chunk before it lead the reader past it.
INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedWave,
    ::testing::Values(
        DamagedCase {"Empty", "", "Read error"},
        DamagedCase {"ShortAfterRiff", "RIFF" + u32(4) + "WAV", "Read error"},
        DamagedCase {"NotRiff", "RIFX" + waveBytes(formatBody(1, 1, 4800, 16), kData).mid(4), "Not a 'RIFF' format"},
        DamagedCase {"NotWaveFmt", "RIFF" + u32(12) + "WAVEdata" + u32(0), "Not a 'WAVEfmt ' format"},
        DamagedCase {"FormatOf18Bytes", waveBytes(formatBody(1, 1, 4800, 16) + u16(0), kData),
                     "Length of 'WAVEfmt ' must be 16!"},
        DamagedCase {"NotPcm", waveBytes(formatBody(3, 1, 4800, 16), kData), "Not a PCM format (format tag 3)"},
        DamagedCase {"NoChannels", waveBytes(formatBody(1, 0, 4800, 16), kData),
                     "Only files of 1 or 2 channels can be read, not 0"},
        DamagedCase {"ThreeChannels", waveBytes(formatBody(1, 3, 4800, 16), kData),
                     "Only files of 1 or 2 channels can be read, not 3"},
        DamagedCase {"TwentyFourBits", waveBytes(formatBody(1, 1, 4800, 24), kData),
                     "Only samples of 1 to 16 bits can be read, not 24"},
        DamagedCase {"RateTooHigh", waveBytes(formatBody(1, 1, 96000, 16), kData),
                     "Sample rate 96000 is out of range (1 to 65535)"},
        DamagedCase {"RateZero", waveBytes(formatBody(1, 1, 0, 16), kData),
                     "Sample rate 0 is out of range (1 to 65535)"},
        // Values the file ends before count as 0.
        DamagedCase {"FormatCutShort", ("RIFF" + u32(20) + "WAVEfmt " + u32(16) + u16(1)),
                     "Only files of 1 or 2 channels can be read, not 0"},
        DamagedCase {"NoDataChunk", waveBytes(formatBody(1, 1, 4800, 16), chunk("LIST", "ab", 2)),
                     "No 'data' chunk"},
        DamagedCase {"ChunkBeyondTheFile", waveBytes(formatBody(1, 1, 4800, 16), chunk("LIST", "ab", 900) + kData),
                     "No 'data' chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveReader, MissingFileIsNamed)
{
    ScopedModelSettings settings;
    settings.LoadEnglishWords();
    TempFolder folder;
    ScriptedMessages messages;
    const QString path = folder.filePath("none.wav");
    // The path is part of the message, so the user can tell which file is meant.
    messages.expectMessage("Can't open " + path);
    CWaveReader reader;
    EXPECT_FALSE(reader.Read(path));
}

}
