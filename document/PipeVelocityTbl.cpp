#include "document/PipeVelocityTbl.h"

#include "document/ModelServices.h"
#include "document/PipeDatabase.h"

QString CPipeVelocityTbl::GetDefaultConnect() const { return tw::document::PipeDatabaseConnect(true); }

QString CPipeVelocityTbl::GetDefaultSQL() const
{
    return tw::document::JobMeasurementUnits() == 1 ? QStringLiteral("[SoundVelocityImperial]")
                                                    : QStringLiteral("[SoundVelocity]");
}

QStringList CPipeVelocityTbl::BoundColumns() const
{
    return {QStringLiteral("[ID]"), QStringLiteral("[Diameter]"), QStringLiteral("[Sound Velocity]")};
}

void CPipeVelocityTbl::DoFieldExchange(const QVariantList& row)
{
    m_id = row.at(0).toInt();
    m_diameter = row.at(1).toInt();
    m_soundVelocity = row.at(2).toInt();
}

bool CPipeVelocityTbl::FindVelocityKey(int materialId, int diameterId, int& velocityKey)
{
    for (MoveFirst(); !IsEOF(); MoveNext()) {
        if (m_id == materialId && m_diameter == diameterId) {
            velocityKey = m_soundVelocity;
            return true;
        }
    }
    return false;
}
