/*
 * Keeps slot records in a map ordered by suitcase number and answers lookups, walks and counts
 * over it. A walk begins with one of the two FindFirst calls, which set the starting point and the
 * shared m_singleSuitcase flag, and goes on with FindNextUsedSlot, which reads that flag. The
 * caller holds the walk's place in its suitcase and position variables, so these must be passed
 * back unchanged.
 */
#include "comms/SlotMap.h"

#include <QDateTime>

void CSlotMap::Clear()
{
    m_records.clear();
    // Zero makes IsStale true at any present-day time, so a cleared table counts as stale.
    m_fillTime = 0;
}

CSlotRecord& CSlotMap::GetOrAdd(std::uint16_t suitcase)
{
    // An existing record is left as it is. The reference survives later insertions but not Clear.
    return m_records.try_emplace(suitcase).first->second;
}

const CSlotRecord* CSlotMap::Find(std::uint16_t suitcase) const
{
    const auto found = m_records.find(suitcase);
    return found == m_records.end() ? nullptr : &found->second;
}

void CSlotMap::SetRecord(const CSlotRecord& record)
{
    m_records[record.suitcaseNumber] = record;
}

bool CSlotMap::FindFirstUsedSlot(std::uint16_t& suitcase, std::uint16_t& position)
{
    m_singleSuitcase = false;
    suitcase = 0;
    position = 0;
    return FindNextUsedSlot(suitcase, position);
}

bool CSlotMap::FindFirstUsedSlotInSuitcase(std::uint16_t suitcase, std::uint16_t& position)
{
    position = 0;
    m_singleSuitcase = true;
    return FindNextUsedSlot(suitcase, position);
}

bool CSlotMap::FindNextUsedSlot(std::uint16_t& suitcase, std::uint16_t& position) const
{
    const std::uint16_t last = m_singleSuitcase ? suitcase : std::uint16_t(kLastSuitcase);
    for (auto record = m_records.lower_bound(suitcase); record != m_records.end() && record->first <= last;
         ++record) {
        // Only the starting suitcase resumes after the given position: from (3, 16) the inner loop
        // starts at 17 and is skipped, and the next suitcase starts at 1.
        const int from = record->first == suitcase ? position + 1 : 1;
        for (int candidate = from; candidate <= CSlotRecord::kPositions; ++candidate) {
            if (record->second.IsOccupied(candidate)) {
                suitcase = record->first;
                position = std::uint16_t(candidate);
                return true;
            }
        }
    }
    return false;
}

bool CSlotMap::GetSlotName(std::uint16_t suitcase, int position, QByteArray& id) const
{
    const CSlotRecord* record = Find(suitcase);
    if (!record)
        return false;
    id = record->GetName(position);
    return true;
}

bool CSlotMap::SetSlotName(const QByteArray& id, std::uint16_t suitcase, int position)
{
    const auto found = m_records.find(suitcase);
    if (found == m_records.end())
        return false;
    found->second.SetName(position, id);
    return true;
}

int CSlotMap::CountOccupied() const
{
    int count = 0;
    for (const auto& [number, record] : m_records)
        count += record.CountOccupied();
    return count;
}

int CSlotMap::CountNamed() const
{
    int count = 0;
    for (const auto& [number, record] : m_records)
        count += record.CountNamed();
    return count;
}

void CSlotMap::ForEachOccupied(
    const std::function<void(std::uint16_t suitcase, int position, const QByteArray& id)>& visit) const
{
    for (const auto& [number, record] : m_records) {
        // Keys ascend, so no later record can be in range.
        if (number > kLastSuitcase)
            break;
        for (int position = 1; position <= CSlotRecord::kPositions; ++position) {
            if (record.IsOccupied(position))
                visit(number, position, record.GetName(position));
        }
    }
}

bool CSlotMap::FindDuplicateName(QByteArray& id)
{
    // This also widens a single-suitcase walk under way to the whole table.
    m_singleSuitcase = false;
    std::map<QByteArray, int> counts;
    ForEachOccupied([&counts](std::uint16_t, int, const QByteArray& name) { ++counts[name]; });
    // Names come in sorted order, so the lowest duplicate is returned; without one, id stays
    // untouched.
    for (const auto& [name, count] : counts) {
        if (count > 1) {
            id = name;
            return true;
        }
    }
    return false;
}

bool CSlotMap::IsStale() const
{
    // A table filled at second 1000 is stale from 1300 on.
    return IsStale(QDateTime::currentSecsSinceEpoch());
}
