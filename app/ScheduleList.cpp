/*
 * Turns the schedule slots in the loggers' headers into a list ordered by start time, with one
 * entry for each start second. Build filters the slots, sorts what is left and then merges; the
 * merge looks only at neighbours and so relies on the sort. The logger map is held by pointer and
 * read at each Build, so it must still exist then.
 */
#include "app/ScheduleList.h"

#include "document/LoggerData.h"
#include "document/LoggerIterator.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Recordings before this local time are left over from loggers never set up.
qint64 ReferenceTime()
{
    return QDateTime(QDate(2001, 1, 2), QTime(0, 0)).toSecsSinceEpoch();
}

}

void CScheduleList::SetLoggers(const CLoggerMap* loggers)
{
    m_loggers = loggers;
    // A new map leaves the old entries in place until the next Build.
    if (!m_loggers)
        m_entries.clear();
}

qint64 CScheduleList::EndOf(const ScheduleEntry& entry)
{
    // The fraction is cut off and a second added, for whole durations too: a start at 100 lasting
    // 2.5 seconds gives 100 + 3 + 11 = 114.
    return entry.startTime + (qint64(entry.duration) + 1) + kKeptAfterEnd;
}

void CScheduleList::Build(bool includePast, qint64 now)
{
    m_entries.clear();
    if (!m_loggers)
        return;
    const qint64 reference = ReferenceTime();
    CLoggerIterator loggers(*m_loggers);
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
        for (const ::ScheduleEntry& slot : logger->header.schedule) {
            const quint32 rate = DivisorToRate(slot.divisor);
            // A rate of zero would be the divisor below.
            if (rate == 0 || !slot.startTime.isValid())
                continue;
            ScheduleEntry entry{slot.startTime.toSecsSinceEpoch(), float(slot.samples) / float(rate), id};
            if (EndOf(entry) > now || (includePast && entry.startTime > reference))
                m_entries.append(entry);
        }
    }
    SortByStartTime();
    MergeEqualStartTimes();
}

void CScheduleList::SortByStartTime()
{
    // Stable: loggers that start together keep the loggers' order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.startTime < b.startTime; });
}

void CScheduleList::MergeEqualStartTimes()
{
    QList<ScheduleEntry> merged;
    for (const ScheduleEntry& entry : std::as_const(m_entries)) {
        if (!merged.isEmpty() && merged.last().startTime == entry.startTime) {
            // The first logger's duration stands for the shared entry.
            merged.last().names += ", " + entry.names;
            continue;
        }
        merged.append(entry);
    }
    m_entries = merged;
}
