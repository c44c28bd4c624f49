// WAV files: whatever reads is written again as a WAV file of its own
// format, which reads back to the same samples.

#include "FuzzSupport.h"

#include "document/WaveFile.h"
#include "document/WaveReader.h"

namespace {

// The samples as the file holds them: bytes offset by 128 for up to 8 bits,
// little-endian 16-bit values above; channel 1 before channel 2.
QByteArray FileBytes(const CWaveReader& wave)
{
    // Builds the data frame by frame: in a two-channel file the order is channel 1 of frame 0,
    // channel 2 of frame 0, channel 1 of frame 1 and so on.
    QByteArray bytes;
    for (quint32 frame = 0; frame < wave.samplesPerChannel; ++frame) {
        for (const std::vector<qint16>* channel : {&wave.channel1, &wave.channel2}) {
            // The loop goes over pointers, so the second channel is known by its address. It must
            // be skipped in a one-channel file, where it is empty and indexing it would run past
            // its end.
            if (channel == &wave.channel2 && !wave.twoChannels)
                continue;
            const qint16 value = (*channel)[frame];
            if (wave.bitsPerSample <= 8) {
                // Turns -128 into 0, 0 into 128 and 127 into 255.
                bytes.append(char(value + 128));
            } else {
                // Low byte first: -2, which is 0xFFFE, becomes FE and then FF.
                bytes.append(char(value & 0xFF));
                bytes.append(char((value >> 8) & 0xFF));
            }
        }
    }
    return bytes;
}

}

std::vector<QByteArray> FuzzSeeds()
{
    tw::fuzz::SetUp();
    std::vector<QByteArray> seeds;
    // Three sample sizes by one or two channels give six seeds.
    for (const quint16 bits : {quint16(8), quint16(12), quint16(16)}) {
        for (const quint16 channels : {quint16(1), quint16(2)}) {
            WaveFormat format = WaveFormat::Pcm16(channels, 4800);
            format.bitsPerSample = bits;
            // Bytes in one frame: 1 for 8-bit mono, 4 for 12-bit stereo, as 12-bit samples take
            // two bytes each.
            format.blockAlign = quint16(channels * (bits <= 8 ? 1 : 2));
            format.averageBytesPerSecond = 4800u * format.blockAlign;
            QByteArray data;
            // 24 frames' worth of bytes. The product is cut to its low byte, so the pattern wraps:
            // i = 7 gives 259, stored as 3.
            for (int i = 0; i < 24 * format.blockAlign; ++i)
                data.append(char(i * 37));
            const QString path = tw::fuzz::ScratchPath(QStringLiteral("seed.wav"));
            tw::fuzz::Check(WriteWaveFile(path, quint32(data.size()), quint32(data.size() / format.blockAlign), format,
                                          data.constData()));
            // Read back at once, because the next seed is written to the same path.
            seeds.push_back(tw::fuzz::ReadFile(path));
        }
    }
    return seeds;
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = tw::fuzz::ScratchPath(QStringLiteral("input.wav"));
    const QString saved = tw::fuzz::ScratchPath(QStringLiteral("saved.wav"));
    tw::fuzz::WriteFile(input, data, size);
    CWaveReader wave;
    if (!wave.Read(input))
        return 0;
    // These two checks come before FileBytes, which indexes the channels up to samplesPerChannel
    // and relies on their sizes.
    tw::fuzz::Check(wave.channel1.size() == wave.samplesPerChannel);
    tw::fuzz::Check(wave.channel2.size() == (wave.twoChannels ? wave.samplesPerChannel : 0));
    WaveFormat format = WaveFormat::Pcm16(wave.twoChannels ? 2 : 1, wave.samplesPerSecond);
    format.bitsPerSample = wave.bitsPerSample;
    // Has to follow the same 8-bit rule as FileBytes, so that samplesPerChannel times blockAlign
    // equals the bytes handed over: 24 stereo frames of 12 bits make 96.
    format.blockAlign = quint16((wave.twoChannels ? 2 : 1) * (wave.bitsPerSample <= 8 ? 1 : 2));
    const QByteArray bytes = FileBytes(wave);
    tw::fuzz::Check(WriteWaveFile(saved, quint32(bytes.size()), wave.samplesPerChannel, format, bytes.constData()));
    CWaveReader again;
    tw::fuzz::Check(again.Read(saved));
    tw::fuzz::Check(again.channel1 == wave.channel1 && again.channel2 == wave.channel2);
    return 0;
}
