#pragma once

#include "document/PipeDatabaseTable.h"

// Sound velocities by key: "[Sound Velocity Lookup]" with each value in
// metres per second and in feet per second.
class CSoundVelocityLookupTbl : public CPipeDatabaseTable
{
public:
    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override;

    // The velocity of the key in the job's unit (m/s for 0, ft/s for 1).
    // True when the key is found (for another unit `velocity` is then
    // untouched); false, leaving it untouched, when not, and with `refused`
    // saying why when the key's row holds no number in the unit's column or
    // a row of the table cannot be placed.
    bool LookupVelocity(int id, float& velocity, QString* refused = nullptr);

    int m_id = 0;
    int m_metersPerSecond = 0;
    int m_feetPerSecond = 0;

protected:
    QStringList BoundColumns() const override;
    // Every column is a long.
    bool IsLongField(int) const override { return true; }
    void DoFieldExchange(const QVariantList& row) override;
};
