/*
 * Reads sound velocities from a database table by scanning its rows for a key. The base class's
 * cursor moves from row to row, and the members hold the values of the current one. BoundColumns
 * sets the column order on which both DoFieldExchange and LookupVelocity rely.
 */
#include "document/SoundVelocityLookupTbl.h"

#include "document/ModelServices.h"
#include "document/PipeDatabase.h"

QString CSoundVelocityLookupTbl::GetDefaultConnect() const { return tw::document::PipeDatabaseConnect(true); }

QString CSoundVelocityLookupTbl::GetDefaultSQL() const { return QStringLiteral("[Sound Velocity Lookup]"); }

QStringList CSoundVelocityLookupTbl::BoundColumns() const
{
    return {QStringLiteral("[ID]"), QStringLiteral("[Meters/Sec]"), QStringLiteral("[Feet/Sec]")};
}

void CSoundVelocityLookupTbl::DoFieldExchange(const QVariantList& row)
{
    m_id = row.at(0).toInt();
    m_metersPerSecond = row.at(1).toInt();
    m_feetPerSecond = row.at(2).toInt();
}

bool CSoundVelocityLookupTbl::LookupVelocity(int id, float& velocity, QString* refused)
{
    QString fault = UnplacedRowFault();
    const int unit = tw::document::JobMeasurementUnits();
    // The column the unit reads: a cell that holds no number in the other
    // one does not stand in its way.
    const int column = unit == 0 ? 1 : unit == 1 ? 2 : -1;
    // With a fault already set, no row is examined. Otherwise the first row with the key decides.
    for (MoveFirst(); fault.isEmpty() && !IsEOF(); MoveNext()) {
        if (m_id != id)
            continue;
        // An empty cell would read as 0 through toInt, so it is refused before the member is used.
        if (column >= 0 && IsFieldNull(column)) {
            fault = RefusedRowFault({id}, {BoundColumns().at(column)});
            break;
        }
        if (unit == 0)
            velocity = float(m_metersPerSecond);
        else if (unit == 1)
            velocity = float(m_feetPerSecond);
        return true;
    }
    if (refused)
        *refused = fault;
    return false;
}
