#pragma once

#include "document/DataConvert.h"

#include <QByteArray>
#include <QList>

class CLoggerMap;

// The recordings scheduled on the loggers of a job, earliest first; loggers
// that start at the same second share one entry. The countdown window
// rebuilds it every second, the scheduled recordings dialog when it opens.
class CScheduleList : public CDataConvert
{
public:
    struct ScheduleEntry
    {
        qint64 startTime = 0; // seconds since 1970 UTC
        float duration = 0;   // seconds
        // The IDs of the loggers that start then, joined by ", ".
        QByteArray names;

        bool operator==(const ScheduleEntry&) const = default;
    };

    // A recording stays listed this long after its last whole second, while
    // the logger finishes and stores it.
    static constexpr qint64 kKeptAfterEnd = 11;

    // The job's loggers, or none; without loggers the list is empty.
    void SetLoggers(const CLoggerMap* loggers);
    const CLoggerMap* GetLoggers() const { return m_loggers; }

    // Lists the slots of every logger whose recording has not ended by `now`
    // (seconds since 1970 UTC) and, with `includePast`, also those that
    // started after 2 January 2001. Slots without a sample clock (divisor 0,
    // a cleared schedule entry) are not recordings and are skipped.
    void Build(bool includePast, qint64 now);

    int GetCount() const { return int(m_entries.size()); }
    const QList<ScheduleEntry>& GetEntries() const { return m_entries; }

    // When a listed recording is over, in seconds since 1970 UTC.
    static qint64 EndOf(const ScheduleEntry& entry);

private:
    void SortByStartTime();
    void MergeEqualStartTimes();

    const CLoggerMap* m_loggers = nullptr;
    QList<ScheduleEntry> m_entries;
};
