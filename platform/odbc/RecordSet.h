#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace tw::odbc {

// A read-only snapshot of one table of an ODBC data source. Open reads every
// row of the bound columns at once and lets the connection go, so a record
// set holds no connection between calls and may be walked on any thread.
// Subclasses name the connection, the table and the columns, and take each
// row into their own fields in DoFieldExchange.
class RecordSet
{
public:
    virtual ~RecordSet() = default;

    // Connection in the form "ODBC;DSN=name;..." and the table in brackets.
    virtual QString GetDefaultConnect() const = 0;
    virtual QString GetDefaultSQL() const = 0;

    // A long field that holds no whole number (see ReadLongFieldNumber), or
    // none at all: its column, what it held (an invalid value for NULL),
    // shortened to be read on one line, and a line that says all of it.
    struct RefusedCell
    {
        QString column;
        QVariant value;
        QString fault;
    };

    // A row with long fields that hold no number. `keys` are the row's key
    // columns (KeyColumnCount, named in `keyColumns`) as read, each invalid
    // where it is no number; `cells` the long fields that are none, in
    // binding order; `position` counts the table's rows from 1. A row whose
    // keys are numbers stays in the set, its refused cells NULL (see
    // IsFieldNull), so that a reader of its other columns still finds it;
    // one whose keys are not cannot be placed, and is left out.
    struct RefusedRow
    {
        QStringList keyColumns;
        QVariantList keys;
        QList<RefusedCell> cells;
        qsizetype position = 0;

        bool IsPlaced() const;
        // The first refused cell's line.
        QString Fault() const;
        // The line of the first refused cell among `columns`; empty when
        // none of them is refused.
        QString FaultIn(const QStringList& columns) const;
        // "[Material] 9", "[ID] 2, [Diameter] 62"; empty where a key is no
        // number.
        QString KeysText() const;
    };

    // Reads the table; on failure the set stays closed and DatabaseException
    // carries the driver's message. A cell that holds no number where a long
    // belongs costs its readers alone: the set holds every row whose keys
    // are numbers, and RefusedRows each row with such a cell.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

    void MoveFirst();
    void MoveNext();
    // True past the last row, and at once for an empty or closed set.
    bool IsEOF() const { return !m_open || m_position >= m_rows.size(); }
    int GetRecordCount() const { return int(m_rows.size()); }
    const QList<RefusedRow>& RefusedRows() const { return m_refusedRows; }
    // Whether the current row holds no value in the bound column at this
    // index: NULL, or a long field that holds no number.
    bool IsFieldNull(int column) const;

protected:
    // The bound columns in binding order, bracketed as the table writes them.
    virtual QStringList BoundColumns() const = 0;
    // Whether the bound column at this index is a long field: its values
    // reach DoFieldExchange as 32-bit whole numbers, whatever type the
    // database declares the column with. The others come as text.
    virtual bool IsLongField(int column) const;
    // How many of the first bound columns name a row to its reader (one
    // unless a subclass says otherwise).
    virtual int KeyColumnCount() const;
    // Told of the refused rows, once Open has read the table.
    virtual void RowsRefused();
    // Takes the current row's values, in BoundColumns order; NULL is an
    // invalid value.
    virtual void DoFieldExchange(const QVariantList& row) = 0;

private:
    void Bind();
    // Makes the row's long fields numbers, NULL where one is none, and the
    // refusal of those (the row at `rowIndex` of the table).
    std::optional<RefusedRow> TakeLongFields(QVariantList& row, const QStringList& columns, qsizetype rowIndex) const;

    QList<QVariantList> m_rows;
    QList<RefusedRow> m_refusedRows;
    qsizetype m_position = 0;
    bool m_open = false;
};

// What the suite hands the ODBC driver manager for a connection in the form
// "ODBC;DSN=name;UID=user;PWD=password;": a data source this process
// registered named by its driver and attributes (see DataSourceConnection),
// any other by "DSN=name", the other keywords after it as they stand. The
// bytes go to the driver unchanged: UTF-8, as the settings and the system
// name files.
QByteArray DriverConnectString(const QString& connect);

}
