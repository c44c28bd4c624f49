#include "document/WaveReader.h"

#include "platform/text/RegularFile.h"
#include "platform/ui/MessageService.h"

#include <QFile>
#include <QtEndian>

#include <limits>

namespace {

// A 16- or 32-bit value of the header; 0 when the file ends first.
template <typename Value>
Value readLittleEndian(QFile& file)
{
    uchar bytes[sizeof(Value)] = {};
    if (file.read(reinterpret_cast<char*>(bytes), sizeof bytes) != sizeof bytes)
        return 0;
    return qFromLittleEndian<Value>(bytes);
}

bool readTag(QFile& file, QByteArray& tag, qint64 size)
{
    tag = file.read(size);
    return tag.size() == size;
}

}

CWaveReader::CWaveReader() = default;
CWaveReader::~CWaveReader() = default;

bool CWaveReader::Fail(const QString& text)
{
    tw::ui::messageService().showMessage(QString::fromLatin1(kCaption), text);
    return false;
}

bool CWaveReader::Read(const QString& path)
{
    // A RIFF file holds at most 4 GiB after its first 8 bytes.
    constexpr qint64 kMaxRiffFileSize = 0xFFFFFFFFLL + 8;
    QFile file;
    if (!tw::text::openRegularFile(file, path, kMaxRiffFileSize, nullptr))
        return Fail(QStringLiteral("Can't open %1\n").arg(path));
    quint16 channels = 0;
    if (!ReadHeader(file, channels) || !CheckFormat(channels))
        return false;
    if (!FindDataChunk(file))
        return Fail(QStringLiteral("No 'data' chunk\n"));
    ReadSamples(file);
    return true;
}

bool CWaveReader::ReadHeader(QFile& file, quint16& channels)
{
    QByteArray tag;
    if (!readTag(file, tag, 4))
        return Fail(QStringLiteral("Read error\n"));
    if (tag != "RIFF")
        return Fail(QStringLiteral("Not a 'RIFF' format\n"));
    riffSize = readLittleEndian<quint32>(file);
    if (!readTag(file, tag, 8))
        return Fail(QStringLiteral("Read error\n"));
    if (tag != "WAVEfmt ")
        return Fail(QStringLiteral("Not a 'WAVEfmt ' format\n"));
    if (readLittleEndian<quint32>(file) != 16)
        return Fail(QStringLiteral("Length of 'WAVEfmt ' must be 16!\n"));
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
        return Fail(QStringLiteral("Not a PCM format (format tag %1)\n").arg(formatTag));
    if (channels != 1 && channels != 2)
        return Fail(QStringLiteral("Only files of 1 or 2 channels can be read, not %1\n").arg(channels));
    // Samples of up to 8 bits fill one byte, samples of 9 to 16 bits (12-bit
    // recordings among them) two; wider ones would be cut.
    if (bitsPerSample == 0 || bitsPerSample > 16)
        return Fail(QStringLiteral("Only samples of 1 to 16 bits can be read, not %1\n").arg(bitsPerSample));
    if (samplesPerSecond == 0 || samplesPerSecond > std::numeric_limits<quint16>::max())
        return Fail(QStringLiteral("Sample rate %1 is out of range (1 to 65535)\n").arg(samplesPerSecond));
    return true;
}

bool CWaveReader::FindDataChunk(QFile& file)
{
    QByteArray id;
    while (readTag(file, id, 4)) {
        const quint32 length = readLittleEndian<quint32>(file);
        const qint64 bodyStart = file.pos();
        const qint64 available = file.size() - bodyStart;
        if (id == "data") {
            dataLength = static_cast<quint32>(qBound<qint64>(0, length, available));
            return true;
        }
        // Chunks start at even offsets: an odd body is followed by a pad byte.
        const qint64 skip = qint64 {length} + (length % 2);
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
    samplesPerChannel = dataLength / frameSize;
    const QByteArray data = file.read(qint64 {samplesPerChannel} * frameSize);
    samplesPerChannel = static_cast<quint32>(data.size()) / frameSize;
    channel1.assign(samplesPerChannel, 0);
    channel2.assign(twoChannels ? samplesPerChannel : 0, 0);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (quint32 frame = 0; frame < samplesPerChannel; ++frame) {
        for (quint32 channel = 0; channel < channels; ++channel) {
            const uchar* sample = bytes + frame * frameSize + channel * bytesPerSample;
            const qint16 value = bytesPerSample == 1 ? static_cast<qint16>(sample[0] - 128)
                                                     : qFromLittleEndian<qint16>(sample);
            (channel == 0 ? channel1 : channel2)[frame] = value;
        }
    }
}
