#pragma once

#include <QByteArray>

#include <array>

// The logger found at each address of a direct logger bus: 255 slots of
// logger ID and used flag, addressed 0 to 254.
class CLoggerAddressTable
{
public:
    static constexpr int kSlots = 255;

    // No slot in use any more; the IDs stay.
    void ClearUsed();
    bool IsUsed(qint16 index) const;
    // The first used slot from 0, or the first used slot after `index`.
    bool FindFirstUsed(qint16& index) const;
    bool FindNextUsed(qint16& index) const;
    // Slots with an ID, in use or not.
    qint16 CountNamed() const;
    // The slot's ID whether or not it is in use; empty outside the table.
    QByteArray GetName(qint16 index) const;
    bool GetUsedName(QByteArray& id, qint16 index) const;
    // Stores the ID and marks the slot used; an index outside the table is
    // ignored.
    void SetName(const QByteArray& id, qint16 index);

private:
    struct Slot {
        QByteArray id;
        int used = 0;
    };

    static bool IsInTable(qint16 index) { return index >= 0 && index < kSlots; }
    bool FindUsedFrom(int start, qint16& index) const;

    std::array<Slot, kSlots> m_slots;
};
