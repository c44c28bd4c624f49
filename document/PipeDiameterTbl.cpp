/*
 * Translates between a diameter range's id and its metric or imperial text by scanning the table
 * from its first row, with the current row held in the public fields.
 */
#include "document/PipeDiameterTbl.h"

#include "document/PipeDatabase.h"

QString CPipeDiameterTbl::GetDefaultConnect() const { return tw::document::PipeDatabaseConnect(true); }

QString CPipeDiameterTbl::GetDefaultSQL() const { return QStringLiteral("[Diameter Ranges]"); }

QStringList CPipeDiameterTbl::BoundColumns() const
{
    return {QStringLiteral("[ID]"), QStringLiteral("[Diameter Range (Metric)]"),
            QStringLiteral("[Diameter Range (Imperial)]")};
}

// The positions follow the order of BoundColumns, so a column moved or added there has to be moved
// or added here as well.
void CPipeDiameterTbl::DoFieldExchange(const QVariantList& row)
{
    m_id = row.at(0).toInt();
    m_metricRange = row.at(1).toString();
    m_imperialRange = row.at(2).toString();
}

bool CPipeDiameterTbl::GetRangeText(int id, int unit, QString& text)
{
    for (MoveFirst(); !IsEOF(); MoveNext()) {
        if (m_id != id)
            continue;
        if (unit == 0)
            text = m_metricRange;
        else if (unit == 1)
            text = m_imperialRange;
        return true;
    }
    return false;
}

void CPipeDiameterTbl::FindRangeId(const QString& text, int& id)
{
    // Set before the scan, so that a text found in no row leaves 0 and not the caller's old value.
    id = 0;
    for (MoveFirst(); !IsEOF(); MoveNext()) {
        if (m_metricRange == text || m_imperialRange == text) {
            id = m_id;
            return;
        }
    }
}
