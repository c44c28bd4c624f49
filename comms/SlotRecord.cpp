/*
 * Unpacks the status and occupancy bytes of a reply into one flag per field and position, and
 * keeps an ID beside each occupancy flag. Callers count positions from 1, the arrays from 0, so
 * each accessor checks the position and then uses position - 1. Flags and IDs are set separately,
 * so the two counts can differ.
 */
#include "comms/SlotRecord.h"

#include <algorithm>

CSlotRecord::CSlotRecord() = default;

CSlotRecord::CSlotRecord(std::uint8_t suitcase, std::uint8_t status, std::uint8_t occupiedLow,
                         std::uint8_t occupiedHigh, const std::uint8_t* digits, const std::uint16_t* extra)
    : suitcaseNumber(suitcase)
    , lastInChain(status & 0x01)
    , secondStatusFlag((status >> 1) & 0x01)
{
    // The low byte fills indexes 0 to 7, the high byte 8 to 15: occupiedLow 0x05 marks positions 1
    // and 3, occupiedHigh 0x80 marks position 16.
    for (int bit = 0; bit < 8; ++bit) {
        occupied[std::size_t(bit)] = (occupiedLow >> bit) & 0x01;
        occupied[std::size_t(bit + 8)] = (occupiedHigh >> bit) & 0x01;
    }
    // A non-null pointer must lead to at least four bytes; null leaves the digits at zero.
    if (digits)
        std::copy_n(digits, versionDigits.size(), versionDigits.begin());
    if (extra) {
        extraValue = *extra;
        extraPresent = 1;
    }
}

bool CSlotRecord::IsOccupied(int position) const
{
    return IsPosition(position) && occupied[std::size_t(position - 1)] != 0;
}

void CSlotRecord::SetOccupied(int position, bool isOccupied)
{
    if (IsPosition(position))
        occupied[std::size_t(position - 1)] = isOccupied ? 1 : 0;
}

QByteArray CSlotRecord::GetName(int position) const
{
    return IsPosition(position) ? ids[std::size_t(position - 1)] : QByteArray();
}

void CSlotRecord::SetName(int position, const QByteArray& id)
{
    if (IsPosition(position))
        ids[std::size_t(position - 1)] = id;
}

int CSlotRecord::CountOccupied() const
{
    return int(std::count_if(occupied.begin(), occupied.end(), [](int flag) { return flag != 0; }));
}

int CSlotRecord::CountNamed() const
{
    return int(std::count_if(ids.begin(), ids.end(), [](const QByteArray& id) { return !id.isEmpty(); }));
}
