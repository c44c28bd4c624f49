#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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

    // Reads the table; on failure the set stays closed and DatabaseException
    // carries the driver's message.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

    void MoveFirst();
    void MoveNext();
    // True past the last row, and at once for an empty or closed set.
    bool IsEOF() const { return !m_open || m_position >= m_rows.size(); }
    int GetRecordCount() const { return int(m_rows.size()); }

protected:
    // The bound columns in binding order, bracketed as the table writes them.
    virtual QStringList BoundColumns() const = 0;
    // Takes the current row's values, in BoundColumns order.
    virtual void DoFieldExchange(const QVariantList& row) = 0;

private:
    void Bind();

    QList<QVariantList> m_rows;
    qsizetype m_position = 0;
    bool m_open = false;
};

// A connection string cut into the parts Qt's ODBC driver takes: the data
// source name (with any further keywords after it), the user and the
// password. Values keep their braces, so a braced value stays one value. A
// data source this process registered is named by its driver and
// attributes instead (see DataSourceConnection).
struct OdbcConnection {
    QString dataSource;
    QString userName;
    QString password;
};
// From the form "ODBC;DSN=name;UID=user;PWD=password;".
OdbcConnection ParseConnectString(const QString& connect);

}
