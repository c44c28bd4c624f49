/*
 * Words the faults of a table's refused rows for the readers that needed those rows, and hands the
 * refused rows on to be told to the user in a box over the window set as message owner.
 */
#include "document/PipeDatabaseTable.h"

#include "common/WordSentence.h"
#include "document/ModelServices.h"
#include "document/PipeDatabase.h"

namespace {

// "table %s holds no row of %s"
constexpr int kWordNoRow = 869;

}

QString CPipeDatabaseTable::RefusedRowFault(const QList<int>& keys, const QStringList& columns) const
{
    // A row without readable keys might be the very row asked for, so its fault is given before
    // any comparison of keys.
    if (const QString unplaced = UnplacedRowFault(); !unplaced.isEmpty())
        return unplaced;
    for (const RefusedRow& row : RefusedRows()) {
        bool same = row.keys.size() == keys.size();
        for (qsizetype column = 0; same && column < keys.size(); ++column)
            same = row.keys[column].toInt() == keys[column];
        // A row with the right keys whose fault lies outside the named columns yields no text, so
        // the search goes on and may still end with an empty answer.
        if (const QString fault = columns.isEmpty() ? row.Fault() : row.FaultIn(columns); same && !fault.isEmpty())
            return fault;
    }
    return QString();
}

QString CPipeDatabaseTable::UnplacedRowFault() const
{
    for (const RefusedRow& row : RefusedRows())
        if (!row.IsPlaced())
            return row.Fault();
    return QString();
}

QString CPipeDatabaseTable::AbsentRowFault(const QString& keys) const
{
    return tw::words::WordSentence(tw::document::WordText(kWordNoRow), GetDefaultSQL(), keys);
}

void CPipeDatabaseTable::RowsRefused()
{
    tw::document::TellRefusedRows(GetDefaultSQL(), RefusedRows(), m_messageOwner);
}
