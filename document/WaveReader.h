#pragma once

#include "platform/text/CheckedFormat.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <vector>

class QFile;

// Reads a PCM WAV file of one or two channels of 8 or 16 bits into 16-bit
// sample buffers, one per channel. 8-bit samples become the byte minus 128
// (-128 to 127, not scaled).
//
// What it cannot read correctly it refuses with a message box captioned
// "Bellvane Wave Reader": a damaged header, a format other than PCM, a
// channel count other than 1 or 2, other sample sizes, a rate that a
// recording's 16-bit sample frequency cannot hold, a file without a "data"
// chunk.
// Lengths in the file are never trusted beyond the file's own size.
class CWaveReader
{
public:
    static constexpr char kCaption[] = "Bellvane Wave Reader";

    CWaveReader();
    virtual ~CWaveReader();

    CWaveReader(const CWaveReader&) = delete;
    CWaveReader& operator=(const CWaveReader&) = delete;

    // True when the file was read; false after the reader's message box.
    bool Read(const QString& path);

    std::vector<qint16> channel1;
    std::vector<qint16> channel2;   // only for two-channel files
    bool twoChannels = false;
    quint16 formatTag = 1;
    quint16 blockAlign = 4;
    quint32 samplesPerSecond = 22050;
    quint32 averageBytesPerSecond = 88200;
    quint16 bitsPerSample = 16;
    quint32 samplesPerChannel = 0;
    quint32 riffSize = 441110;
    quint32 dataLength = 441110;    // bytes of samples read from the file

private:
    bool Fail(const QString& text);
    // The word text filled with the header's numbers.
    bool Fail(int word, std::initializer_list<tw::text::FormatArgument> numbers = {});
    bool ReadHeader(QFile& file, quint16& channels);
    bool CheckFormat(quint16 channels);
    // Moves to the body of the "data" chunk; false when the file has none.
    bool FindDataChunk(QFile& file);
    void ReadSamples(QFile& file);
};
