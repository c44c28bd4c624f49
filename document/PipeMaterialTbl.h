#pragma once

#include "document/PipeDatabaseTable.h"

#include <QByteArray>

// The pipe materials: "[MaterialTypes]" with "[ID]" and "[Description]".
// Descriptions are Windows-1252 bytes, as every text of the model.
class CPipeMaterialTbl : public CPipeDatabaseTable
{
public:
    QString GetDefaultConnect() const override;
    QString GetDefaultSQL() const override;

    // The description of the material; false when no row has the id.
    bool GetDescription(int id, QByteArray& description);
    // The id of the first row whose description equals the text exactly;
    // false, leaving `id` untouched, when there is none.
    bool FindMaterialId(const QByteArray& description, int& id);

    int m_id = 0;
    QByteArray m_description;

protected:
    QStringList BoundColumns() const override;
    // The id is a long, the rest text.
    bool IsLongField(int column) const override { return column == 0; }
    void DoFieldExchange(const QVariantList& row) override;
};
