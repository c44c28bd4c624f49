#include "platform/odbc/RecordSet.h"

#include "platform/odbc/DataSourceInstaller.h"
#include "platform/odbc/DatabaseException.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace tw::odbc {

namespace {

QString uniqueConnectionName()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("tw_odbc_recordset_%1").arg(counter++);
}

// The parts between semicolons; a braced value may hold semicolons and
// doubled closing braces.
QStringList splitConnectString(const QString& connect)
{
    QStringList parts;
    QString part;
    bool braced = false;
    for (qsizetype i = 0; i < connect.size(); ++i) {
        const QChar c = connect[i];
        if (braced) {
            if (c == QLatin1Char('}') && i + 1 < connect.size() && connect[i + 1] == QLatin1Char('}'))
                part += connect[i++];
            else if (c == QLatin1Char('}'))
                braced = false;
        } else if (c == QLatin1Char('{')) {
            braced = true;
        } else if (c == QLatin1Char(';')) {
            parts.append(part);
            part.clear();
            continue;
        }
        part += c;
    }
    parts.append(part);
    return parts;
}

QString driverMessage(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown data source error") : text;
}

// Empty on success, else the driver's message.
QString readRows(const QSqlDatabase& database, const QString& queryText, int columnCount, QList<QVariantList>& rows)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(queryText))
        return driverMessage(query.lastError());
    while (query.next()) {
        QVariantList row;
        for (int column = 0; column < columnCount; ++column)
            row.append(query.value(column));
        rows.append(row);
    }
    return QString();
}

// Every row of the query on a fresh connection; the connection is closed
// again before returning. The query text is made only of the subclass's fixed
// table and column names, never of values from outside.
QList<QVariantList> readAllRows(const QString& connect, const QString& queryText, int columnCount)
{
    // The driver manager reads its configuration files before it connects:
    // for a connection that names its driver, the driver files alone.
    const OdbcConnection connection = ParseConnectString(connect);
    const bool ownDriver = connection.dataSource.startsWith(QLatin1String("DRIVER="), Qt::CaseInsensitive);
    if (const QString unreadable = ownDriver ? UnreadableDriverFile() : UnreadableConfigurationFile();
        !unreadable.isEmpty())
        throw DatabaseException(unreadable);
    const QString name = uniqueConnectionName();
    QList<QVariantList> rows;
    QString failure;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        if (!database.isValid()) {
            failure = QStringLiteral("the ODBC driver of Qt is not installed");
        } else {
            database.setDatabaseName(connection.dataSource);
            database.setUserName(connection.userName);
            database.setPassword(connection.password);
            database.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
            if (!database.open()) {
                failure = driverMessage(database.lastError());
            } else {
                // The statement must be freed before the connection closes.
                failure = readRows(database, queryText, columnCount, rows);
                database.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw DatabaseException(failure);
    return rows;
}

}

OdbcConnection ParseConnectString(const QString& connect)
{
    OdbcConnection connection;
    QStringList others;
    for (const QString& part : splitConnectString(connect)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = part.left(equals).trimmed().toUpper();
        const QString value = equals < 0 ? QString() : part.mid(equals + 1);
        if (key == QLatin1String("DSN")) {
            const QString own = DataSourceConnection(value);
            connection.dataSource = own.isEmpty() ? value : own;
        } else if (key == QLatin1String("UID")) {
            connection.userName = value;
        } else if (key == QLatin1String("PWD")) {
            connection.password = value;
        } else if (!part.trimmed().isEmpty() && key != QLatin1String("ODBC")) {
            others.append(part);
        }
    }
    // Qt's driver puts "DSN=" before the name itself and the login after it.
    if (!others.isEmpty())
        connection.dataSource += QLatin1Char(';') + others.join(QLatin1Char(';'));
    return connection;
}

void RecordSet::Open()
{
    Close();
    const QStringList columns = BoundColumns();
    const QString queryText = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), GetDefaultSQL());
    m_rows = readAllRows(GetDefaultConnect(), queryText, int(columns.size()));
    m_open = true;
    MoveFirst();
}

void RecordSet::Close()
{
    m_rows.clear();
    m_position = 0;
    m_open = false;
}

void RecordSet::MoveFirst()
{
    m_position = 0;
    Bind();
}

void RecordSet::MoveNext()
{
    if (m_position < m_rows.size())
        ++m_position;
    Bind();
}

void RecordSet::Bind()
{
    if (!IsEOF())
        DoFieldExchange(m_rows[m_position]);
}

}
