#pragma once

#include <QByteArray>
#include <QString>

// The format record of a RIFF WAVE file's "fmt " chunk. PCM (tag 1) uses the
// first 16 bytes; any other tag adds the extra bytes after a 16-bit count.
struct WaveFormat
{
    static constexpr quint16 kPcm = 1;

    quint16 formatTag = kPcm;
    quint16 channels = 1;
    quint32 samplesPerSecond = 0;
    quint32 averageBytesPerSecond = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    QByteArray extraBytes;

    // A PCM format of 16-bit samples.
    static WaveFormat Pcm16(quint16 channels, quint32 samplesPerSecond);
};

// Writes a RIFF WAVE file: "fmt ", a "fact" chunk with `sampleCount` and a
// "data" chunk with the first `dataLength` bytes of `data`, unchanged. The
// file replaces any old one only when it was written whole; false when it
// could not be, with the system's reason in `error` (may be null).
bool WriteWaveFile(const QString& path, quint32 dataLength, quint32 sampleCount, const WaveFormat& format,
                   const void* data, QString* error = nullptr);
