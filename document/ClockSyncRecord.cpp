#include "document/ClockSyncRecord.h"

#include "document/DataConvert.h"

namespace {

// Stamps 2 x 0xFFFFF seconds or more apart are not trusted: over that span
// the logger's counter may have wrapped more than once.
constexpr qint64 kCounterBlockSeconds = 0xFFFFF;

bool CounterDelta(quint32 syncCounter, const QDateTime& syncTime, quint32 laterCounter,
                  const QDateTime& laterTime, quint32& delta)
{
    const qint64 span = syncTime.secsTo(laterTime);
    if (span >= 2 * kCounterBlockSeconds)
        return false;
    // Unsigned 32-bit difference; when the later counter is the larger one
    // the difference has wrapped, and the logger's own arithmetic takes one
    // tick more off.
    delta = syncCounter - laterCounter;
    if (syncCounter < laterCounter)
        --delta;
    return true;
}

}

CClockSyncRecord::CClockSyncRecord()
    : syncTime(CDataConvert::MakeLocalTime(2000, 1, 1, 0, 0, 0))
    , readSyncTime(syncTime)
    , thirdTime(syncTime)
{
}

CClockSyncRecord::CClockSyncRecord(quint32 syncCounter, const QDateTime& syncTime, quint32 readSyncCounter,
                                   const QDateTime& readSyncTime, quint32 thirdCounter,
                                   const QDateTime& thirdTime)
    : syncCounter(syncCounter)
    , syncTime(syncTime)
    , readSyncCounter(readSyncCounter)
    , readSyncTime(readSyncTime)
    , thirdCounter(thirdCounter)
    , thirdTime(thirdTime)
{
}

bool CClockSyncRecord::GetSyncReadDelta(quint32& delta) const
{
    return CounterDelta(syncCounter, syncTime, readSyncCounter, readSyncTime, delta);
}

bool CClockSyncRecord::GetThirdStampDelta(quint32& delta) const
{
    return CounterDelta(syncCounter, syncTime, thirdCounter, thirdTime, delta);
}
