#include "platform/odbc/RecordSet.h"

#include "platform/odbc/DataSourceInstaller.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/odbc/LongFieldNumber.h"
#include "platform/odbc/ReasonTexts.h"
#include "platform/odbc/SqliteGuestVfs.h"

#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tw::odbc {

namespace {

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

// One ODBC handle, freed with its scope. A connection handle is
// disconnected first when it was connected.
class Handle
{
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &m_handle)))
            m_handle = SQL_NULL_HANDLE;
    }
    ~Handle()
    {
        if (m_connected)
            SQLDisconnect(m_handle);
        if (m_handle != SQL_NULL_HANDLE)
            SQLFreeHandle(m_type, m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return m_handle; }
    SQLSMALLINT type() const { return m_type; }
    bool isValid() const { return m_handle != SQL_NULL_HANDLE; }
    void setConnected() { m_connected = true; }

private:
    SQLSMALLINT m_type;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
    bool m_connected = false;
};

// The driver's and driver manager's messages of the last call on the
// handle, one line.
QString diagnostics(const Handle& handle)
{
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN result = SQLGetDiagRec(handle.type(), handle.get(), record, state, &nativeError, message,
                                               sizeof message, &length);
        if (!SQL_SUCCEEDED(result))
            break;
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(message)).simplified();
        if (!text.isEmpty() && !messages.contains(text))
            messages.append(text);
    }
    return messages.isEmpty() ? ReasonText(Reason::UnknownDataSourceError) : messages.join(QStringLiteral("; "));
}

void check(SQLRETURN result, const Handle& handle)
{
    if (!SQL_SUCCEEDED(result))
        throw DatabaseException(diagnostics(handle));
}

// The keyword's value in a connection of the form "ODBC;DSN=name;...";
// empty when there is none.
QString connectValue(const QString& connect, const QString& keyword)
{
    for (const QString& part : splitConnectString(connect)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals >= 0 && part.left(equals).trimmed().compare(keyword, Qt::CaseInsensitive) == 0)
            return part.mid(equals + 1);
    }
    return QString();
}

// Why a data source this process registered could not be reached, naming
// its database file: the system's reason where the file cannot be read, or
// else the driver's.
QString connectFailure(const QString& dataSource, const QString& driverMessage)
{
    if (const QString refused = SqliteGuestVfs::TakeRefusal(); !refused.isEmpty())
        return refused;
    for (const char* keyword : {"Database", "DBQ"}) {
        const QString file = UserDataSourceAttribute(dataSource, QLatin1String(keyword));
        if (file.isEmpty())
            continue;
        // Not waiting on a FIFO put in the file's place since it was checked.
        const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const QString reason = descriptor < 0 ? qt_error_string(errno)
                                              : ReasonText(Reason::DriverCouldNotOpen).arg(driverMessage);
        if (descriptor >= 0)
            ::close(descriptor);
        return QStringLiteral("%1: %2").arg(file, reason);
    }
    return driverMessage;
}

// The state and the driver's own error number of the last call's first
// message on the handle; empty and 0 when it left none.
struct FirstDiagnostic
{
    QByteArray state;
    SQLINTEGER nativeError = 0;
};

FirstDiagnostic firstDiagnostic(const Handle& handle)
{
    SQLCHAR state[6] = {};
    SQLCHAR message[64] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(handle.type(), handle.get(), 1, state, &nativeError, message, sizeof message, &length)))
        return {};
    return {QByteArray(reinterpret_cast<const char*>(state)), nativeError};
}

// SQLite's answers, as the SQLite driver passes them on: a writer held the
// database for the whole wait (busy, or locked within this process), or the
// database needs a write that a reading may not make.
constexpr SQLINTEGER kSqliteBusy = 5;
constexpr SQLINTEGER kSqliteLocked = 6;
constexpr SQLINTEGER kSqliteReadOnly = 8;

// Why the reading failed, by SQLite's own answer. A database held by a
// writer is noted, so that the readings that follow it soon do not wait as
// long. A file beside the database that the reading could not take is
// named, with why. A read-only reading is refused a write where a writer
// died amid a change and left its journal beside the database to undo it
// with, which only a program that may write the database can do (the suite
// only reads it): the reason names that journal. Else the driver's message.
QString readFailure(const Handle& statement, const QString& dataSource)
{
    const QString driverMessage = diagnostics(statement);
    const SQLINTEGER answer = firstDiagnostic(statement).nativeError;
    if (answer == kSqliteBusy || answer == kSqliteLocked)
        NoteDataSourceBusy(dataSource);
    if (const QString refused = SqliteGuestVfs::TakeRefusal(); !refused.isEmpty())
        return refused;
    const QString file = UserDataSourceAttribute(dataSource, QStringLiteral("Database"));
    if (answer != kSqliteReadOnly || file.isEmpty())
        return driverMessage;
    // SQLite names the journal by the database's name with its links
    // followed.
    const QString followed = QFileInfo(file).canonicalFilePath();
    if (followed.isEmpty() || !QFileInfo::exists(followed + QStringLiteral("-journal")))
        return driverMessage;
    return ReasonText(Reason::UnfinishedChange).arg(file, followed, driverMessage);
}

