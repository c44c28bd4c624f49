#pragma once

#include "document/PipeDatabaseTable.h"

#include <QString>

// The pipe materials: "[MaterialTypes]" with "[ID]" and "[Description]".
// Descriptions are kept as the database holds them, in any script: they are
// only ever shown, and a material is known by its id.
class CPipeMaterialTbl : public CPipeDatabaseTable
{
public:
    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override;

    // The description of the material; false when no row has the id.
    bool GetDescription(int id, QString& description);
    // The id of the first row whose description equals the text exactly;
    // false, leaving `id` untouched, when there is none.
    bool FindMaterialId(const QString& description, int& id);

    int m_id = 0;
    QString m_description;

protected:
    QStringList BoundColumns() const override;
    // The id is a long, the rest text.
    bool IsLongField(int column) const override { return column == 0; }
    void DoFieldExchange(const QVariantList& row) override;
};
