/*
 * Loads a PCM WAVE file into one 16-bit buffer per channel. Read passes one open file through the
 * header, the format check, the search for the sample data and the decoding, and each step starts
 * at the position where the one before it stopped. The header's values are stored in members
 * before they are checked, so after a refusal they may describe the refused file. Decoding relies
 * on the format check having passed, since it derives the frame size from those values.
 */
#include "document/WaveReader.h"

#include "common/WordSentence.h"
#include "document/ModelServices.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/text/RegularFile.h"
#include "platform/ui/MessageService.h"

#include <QFile>
#include <QtEndian>

#include <limits>

namespace {

// Why a file is no recording this reader can take.
constexpr int kWordCannotOpen = 828;
constexpr int kWordReadError = 829;
constexpr int kWordNotRiff = 830;
constexpr int kWordNotWaveFormat = 831;
constexpr int kWordFormatLength = 832;
constexpr int kWordNoDataChunk = 734;
constexpr int kWordNotPcm = 735;
constexpr int kWordChannels = 736;
constexpr int kWordSampleBits = 737;
constexpr int kWordSampleRate = 738;

// A 16- or 32-bit value of the header; 0 when the file ends first.
template <typename Value>
Value readLittleEndian(QFile& file)
{
    uchar bytes[sizeof(Value)] = {};
    // A missing field thus looks like a zero, which the checks on format length, tag, channels,
    // bits and rate all refuse.
    if (file.read(reinterpret_cast<char*>(bytes), sizeof bytes) != sizeof bytes)
        return 0;
    return qFromLittleEndian<Value>(bytes);
}

bool readTag(QFile& file, QByteArray& tag, qint64 size)
{
    // Near the end of the file the read returns fewer bytes, and the size comparison turns that
    // into false.
    tag = file.read(size);
    return tag.size() == size;
}

}

CWaveReader::CWaveReader() = default;
CWaveReader::~CWaveReader() = default;

bool CWaveReader::Fail(const QString& text)
{
    // Returning false here lets each check report and refuse in a single statement.
    tw::ui::messageService().showMessage(QString::fromLatin1(kCaption), text);
    return false;
}

bool CWaveReader::Fail(int word, std::initializer_list<tw::text::FormatArgument> numbers)
{
    return Fail(tw::text::decodeCp1252(tw::text::formatChecked(tw::document::WordText(word), numbers)));
}

bool CWaveReader::Read(const QString& path)
{
    // A RIFF file holds at most 4 GiB after its first 8 bytes.
    constexpr qint64 kMaxRiffFileSize = 0xFFFFFFFFLL + 8;
    QFile file;
    if (!tw::text::openRegularFile(file, path, kMaxRiffFileSize, nullptr))
        return Fail(tw::words::WordSentence(tw::document::WordText(kWordCannotOpen), path));
    // Passed on separately because twoChannels cannot tell 0 or 3 channels from 1.
    quint16 channels = 0;
    // Both steps have already shown their own message when they return false, whereas
    // FindDataChunk stays silent and is reported here.
    if (!ReadHeader(file, channels) || !CheckFormat(channels))
        return false;
    if (!FindDataChunk(file))
        return Fail(kWordNoDataChunk);
    ReadSamples(file);
    return true;
}

bool CWaveReader::ReadHeader(QFile& file, quint16& channels)
{
    QByteArray tag;
    if (!readTag(file, tag, 4))
        return Fail(kWordReadError);
    if (tag != "RIFF")
        return Fail(kWordNotRiff);
    // Stored as read; the chunk search is bounded by the file's real size instead.
    riffSize = readLittleEndian<quint32>(file);
    // Reading the form type and the first chunk id together means that the format chunk has to
    // come first.
    if (!readTag(file, tag, 8))
        return Fail(kWordReadError);
    if (tag != "WAVEfmt ")
        return Fail(kWordNotWaveFormat);
    // With exactly 16 bytes, the six fields below use up the whole body and leave the file at the
    // next chunk, where FindDataChunk starts.
    if (readLittleEndian<quint32>(file) != 16)
        return Fail(kWordFormatLength);
    formatTag = readLittleEndian<quint16>(file);
    channels = readLittleEndian<quint16>(file);
    samplesPerSecond = readLittleEndian<quint32>(file);
    averageBytesPerSecond = readLittleEndian<quint32>(file);
    blockAlign = readLittleEndian<quint16>(file);
    bitsPerSample = readLittleEndian<quint16>(file);
    twoChannels = channels == 2;
    return true;
}

