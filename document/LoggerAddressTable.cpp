/*
 * Keeps logger IDs by bus address, with a used flag apart from the ID. SetName sets both and
 * ClearUsed resets only the flags, so names outlive a clearing. FindFirstUsed and FindNextUsed
 * walk the used slots through FindUsedFrom.
 */
#include "document/LoggerAddressTable.h"

void CLoggerAddressTable::ClearUsed()
{
    for (Slot& slot : m_slots)
        slot.used = 0;
}

bool CLoggerAddressTable::IsUsed(qint16 index) const
{
    return IsInTable(index) && m_slots[index].used != 0;
}

// Leaves the index as it was when no used slot follows, since it is written only on a find.
bool CLoggerAddressTable::FindUsedFrom(int start, qint16& index) const
{
    for (int candidate = start; candidate < kSlots; ++candidate) {
        if (m_slots[candidate].used) {
            index = static_cast<qint16>(candidate);
            return true;
        }
    }
    return false;
}

bool CLoggerAddressTable::FindFirstUsed(qint16& index) const
{
    return FindUsedFrom(0, index);
}

bool CLoggerAddressTable::FindNextUsed(qint16& index) const
{
    // A negative index starts at slot 0; after 254 the search starts at 255 and finds nothing.
    return FindUsedFrom(index < 0 ? 0 : index + 1, index);
}

qint16 CLoggerAddressTable::CountNamed() const
{
    qint16 count = 0;
    for (const Slot& slot : m_slots) {
        if (!slot.id.isEmpty())
            ++count;
    }
    return count;
}

QByteArray CLoggerAddressTable::GetName(qint16 index) const
{
    return IsInTable(index) ? m_slots[index].id : QByteArray();
}

bool CLoggerAddressTable::GetUsedName(QByteArray& id, qint16 index) const
{
    if (!IsUsed(index))
        return false;
    id = m_slots[index].id;
    return true;
}

void CLoggerAddressTable::SetName(const QByteArray& id, qint16 index)
{
    if (!IsInTable(index))
        return;
    m_slots[index].id = id;
    m_slots[index].used = 1;
}
