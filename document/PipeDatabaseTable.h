#pragma once

#include "platform/odbc/RecordSet.h"

#include <QList>
#include <QStringList>

class QWidget;

// A table of the pipe-materials database. A cell that holds no number where
// one belongs costs its readers alone; the user is told of each such row
// once, and its readers ask whether the row they needed was one of them.
class CPipeDatabaseTable : public tw::odbc::RecordSet
{
public:
    // Why the row whose key columns hold these numbers cannot serve a
    // reader of `columns`: it holds no number in one of them (in any column
    // where none are named). A row whose keys could not be read at all may
    // be any row, and so refuses every reader of the table. Empty when no
    // refused row stands in the way.
    QString RefusedRowFault(const QList<int>& keys, const QStringList& columns = {}) const;
    // Why no reader of the table can trust it: a row whose keys could not
    // be read, which may be any row; empty when there is none.
    QString UnplacedRowFault() const;
    // Why a reader finds nothing: the table holds no row of these keys
    // (named with their columns, "[ID] 7").
    QString AbsentRowFault(const QString& keys) const;
    // The window the table is read for: the box telling its refused rows
    // stands over it rather than wherever the screen begins.
    void SetMessageOwner(QWidget* owner) { m_messageOwner = owner; }

protected:
    void RowsRefused() override;

private:
    QWidget* m_messageOwner = nullptr;
};
