/*
 * Pairs the recordings of two loggers that are filed under the same key. WalkOrder first thins
 * each logger's keys to one per time; the constructor then keeps the first logger's keys that the
 * second's walk also holds, in the first's order. First and After step through that finished list.
 */
#include "correlation/CommonRecordingTimes.h"

#include "document/DataConvert.h"
#include "document/LoggerData.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

// Unreadable keys all get the same lowest value, so a row of them counts as one time.
qint64 KeySeconds(const QByteArray& key)
{
    const QDateTime time = CDataConvert::ParseDateText(key);
    return time.isValid() ? time.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

}

std::vector<QByteArray> CCommonRecordingTimes::WalkOrder(const CLoggerData& logger)
{
    std::vector<QByteArray> walk;
    qint64 previous = 0;
    for (const QByteArray& key : logger.GetRecordingKeys()) {
        const qint64 seconds = KeySeconds(key);
        // Looks back one key only, so keys of equal time must be neighbours: times 10, 10, 12 keep
        // the first and the third key. The empty test is needed because previous starts at 0,
        // which is itself a valid time.
        if (walk.empty() || seconds != previous)
            walk.push_back(key);
        previous = seconds;
    }
    return walk;
}

CCommonRecordingTimes::CCommonRecordingTimes(const CLoggerData& first, const CLoggerData& second)
    : CCommonRecordingTimes(first, WalkOrder(first), second, WalkOrder(second))
{
}

CCommonRecordingTimes::CCommonRecordingTimes(const CLoggerData& first, const std::vector<QByteArray>& firstWalk,
                                             const CLoggerData& second, const std::vector<QByteArray>& secondWalk)
{
    const std::set<QByteArray> secondKeys(secondWalk.begin(), secondWalk.end());
    for (const QByteArray& key : firstWalk) {
        // Keys are matched by their bytes, not by the time they name.
        if (secondKeys.count(key) != 0)
            m_entries.push_back({key, first.FindRecording(key), second.FindRecording(key)});
    }
}

const CCommonRecordingTimes::Entry* CCommonRecordingTimes::First() const
{
    return m_entries.empty() ? nullptr : &m_entries.front();
}

const CCommonRecordingTimes::Entry* CCommonRecordingTimes::After(const QByteArray& key) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.key == key; });
    if (found == m_entries.end() || std::next(found) == m_entries.end())
        return nullptr;
    return &*std::next(found);
}
