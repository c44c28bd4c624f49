/*
 * Takes a snapshot of a map's IDs at construction, sorted by numeric value, then walks it by
 * looking each ID up in the map again. That second lookup is what lets loggers be removed during a
 * walk; loggers added later are not met.
 */
#include "document/LoggerIterator.h"

#include "document/LoggerMap.h"

#include <algorithm>
#include <limits>

CLoggerIterator::CLoggerIterator(const CLoggerMap& map)
    : m_map(map)
{
    for (const QByteArray& id : map.GetStoredIds()) {
        const int value = NumericValue(id);
        qsizetype position = 0;
        // Stopping at the first equal value puts a newcomer in front of its equals: "12" then
        // "12A" come out as "12A", "12".
        while (position < m_ids.size() && NumericValue(m_ids[position]) < value)
            ++position;
        m_ids.insert(position, id);
    }
}

CLoggerData* CLoggerIterator::GetFirst(QByteArray& id)
{
    m_position = 0;
    return GetNext(id);
}

CLoggerData* CLoggerIterator::GetNext(QByteArray& id)
{
    while (m_position < m_ids.size()) {
        const QByteArray& candidate = m_ids[m_position++];
        if (CLoggerData* logger = m_map.FindLogger(candidate)) {
            id = candidate;
            return logger;
        }
    }
    return nullptr;
}

int CLoggerIterator::NumericValue(const QByteArray& id)
{
    qsizetype position = 0;
    while (position < id.size() && (id[position] == ' ' || id[position] == '\t'))
        ++position;
    bool negative = false;
    if (position < id.size() && (id[position] == '+' || id[position] == '-'))
        negative = id[position++] == '-';
    // One past the int maximum, so that -2147483648 survives negation while +2147483648 is clamped
    // to 2147483647; capping at each digit also keeps long IDs from overflowing.
    constexpr qint64 limit = qint64 {std::numeric_limits<int>::max()} + 1;
    qint64 value = 0;
    for (; position < id.size() && id[position] >= '0' && id[position] <= '9'; ++position)
        value = std::min(value * 10 + (id[position] - '0'), limit);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
