/*
 * Builds a complete RIFF WAVE file in memory and hands it to the atomic save in one piece. A chunk
 * states its length before its body, so the work runs from the inside out: each body is finished
 * first, then wrapped by appendChunk, and the RIFF chunk around them all is made the same way.
 */
#include "document/WaveFile.h"

#include "platform/text/SafeSave.h"

#include <QtEndian>

namespace {

constexpr int kPcmFormatSize = 16;

void appendU16(QByteArray& bytes, quint16 value)
{
    // Swapped on big-endian hosts only, so the file's bytes are the same everywhere.
    const quint16 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void appendU32(QByteArray& bytes, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// A chunk: id, body length, body, and a pad byte after a body of odd length,
// since chunks start at even offsets.
void appendChunk(QByteArray& bytes, const char* id, const QByteArray& body)
{
    bytes.append(id, 4);
    // The length leaves out this chunk's own pad byte, but an enclosing chunk counts it as part of
    // its body.
    appendU32(bytes, static_cast<quint32>(body.size()));
    bytes.append(body);
    if (body.size() % 2 != 0)
        bytes.append('\0');
}

QByteArray formatRecord(const WaveFormat& format)
{
    QByteArray record;
    appendU16(record, format.formatTag);
    appendU16(record, format.channels);
    appendU32(record, format.samplesPerSecond);
    appendU32(record, format.averageBytesPerSecond);
    appendU16(record, format.blockAlign);
    appendU16(record, format.bitsPerSample);
    // A PCM record ends here, at 2+2+4+4+2+2 = 16 bytes, and its extraBytes are ignored.
    if (format.formatTag != WaveFormat::kPcm) {
        appendU16(record, static_cast<quint16>(format.extraBytes.size()));
        record.append(format.extraBytes);
    }
    Q_ASSERT(format.formatTag != WaveFormat::kPcm || record.size() == kPcmFormatSize);
    return record;
}

}

WaveFormat WaveFormat::Pcm16(quint16 channels, quint32 samplesPerSecond)
{
    WaveFormat format;
    format.channels = channels;
    format.samplesPerSecond = samplesPerSecond;
    format.bitsPerSample = 16;
    // One frame is two bytes per channel: stereo at 22050 Hz gives 4 bytes a frame and 88200 bytes
    // a second.
    format.blockAlign = static_cast<quint16>(channels * 2);
    format.averageBytesPerSecond = samplesPerSecond * format.blockAlign;
    return format;
}

bool WriteWaveFile(const QString& path, quint32 dataLength, quint32 sampleCount, const WaveFormat& format,
                   const void* data, QString* error)
{
    QByteArray fact;
    appendU32(fact, sampleCount);
    QByteArray form("WAVE");
    appendChunk(form, "fmt ", formatRecord(format));
    appendChunk(form, "fact", fact);
    appendChunk(form, "data", QByteArray(static_cast<const char*>(data), dataLength));
    QByteArray riff;
    appendChunk(riff, "RIFF", form);

    return tw::text::saveFileAtomically(path, riff, error);
}
