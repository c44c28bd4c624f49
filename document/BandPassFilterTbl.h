#pragma once

#include "document/PipeDatabaseTable.h"

class CFrequencyBandArray;

// The band-pass bands of each material: "[Band Pass Filters]", one row per
// band, limits in hertz. A material has as many bands as rows.
class CBandPassFilterTbl : public CPipeDatabaseTable
{
public:
    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override;

    // Adds each band of the material once (limits put in order). False,
    // adding none, when a row the material may have is refused (`refused`
    // says why): correlated on its other bands alone, a pair would place
    // other leaks.
    bool AddMaterialBands(int materialId, CFrequencyBandArray& bands, QString* refused = nullptr);

    int m_material = 0;
    int m_lowerBpf = 0;
    int m_upperBpf = 0;

protected:
    QStringList BoundColumns() const override;
    // Every column is a long.
    bool IsLongField(int) const override { return true; }
    void DoFieldExchange(const QVariantList& row) override;
};
