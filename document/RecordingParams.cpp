/*
 * Converts recording parameters to and from packed bytes at fixed offsets, numbers in
 * little-endian order. The long layout is the short one with two values appended, so the long
 * methods build on the short ones. Packing mirrors unpacking, and an offset changed in one must
 * change in the other.
 */
#include "document/RecordingParams.h"

#include <QtEndian>

CRecordingParams::CRecordingParams()
    : softwareClockStart(MakeLocalTime(2000, 1, 1, 0, 0, 0))
    , rtcStart(softwareClockStart)
{
}

void CRecordingParams::UnpackShort(const uchar* packed)
{
    recordingNumber = packed[0];
    countValue = qFromLittleEndian<quint32>(packed + 2);
    softwareClockStart = UnpackLoggerTime(packed + 6);
    rtcStart = UnpackLoggerTime(packed + 12);
    recordingSamples = qFromLittleEndian<quint32>(packed + 18);
    notchFilter = packed[22];
    lowPassFilter = packed[23];
    sampleFrequency = qFromLittleEndian<quint16>(packed + 24);
    firstStageGain = packed[26];
    secondStageGain = packed[27];
    // Clears what an earlier long record may have left in this object.
    extraValueA = 0;
    extraValueB = 0;
}

void CRecordingParams::UnpackLong(const uchar* packed)
{
    // Must run first, since it zeroes the two values read below.
    UnpackShort(packed);
    extraValueA = qFromLittleEndian<quint16>(packed + 28);
    extraValueB = qFromLittleEndian<quint16>(packed + 30);
}

void CRecordingParams::PackShort(uchar* packed) const
{
    packed[0] = recordingNumber;
    qToLittleEndian(countValue, packed + 2);
    PackLoggerTime(softwareClockStart, packed + 6);
    PackLoggerTime(rtcStart, packed + 12);
    qToLittleEndian(recordingSamples, packed + 18);
    packed[22] = notchFilter;
    packed[23] = lowPassFilter;
    qToLittleEndian(sampleFrequency, packed + 24);
    packed[26] = firstStageGain;
    packed[27] = secondStageGain;
}

void CRecordingParams::PackLong(uchar* packed) const
{
    PackShort(packed);
    qToLittleEndian(extraValueA, packed + 28);
    qToLittleEndian(extraValueB, packed + 30);
}
