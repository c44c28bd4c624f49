#include "correlation/CommonRecordingTimes.h"

#include "document/DataConvert.h"
#include "document/LoggerData.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

qint64 KeySeconds(const QByteArray& key)
{
    const QDateTime time = CDataConvert::ParseDateText(key);
    return time.isValid() ? time.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// A logger's keys as its walk from the earliest time on visits them: by the
// time each names (an unreadable key counting as the earliest), the first
// in key order of those naming one time, the others never.
std::vector<QByteArray> WalkOrder(const CLoggerData& logger)
{
    std::vector<QByteArray> walk;
    qint64 previous = 0;
    for (const QByteArray& key : logger.GetRecordingKeys()) {
        const qint64 seconds = KeySeconds(key);
        if (walk.empty() || seconds != previous)
            walk.push_back(key);
        previous = seconds;
    }
    return walk;
}

}

CCommonRecordingTimes::CCommonRecordingTimes(const CLoggerData& first, const CLoggerData& second)
{
    const std::vector<QByteArray> secondWalk = WalkOrder(second);
    const std::set<QByteArray> secondKeys(secondWalk.begin(), secondWalk.end());
    for (const QByteArray& key : WalkOrder(first)) {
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
