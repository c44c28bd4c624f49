/*
 * Reads rows of material and band limits from the pipe database and gathers one material's bands.
 * The row under the cursor is held in three members, which DoFieldExchange fills.
 */
#include "document/BandPassFilterTbl.h"

#include "document/FrequencyBandArray.h"
#include "document/PipeDatabase.h"

// The band-pass set is the one set that connects without a login.
QString CBandPassFilterTbl::GetDefaultConnect() const { return tw::document::PipeDatabaseConnect(false); }

QString CBandPassFilterTbl::GetDefaultSQL() const { return QStringLiteral("[Band Pass Filters]"); }

QStringList CBandPassFilterTbl::BoundColumns() const
{
    return {QStringLiteral("[Material]"), QStringLiteral("[Lower BPF]"), QStringLiteral("[Upper BPF]")};
}

void CBandPassFilterTbl::DoFieldExchange(const QVariantList& row)
{
    // The indexes follow the order of BoundColumns, so the two must change together.
    m_material = row.at(0).toInt();
    m_lowerBpf = row.at(1).toInt();
    m_upperBpf = row.at(2).toInt();
}

bool CBandPassFilterTbl::AddMaterialBands(int materialId, CFrequencyBandArray& bands, QString* refused)
{
    // Checked before the loop, so that a refusal leaves the bands untouched.
    if (const QString fault = RefusedRowFault({materialId}); !fault.isEmpty()) {
        if (refused)
            *refused = fault;
        return false;
    }
    for (MoveFirst(); !IsEOF(); MoveNext()) {
        if (m_material == materialId)
            bands.AddUnique(FrequencyBand(m_lowerBpf, m_upperBpf));
    }
    return true;
}
