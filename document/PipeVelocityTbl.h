#pragma once

#include "document/PipeDatabaseTable.h"

// Which velocity key belongs to a material and diameter range:
// "[SoundVelocity]", or "[SoundVelocityImperial]" when the job is in imperial
// units at the time the set is opened. Users walk it and compare the ids
// themselves.
class CPipeVelocityTbl : public CPipeDatabaseTable
{
public:
    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override;

    // The "[Sound Velocity Lookup]" key of the first row with this material
    // and diameter range; false when none, and false with `refused` saying
    // why when that row holds no number for the key or a row of the table
    // cannot be placed.
    bool FindVelocityKey(int materialId, int diameterId, int& velocityKey, QString* refused = nullptr);
    // Why the current row gives no key: its "[Sound Velocity]" holds no
    // number. Empty when it gives one.
    QString CurrentRowFault() const;

    int m_id = 0;            // material id
    int m_diameter = 0;      // diameter-range id
    int m_soundVelocity = 0; // key of "[Sound Velocity Lookup]"

protected:
    QStringList BoundColumns() const override;
    // Every column is a long.
    bool IsLongField(int) const override { return true; }
    // A row is a material's and a diameter range's.
    int KeyColumnCount() const override { return 2; }
    void DoFieldExchange(const QVariantList& row) override;
};
