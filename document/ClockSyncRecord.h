#pragma once

#include <QDateTime>

// Three pairs of logger counter and time that let recordings of several
// loggers be lined up: when the logger's clock was synchronised, when that
// synchronisation was read back, and a third stamp (for a downloaded
// recording its count value and real-time-clock start).
class CClockSyncRecord
{
public:
    CClockSyncRecord();
    CClockSyncRecord(quint32 syncCounter, const QDateTime& syncTime, quint32 readSyncCounter,
                     const QDateTime& readSyncTime, quint32 thirdCounter, const QDateTime& thirdTime);
    virtual ~CClockSyncRecord() = default;

    CClockSyncRecord(const CClockSyncRecord&) = default;
    CClockSyncRecord& operator=(const CClockSyncRecord&) = default;

    // Counter ticks between the synchronisation and the later stamp; false
    // when the stamps lie too far apart for the 32-bit counter to be trusted.
    bool GetSyncReadDelta(quint32& delta) const;
    bool GetThirdStampDelta(quint32& delta) const;

    quint32 syncCounter = 0;
    QDateTime syncTime;
    quint32 readSyncCounter = 0;
    QDateTime readSyncTime;
    quint32 thirdCounter = 0;
    QDateTime thirdTime;
};
