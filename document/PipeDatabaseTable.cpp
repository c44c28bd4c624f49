#include "document/PipeDatabaseTable.h"

#include "document/PipeDatabase.h"

QString CPipeDatabaseTable::RefusedRowFault(const QList<int>& keys) const
{
    for (const RefusedRow& row : RefusedRows()) {
        bool same = row.keys.size() == keys.size();
        for (qsizetype column = 0; same && column < keys.size(); ++column)
            same = row.keys[column].typeId() == QMetaType::Int && row.keys[column].toInt() == keys[column];
        if (same)
            return row.fault;
    }
    return QString();
}

void CPipeDatabaseTable::RowsRefused() { tw::document::TellRefusedRows(GetDefaultSQL(), RefusedRows()); }
