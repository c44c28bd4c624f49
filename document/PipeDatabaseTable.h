#pragma once

#include "platform/odbc/RecordSet.h"

#include <QList>

// A table of the pipe-materials database. A row that holds no number where
// one belongs is left out of the set alone; the user is told of each such
// row once, and its users ask whether the row they needed was one of them.
class CPipeDatabaseTable : public tw::odbc::RecordSet
{
public:
    // Why the row whose key columns hold these numbers was left out; empty
    // when no left-out row has them.
    QString RefusedRowFault(const QList<int>& keys) const;

protected:
    void RowsRefused() override;
};
