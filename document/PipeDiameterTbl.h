#pragma once

#include "document/PipeDatabaseTable.h"

#include <QString>

// The diameter ranges: "[Diameter Ranges]" with "[ID]" and the range's text
// in metric and in imperial units, as the database holds them.
class CPipeDiameterTbl : public CPipeDatabaseTable
{
public:
    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override;

    // The metric text for unit 0, the imperial one for unit 1. True when the
    // id is found (for another unit the text is then untouched).
    bool GetRangeText(int id, int unit, QString& text);
    // The id of the first row whose metric or imperial text equals the text,
    // whatever the current unit; 0 when none does.
    void FindRangeId(const QString& text, int& id);

    int m_id = 0;
    QString m_metricRange;
    QString m_imperialRange;

protected:
    QStringList BoundColumns() const override;
    // The id is a long, the rest text.
    bool IsLongField(int column) const override { return column == 0; }
    void DoFieldExchange(const QVariantList& row) override;
};
