#pragma once

#include "document/DataConvert.h"

// The parameters under which a logger took one recording. Every logger
// header carries 32 of them as its directory of recordings, packed in a
// 28-byte (short) or 32-byte (long) layout.
class CRecordingParams : public CDataConvert
{
public:
    static constexpr int kShortSize = 28;
    static constexpr int kLongSize = 32;

    CRecordingParams();

    void Copy(const CRecordingParams& other) { *this = other; }

    // Buffers hold kShortSize or kLongSize bytes. Byte 1 of a packed record
    // is never written: it keeps whatever the buffer held.
    void UnpackShort(const uchar* packed);
    void UnpackLong(const uchar* packed);
    void PackShort(uchar* packed) const;
    void PackLong(uchar* packed) const;

    quint8 recordingNumber = 0;
    quint32 countValue = 0;          // logger counter at the start of the recording
    QDateTime softwareClockStart;    // start by the logger's software clock (names the recording)
    QDateTime rtcStart;              // start by the logger's real-time clock
    quint32 recordingSamples = 0;
    quint8 notchFilter = 0;          // notch code
    quint8 lowPassFilter = 0;        // 18432 / frequency
    // In a header's directory the sample-clock divisor; in a recording held
    // by the job, hertz.
    quint16 sampleFrequency = 0;
    quint8 firstStageGain = 0;
    quint8 secondStageGain = 0;
    quint16 extraValueA = 0;         // carried only by the long layout
    quint16 extraValueB = 0;         // carried only by the long layout
};