void checkRead(SQLRETURN result, const Handle& statement, const QString& dataSource)
{
    if (!SQL_SUCCEEDED(result))
        throw DatabaseException(readFailure(statement, dataSource));
}

// Runs a statement whose rows are not read.
void execute(const Handle& statement, const QString& dataSource, QByteArray text)
{
    checkRead(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())),
              statement, dataSource);
    SQLFreeStmt(statement.get(), SQL_CLOSE);
}

// The column's value in the current row as the text the driver gives for it
// (UTF-8), whatever its type: numbers are read from the text by those who
// take them, so that no driver's conversion turns a word into 0. Read in
// pieces of any length; an invalid value for NULL.
QVariant columnValue(const Handle& statement, SQLUSMALLINT column)
{
    QByteArray text;
    char piece[1024];
    const qsizetype full = qsizetype(sizeof piece) - 1;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(statement.get(), column, SQL_C_CHAR, piece, sizeof piece, &indicator);
        if (result == SQL_NO_DATA)
            break;
        check(result, statement);
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        // A piece cut short fills the buffer but for its terminator; a
        // driver that does not know the length left (SQL_NO_TOTAL) ends the
        // text it wrote with the terminator all the same.
        const bool cut = (result == SQL_SUCCESS_WITH_INFO && firstDiagnostic(statement).state == "01004") ||
                         (indicator != SQL_NO_TOTAL && indicator > full);
        const qsizetype written = cut                         ? full
                                  : indicator == SQL_NO_TOTAL ? qsizetype(qstrnlen(piece, sizeof piece))
                                                              : qMin(qsizetype(indicator), full);
        text.append(piece, written);
        if (!cut)
            break;
    }
    return QString::fromUtf8(text);
}

// A value a reader of the failure can see on one line: cut short, and
// without the characters that would break the line.
QString shownValue(const QString& value)
{
    constexpr qsizetype kShown = 40;
    QString shown = value.left(kShown);
    for (QChar& character : shown) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
    return value.size() > kShown ? shown + QStringLiteral("...") : shown;
}

// Why a cell holds no number: the table, the column, the row and the value.
QString longFieldFault(const QString& table, const RecordSet::RefusedRow& row, const RecordSet::RefusedCell& cell,
                       NumberFault fault)
{
    const QString keys = row.KeysText();
    const QString named = keys.isEmpty() ? ReasonText(Reason::RowAt).arg(row.position)
                                         : ReasonText(Reason::RowOfKeys).arg(keys);
    if (cell.value.isNull())
        return ReasonText(Reason::NoValueInColumn).arg(table, cell.column, named);
    const QString why = fault == NumberFault::OutOfRange ? ReasonText(Reason::NotWholeNumber)
                                                         : ReasonText(Reason::NotNumber);
    return ReasonText(Reason::ValueInColumn).arg(table, cell.value.toString(), cell.column, named, why);
}

// Every row of the query on a fresh connection, let go again before
// returning. The query text is made only of the subclass's fixed table and
// column names, never of values from outside. The narrow calls hand the
// driver the connection's bytes as they are: through the wide ones the
// driver manager would convert them for a driver of narrow calls alone, and
// a path beyond Latin-1 would not arrive.
QList<QVariantList> readAllRows(const QString& connect, const QString& queryText, int columnCount)
{
    const QString dataSource = connectValue(connect, QStringLiteral("DSN"));
    // The connection waits for a writer as long as the whole reading may,
    // and the statement what is left of that.
    const int busyWaitMs = DataSourceBusyWaitMs(dataSource);
    QElapsedTimer waited;
    waited.start();
    // A refusal of an earlier reading on this thread is no reason of this one.
    SqliteGuestVfs::TakeRefusal();
    const QByteArray connection = DriverConnectString(connect);
    // The driver manager reads its configuration files before it connects;
    // the driver files of a connection that names its driver were checked
    // as it was made.
    if (const QString unreadable = connection.startsWith("DRIVER=") ? QString() : UnreadableConfigurationFile();
        !unreadable.isEmpty())
        throw DatabaseException(unreadable);
    const Handle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (!environment.isValid())
        throw DatabaseException(ReasonText(Reason::NoDriverManager));
    check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          environment);
    Handle database(SQL_HANDLE_DBC, environment.get());
    if (!database.isValid())
        throw DatabaseException(diagnostics(environment));
    SQLSetConnectAttr(database.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    QByteArray text = connection;
    SQLSMALLINT outLength = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(database.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                        SQL_NTS, nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT)))
        throw DatabaseException(connectFailure(dataSource, diagnostics(database)));
    database.setConnected();
    const Handle statement(SQL_HANDLE_STMT, database.get());
    if (!statement.isValid())
        throw DatabaseException(diagnostics(database));
    if (busyWaitMs > 0)
        execute(statement, dataSource,
                "PRAGMA busy_timeout = " + QByteArray::number(qMax<qint64>(0, busyWaitMs - waited.elapsed())));
    QByteArray query = queryText.toUtf8();
    checkRead(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(query.data()), SQLINTEGER(query.size())),
              statement, dataSource);
    QList<QVariantList> rows;
    for (;;) {
        const SQLRETURN fetched = SQLFetch(statement.get());
        if (fetched == SQL_NO_DATA)
            break;
        checkRead(fetched, statement, dataSource);
        QVariantList row;
        for (int column = 1; column <= columnCount; ++column)
            row.append(columnValue(statement, SQLUSMALLINT(column)));
        rows.append(row);
    }
    NoteDataSourceRead(dataSource);
    return rows;
}

}

