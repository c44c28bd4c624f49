/*
 * Walks the rows of materials and diameter ranges to find the key of a sound velocity, telling a
 * missing row from one that cannot be used.
 */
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
    // The positions follow BoundColumns. A null reads as 0 here, so CurrentRowFault has to ask for
    // the null itself.
    m_id = row.at(0).toInt();
    m_diameter = row.at(1).toInt();
    m_soundVelocity = row.at(2).toInt();
}

namespace {

constexpr int kVelocityKeyColumn = 2;

}

QString CPipeVelocityTbl::CurrentRowFault() const
{
    return IsFieldNull(kVelocityKeyColumn)
               ? RefusedRowFault({m_id, m_diameter}, {BoundColumns().at(kVelocityKeyColumn)})
               : QString();
}

bool CPipeVelocityTbl::FindVelocityKey(int materialId, int diameterId, int& velocityKey, QString* refused)
{
    // A fault found here refuses the search before any row is compared.
    QString fault = UnplacedRowFault();
    for (MoveFirst(); fault.isEmpty() && !IsEOF(); MoveNext()) {
        if (m_id != materialId || m_diameter != diameterId)
            continue;
        // The first matching row decides: if it has no key, a later duplicate is not tried.
        fault = CurrentRowFault();
        if (!fault.isEmpty())
            break;
        velocityKey = m_soundVelocity;
        return true;
    }
    // Left empty when no row matched, which sets that case apart from a refusal.
    if (refused)
        *refused = fault;
    return false;
}