// Recordings hold one or two channels of 16-bit samples at a 16-bit rate in
// hertz; anything else would be read as noise or cut short.
bool CWaveReader::CheckFormat(quint16 channels)
{
    if (formatTag != 1)
        return Fail(kWordNotPcm, {formatTag});
    if (channels != 1 && channels != 2)
        return Fail(kWordChannels, {channels});
    // Samples of up to 8 bits fill one byte, samples of 9 to 16 bits (12-bit
    // recordings among them) two; wider ones would be cut.
    if (bitsPerSample == 0 || bitsPerSample > 16)
        return Fail(kWordSampleBits, {bitsPerSample});
    // 44100 and 65535 pass, while 96000 is refused.
    if (samplesPerSecond == 0 || samplesPerSecond > std::numeric_limits<quint16>::max())
        return Fail(kWordSampleRate, {samplesPerSecond});
    return true;
}

bool CWaveReader::FindDataChunk(QFile& file)
{
    QByteArray id;
    // Each pass moves at least the 8 bytes of a chunk header forward, so even empty chunks cannot
    // keep the loop running.
    while (readTag(file, id, 4)) {
        const quint32 length = readLittleEndian<quint32>(file);
        const qint64 bodyStart = file.pos();
        const qint64 available = file.size() - bodyStart;
        if (id == "data") {
            // A length of 1000 with only 600 bytes left in the file becomes 600.
            dataLength = static_cast<quint32>(qBound<qint64>(0, length, available));
            return true;
        }
        // Chunks start at even offsets: an odd body is followed by a pad byte.
        const qint64 skip = qint64 {length} + (length % 2);
        // The sum is 64-bit, so the largest odd length plus its pad byte does not wrap to 0.
        if (skip > available)
            return false;
        file.seek(bodyStart + skip);
    }
    return false;
}

void CWaveReader::ReadSamples(QFile& file)
{
    const quint32 bytesPerSample = bitsPerSample <= 8 ? 1 : 2;
    const quint32 channels = twoChannels ? 2 : 1;
    const quint32 frameSize = bytesPerSample * channels;
    // Whole frames only: 1003 bytes of 16-bit stereo make 250 frames of 4 bytes, and the last 3
    // bytes are dropped.
    samplesPerChannel = dataLength / frameSize;
    const QByteArray data = file.read(qint64 {samplesPerChannel} * frameSize);
    // Counted again from the bytes that arrived, as the read may return fewer than asked for and
    // the loop below must stay inside them.
    samplesPerChannel = static_cast<quint32>(data.size()) / frameSize;
    channel1.assign(samplesPerChannel, 0);
    // Emptied for one channel, so nothing of an earlier two-channel file remains.
    channel2.assign(twoChannels ? samplesPerChannel : 0, 0);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (quint32 frame = 0; frame < samplesPerChannel; ++frame) {
        for (quint32 channel = 0; channel < channels; ++channel) {
            // Channels alternate within a frame: in 16-bit stereo, frame 3 of the second channel
            // starts at byte 3 * 4 + 2 = 14.
            const uchar* sample = bytes + frame * frameSize + channel * bytesPerSample;
            // One-byte samples are unsigned with silence at 128, so the subtraction centres them
            // on 0; two-byte samples are already signed.
            const qint16 value = bytesPerSample == 1 ? static_cast<qint16>(sample[0] - 128)
                                                     : qFromLittleEndian<qint16>(sample);
            (channel == 0 ? channel1 : channel2)[frame] = value;
        }
    }
}
