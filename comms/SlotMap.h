#pragma once

#include "comms/SlotRecord.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <map>

// The suitcase slot table: for every suitcase the last identification found
// (numbers 1 to 255), its record of occupied positions and logger IDs. The
// application object holds the one table; logger jobs fill and walk it. It
// lives in memory only.
//
// Walking visits suitcases in increasing number and, within each, positions
// 1 to 16 in order.
class CSlotMap
{
public:
    static constexpr int kLastSuitcase = 255;
    // A table filled this long ago no longer describes what is connected.
    static constexpr qint64 kStaleSeconds = 300;

    CSlotMap() = default;
    virtual ~CSlotMap() = default;

    // No record left, fill time 0.
    void Clear();
    // The suitcase's record; a missing one is made as the default record.
    CSlotRecord& GetOrAdd(std::uint16_t suitcase);
    const CSlotRecord* Find(std::uint16_t suitcase) const;
    // Stores (replaces) the record under its suitcase number.
    void SetRecord(const CSlotRecord& record);
    bool IsEmpty() const { return m_records.empty(); }

    // The first occupied slot of the whole table (the walk then covers every
    // suitcase).
    bool FindFirstUsedSlot(std::uint16_t& suitcase, std::uint16_t& position);
    // The first occupied slot of one suitcase (the walk then stays in it).
    bool FindFirstUsedSlotInSuitcase(std::uint16_t suitcase, std::uint16_t& position);
    // The occupied slot after (suitcase, position); both unchanged when there
    // is none.
    bool FindNextUsedSlot(std::uint16_t& suitcase, std::uint16_t& position) const;

    // The position's ID, empty or not; false when the suitcase has no record.
    bool GetSlotName(std::uint16_t suitcase, int position, QByteArray& id) const;
    // Sets the position's ID without changing its occupied flag; false when
    // the suitcase has no record.
    bool SetSlotName(const QByteArray& id, std::uint16_t suitcase, int position);

    // Every occupied slot in walking order, with its ID; the walks above
    // are left where they were.
    void ForEachOccupied(const std::function<void(std::uint16_t suitcase, int position, const QByteArray& id)>& visit) const;

    int CountOccupied() const;
    int CountNamed() const;
    // An ID (an empty one included) that more than one occupied slot holds.
    bool FindDuplicateName(QByteArray& id);

    qint64 GetFillTime() const { return m_fillTime; }
    void SetFillTime(qint64 secondsSinceEpoch) { m_fillTime = secondsSinceEpoch; }
    bool IsStale(qint64 now) const { return now - kStaleSeconds >= m_fillTime; }
    bool IsStale() const;

private:
    std::map<std::uint16_t, CSlotRecord> m_records;
    qint64 m_fillTime = 0;
    bool m_singleSuitcase = false;
};
