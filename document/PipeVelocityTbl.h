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
    // and diameter range; false when none.
    bool FindVelocityKey(int materialId, int diameterId, int& velocityKey);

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