QByteArray DriverConnectString(const QString& connect)
{
    QString dataSource;
    QStringList others;
    for (const QString& part : splitConnectString(connect)) {
        const QString key = part.left(part.indexOf(QLatin1Char('='))).trimmed().toUpper();
        if (key == QLatin1String("DSN")) {
            const QString name = connectValue(part, key);
            QString why;
            const QString own = DataSourceConnection(name, &why);
            if (!why.isEmpty())
                throw DatabaseException(why);
            dataSource = own.isEmpty() ? QStringLiteral("DSN=") + name : own;
        } else if (!part.trimmed().isEmpty() && key != QLatin1String("ODBC")) {
            others.append(part);
        }
    }
    return (QStringList {dataSource} + others).join(QLatin1Char(';')).toUtf8();
}

void RecordSet::Open()
{
    Close();
    const QStringList columns = BoundColumns();
    const QString queryText = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), GetDefaultSQL());
    QList<QVariantList> rows = readAllRows(GetDefaultConnect(), queryText, int(columns.size()));
    QList<QVariantList> taken;
    QList<RefusedRow> refused;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const std::optional<RefusedRow> refusal = TakeLongFields(rows[index], columns, index);
        if (!refusal || refusal->IsPlaced())
            taken.append(std::move(rows[index]));
        if (refusal)
            refused.append(*refusal);
    }
    m_rows = std::move(taken);
    m_refusedRows = std::move(refused);
    m_open = true;
    MoveFirst();
    if (!m_refusedRows.isEmpty())
        RowsRefused();
}

bool RecordSet::RefusedRow::IsPlaced() const
{
    return std::all_of(keys.begin(), keys.end(),
                       [](const QVariant& key) { return key.typeId() == QMetaType::Int; });
}

QString RecordSet::RefusedRow::Fault() const
{
    return cells.isEmpty() ? QString() : cells.constFirst().fault;
}

QString RecordSet::RefusedRow::FaultIn(const QStringList& columns) const
{
    for (const RefusedCell& cell : cells)
        if (columns.contains(cell.column))
            return cell.fault;
    return QString();
}

QString RecordSet::RefusedRow::KeysText() const
{
    QStringList named;
    for (qsizetype column = 0; column < keys.size(); ++column) {
        if (keys[column].typeId() != QMetaType::Int)
            return QString();
        named.append(keyColumns.value(column) + u' ' + QString::number(keys[column].toInt()));
    }
    return named.join(QStringLiteral(", "));
}

bool RecordSet::IsLongField(int) const { return false; }

int RecordSet::KeyColumnCount() const { return 1; }

void RecordSet::RowsRefused() {}

std::optional<RecordSet::RefusedRow> RecordSet::TakeLongFields(QVariantList& row, const QStringList& columns,
                                                              qsizetype rowIndex) const
{
    // Each cell that holds no number, what it held and why.
    struct Fault
    {
        int column;
        QVariant held;
        NumberFault kind;
    };
    QList<Fault> faults;
    for (int column = 0; column < row.size(); ++column) {
        if (!IsLongField(column))
            continue;
        qint32 number = 0;
        const NumberFault fault =
            row[column].isNull() ? NumberFault::NotANumber : ReadLongFieldNumber(row[column].toString(), number);
        if (fault != NumberFault::None)
            faults.append({column, row[column], fault});
        row[column] = fault == NumberFault::None ? QVariant(number) : QVariant();
    }
    if (faults.isEmpty())
        return std::nullopt;
    RefusedRow refused;
    const int keyCount = qMin(KeyColumnCount(), int(row.size()));
    for (int column = 0; column < keyCount; ++column)
        refused.keys.append(IsLongField(column) ? row[column] : QVariant());
    refused.keyColumns = columns.mid(0, keyCount);
    refused.position = rowIndex + 1;
    for (const Fault& fault : faults) {
        RefusedCell cell;
        cell.column = columns[fault.column];
        cell.value = fault.held.isNull() ? QVariant() : QVariant(shownValue(fault.held.toString()));
        cell.fault = longFieldFault(GetDefaultSQL(), refused, cell, fault.kind);
        refused.cells.append(cell);
    }
    return refused;
}

bool RecordSet::IsFieldNull(int column) const
{
    return IsEOF() || m_rows[m_position].value(column).isNull();
}

void RecordSet::Close()
{
    m_rows.clear();
    m_refusedRows.clear();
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
