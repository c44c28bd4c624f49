/*
 * Translates between a material's id and its description by scanning the table from its first row,
 * with the current row held in the public fields.
 */
#include "document/PipeMaterialTbl.h"

#include "document/PipeDatabase.h"

QString CPipeMaterialTbl::GetDefaultConnect() const { return tw::document::PipeDatabaseConnect(true); }

QString CPipeMaterialTbl::GetDefaultSQL() const { return QStringLiteral("[MaterialTypes]"); }

QStringList CPipeMaterialTbl::BoundColumns() const { return {QStringLiteral("[ID]"), QStringLiteral("[Description]")}; }

// The positions follow the order of BoundColumns: the id first, then the description.
void CPipeMaterialTbl::DoFieldExchange(const QVariantList& row)
{
    m_id = row.at(0).toInt();
    m_description = row.at(1).toString();
}

bool CPipeMaterialTbl::GetDescription(int id, QString& description)
{
    for (MoveFirst(); !IsEOF(); MoveNext()) {
        if (m_id == id) {
            description = m_description;
            return true;
        }
    }
    return false;
}

bool CPipeMaterialTbl::FindMaterialId(const QString& description, int& id)
{
    // The scan stops at the first match, so of two materials with the same description the earlier
    // row gives the id.
    for (MoveFirst(); !IsEOF(); MoveNext()) {
        if (m_description == description) {
            id = m_id;
            return true;
        }
    }
    return false;
}
