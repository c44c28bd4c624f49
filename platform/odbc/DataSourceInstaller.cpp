#include "platform/odbc/DataSourceInstaller.h"

#include "platform/odbc/ReasonTexts.h"
#include "platform/odbc/SqliteGuestVfs.h"
#include "platform/settings/FileLock.h"
#include "platform/settings/PathBytes.h"
#include "platform/settings/SettingsFile.h"
#include "platform/settings/SteadyText.h"
#include "platform/settings/UserHome.h"

#include <odbcinst.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <optional>

#include <sys/stat.h>

namespace tw::odbc {

namespace {

// The longest value the SQLite driver takes whole from a connection string.
constexpr qsizetype kSqliteValueLimit = 511;
// The longest path SQLite's unix file layer opens: 512 bytes less the
// room it keeps for the names of the journals beside the database.
constexpr qsizetype kSqlitePathLimit = 504;
// Read-only, through the layer that keeps a reading a guest beside the
// database (SqliteGuestVfs).
QByteArray readOnlyQuery()
{
    return QByteArray("?mode=ro&vfs=") + SqliteGuestVfs::Name();
}
// How long a reading waits in all for a writer that holds the database, in
// milliseconds, its connection and its statement together: a writer's
// change takes a few, and a run never waits on a writer left open for good
// (the driver's own default is 100 s per read).
constexpr int kBusyWaitMs = 3000;
// Once a reading has waited that long in vain, the readings of the next
// half minute wait only as long as a writer's change takes: a run that
// reads the tables pair after pair then says at once, for each pair, that
// the database is held, instead of waiting again each time. The first
// reading that gets through ends it: the writer let go.
constexpr int kBriefBusyWaitMs = 100;
constexpr qint64 kBusyMemoryMs = 30000;
// The files SQLite opens beside the database, by the database's name with
// its links followed: a reader looks for a hot journal and opens the
// write-ahead log and its index where the database is in WAL mode.
constexpr const char* kSqliteCompanions[] = {"-journal", "-wal", "-shm"};

// An absolute path takes an empty authority, so that one beginning with
// "//" is not read as a host.
QByteArray uriStart(const QByteArray& path)
{
    return path.startsWith('/') ? "file://" : "file:";
}

// The path's bytes as a URI carries them: UTF-8 and blanks as they are, so
// that the driver's value holds as long a path as it can; only what would
// end the value or the URI's path, or be decoded, percent-encoded.
QByteArray uriPath(const QByteArray& path)
{
    QByteArray carried;
    for (const char byte : path) {
        const auto code = uchar(byte);
        if (code < 0x20 || code == 0x7f || std::strchr("%?#;", byte))
            carried += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        else
            carried += byte;
    }
    return carried;
}

// The installer's calls work on the user file only in user mode; the mode is
// process-wide, so it is set for the one call and put back after it.
class UserConfigMode
{
public:
    UserConfigMode()
    {
        SQLGetConfigMode(&m_previous);
        SQLSetConfigMode(ODBC_USER_DSN);
    }
    ~UserConfigMode() { SQLSetConfigMode(m_previous); }

    UserConfigMode(const UserConfigMode&) = delete;
    UserConfigMode& operator=(const UserConfigMode&) = delete;

private:
    UWORD m_previous = ODBC_BOTH_DSN;
};

// Where the system's data-source and driver files are: the folder
// ODBCSYSINI names, as the library takes it, even empty (the root folder).
QByteArray systemFile(const QByteArray& name)
{
    const QByteArray folder = qEnvironmentVariableIsSet("ODBCSYSINI") ? qgetenv("ODBCSYSINI") : QByteArray("/etc");
    return folder + '/' + name;
}

// The library's files as it names them: the bytes of the environment and
// of the user's entry, whatever they are.
QByteArray userDataSourceFileBytes()
{
    const QByteArray named = qgetenv("ODBCINI");
    if (!named.isEmpty())
        return named;
    // The library finds the user's data-source file in the home folder the
    // system's user database gives.
    const QByteArray home = tw::settings::AccountHomeBytes();
    return (home.isEmpty() ? qgetenv("HOME") : home) + "/.odbc.ini";
}

QList<QByteArray> driverFileBytes()
{
    QByteArray drivers = qgetenv("ODBCINSTINI");
    if (drivers.isEmpty())
        drivers = "odbcinst.ini";
    return {drivers.startsWith('/') ? drivers : systemFile(drivers), qgetenv("HOME") + "/.odbcinst.ini"};
}

QStringList names(const QList<QByteArray>& files)
{
    QStringList named;
    for (const QByteArray& file : files)
        named.append(QFile::decodeName(file));
    return named;
}

QString fileReason(const QString& file, const QString& why)
{
    return QStringLiteral("%1: %2").arg(file, why);
}

// A file SQLite would open beside the database (`followed`, its links
// followed as SQLite follows them) that is there and no regular file: a
// FIFO would hold the read for ever, without a writer to wait for. Looked
// at before the driver is given the database, so that the line comes
// before anything is opened; one swapped in after this look is refused as
// SQLite opens it (SqliteGuestVfs).
QString CompanionRefusal(const QByteArray& followed)
{
    for (const char* suffix : kSqliteCompanions) {
        const QByteArray companion = followed + suffix;
        struct stat status {};
        if (::stat(companion.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return fileReason(QFile::decodeName(companion), ReasonText(Reason::NotRegularFile));
    }
    return QString();
}

// Why a file whose name is no text, which the suite cannot read by name,
// would hold the library: it is there and no regular file of a settings
// size. Looked at by its bytes, without waiting on it.
QString unreadableByBytes(const QByteArray& file)
{
    struct stat status {};
    if (::stat(file.constData(), &status) != 0)
        return QString();
    if (S_ISREG(status.st_mode) && status.st_size <= tw::settings::SettingsFile::kMaxSize)
        return QString();
    return ReasonText(Reason::NotSettingsFile).arg(tw::settings::ShownPath(file));
}

// The first of `files` that is not missing nor a regular file of a settings
// size, named with the reason; empty when there is none. Read as the suite
// reads its own settings files.
QString firstUnreadable(const QList<QByteArray>& files)
{
    for (const QByteArray& file : files) {
        if (!tw::settings::IsPathText(file)) {
            if (const QString why = unreadableByBytes(file); !why.isEmpty())
                return why;
            continue;
        }
        QString why;
        if (!tw::settings::SettingsFile::ReadText(QFile::decodeName(file), &why))
            return fileReason(QFile::decodeName(file), why);
    }
    return QString();
}

bool failWith(QString* errorText, const QString& file, const QString& why)
{
    if (errorText)
        *errorText = fileReason(file, why);
    return false;
}

QByteArray sectionName(const QByteArray& header)
{
    const qsizetype end = header.indexOf(']');
    return header.mid(1, end < 0 ? -1 : end - 1).trimmed();
}

// The line end of the file's first line; a file without one takes "\n".
QByteArray lineEndOf(const QByteArray& text)
{
    const qsizetype end = text.indexOf('\n');
    return end > 0 && text[end - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// `text` with the data source's section (its lines, without their ends) put
// in place of the old one, or after everything else; the rest of the file
// as it was, a byte-order mark at its start included. The section's lines
// end as the file's lines do.
QByteArray withDataSource(const QByteArray& text, const QList<QByteArray>& sectionLines, const QByteArray& name)
{
    const QByteArray byteOrderMark = "\xef\xbb\xbf";
    const QByteArray mark = text.startsWith(byteOrderMark) ? byteOrderMark : QByteArray();
    const QByteArray body = text.mid(mark.size());
    const QByteArray end = lineEndOf(body);
    QByteArray section;
    for (const QByteArray& line : sectionLines)
        section += line + end;
    QList<QByteArray> lines = body.split('\n');
    // The last line end, or an empty text, makes no line of its own.
    const bool endsWithLineEnd = lines.last().isEmpty();
    if (endsWithLineEnd)
        lines.removeLast();
    QByteArray out;
    bool inOurs = false;
    bool written = false;
    const auto separate = [&out, &end] {
        if (!out.isEmpty() && !out.endsWith(end + end))
            out += out.endsWith('\n') ? end : end + end;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.trimmed().startsWith('[')) {
            const bool ours = sectionName(line.trimmed()).compare(name, Qt::CaseInsensitive) == 0;
            if (ours && !written) {
                out += section;
                written = true;
            } else if (!ours && inOurs) {
                separate();
            }
            inOurs = ours;
        }
        if (!inOurs)
            out += line + (i + 1 < lines.size() || endsWithLineEnd ? QByteArray("\n") : end);
    }
    if (!written) {
        separate();
        out += section;
    }
    return mark + out;
}

// The driver and attributes of each data source this process registered,
// by name as the driver manager compares names (without regard to case).
struct DataSource
{
    QString driver;
    QList<QPair<QString, QString>> attributes;
    // Why the data source is not connected to at all, when it is not.
    QString refusal;
    // Until when its readings wait only briefly: a writer held its database
    // for a whole wait, and no reading got through since.
    std::optional<QDeadlineTimer> busyUntil;
};

QMutex g_registeredMutex;
QMap<QString, DataSource> g_registered;

std::optional<DataSource> registered(const QString& name)
{
    const QMutexLocker locker(&g_registeredMutex);
    const auto found = g_registered.constFind(name.toCaseFolded());
    return found == g_registered.cend() ? std::nullopt : std::optional<DataSource>(*found);
}

std::optional<QByteArray> readDataSources(const QString& file, qint64 lastSize, QString* why)
{
    return tw::settings::readSteadyText(file, tw::settings::SettingsFile::kMaxSize, lastSize, {}, why);
}

}

QString UserDataSourceFile()
{
    return QFile::decodeName(userDataSourceFileBytes());
}

QString UnnamedUserDataSourceFile()
{
    const QByteArray file = userDataSourceFileBytes();
    return tw::settings::IsPathText(file) ? QString()
                                          : ReasonText(Reason::UnnamedDataSourceFile).arg(tw::settings::ShownPath(file));
}

QStringList DriverFiles()
{
    return names(driverFileBytes());
}

QStringList ConfigurationFiles()
{
    return names(QList<QByteArray> {userDataSourceFileBytes(), systemFile("odbc.ini")} + driverFileBytes());
}

QString UnreadableConfigurationFile()
{
    return firstUnreadable(QList<QByteArray> {userDataSourceFileBytes(), systemFile("odbc.ini")} + driverFileBytes());
}

QString UnreadableDriverFile()
{
    return firstUnreadable(driverFileBytes());
}

void UseDataSource(const QString& name, const QString& driver, const QList<QPair<QString, QString>>& attributes)
{
    const QMutexLocker locker(&g_registeredMutex);
    g_registered.insert(name.toCaseFolded(), DataSource {driver, attributes});
}

void NoteDataSourceBusy(const QString& name)
{
    const QMutexLocker locker(&g_registeredMutex);
    // A reading that fails within the half minute does not lengthen it.
    if (const auto found = g_registered.find(name.toCaseFolded());
        found != g_registered.end() && (!found->busyUntil || found->busyUntil->hasExpired()))
        found->busyUntil = QDeadlineTimer(kBusyMemoryMs);
}

void NoteDataSourceRead(const QString& name)
{
    const QMutexLocker locker(&g_registeredMutex);
    if (const auto found = g_registered.find(name.toCaseFolded()); found != g_registered.end())
        found->busyUntil.reset();
}

int DataSourceBusyWaitMs(const QString& name)
{
    const std::optional<DataSource> source = registered(name);
    if (!source || source->driver != QLatin1String(kSqliteDriver))
        return 0;
    return source->busyUntil && !source->busyUntil->hasExpired() ? kBriefBusyWaitMs : kBusyWaitMs;
}

void RefuseDataSource(const QString& name, const QString& why)
{
    const QMutexLocker locker(&g_registeredMutex);
    g_registered.insert(name.toCaseFolded(), DataSource {QString(), {}, why});
}

bool RegisterUserDataSource(const QString& name, const QString& driver,
                            const QList<QPair<QString, QString>>& attributes, QString* errorText)
{
    UseDataSource(name, driver, attributes);
    // A file whose name is no text is not written under another name.
    if (const QString unnamed = UnnamedUserDataSourceFile(); !unnamed.isEmpty()) {
        if (errorText)
            *errorText = unnamed;
        return false;
    }
    const QString file = UserDataSourceFile();
    const QByteArray dataSource = name.toLocal8Bit();
    QList<QByteArray> section = {'[' + dataSource + ']', "Driver=" + driver.toLocal8Bit()};
    for (const auto& attribute : attributes)
        section.append(attribute.first.toLocal8Bit() + '=' + attribute.second.toLocal8Bit());
    // Compared first without the lock: a file that holds the data source
    // already is neither locked nor written, however its folder is.
    QString why;
    const std::optional<QByteArray> seen = readDataSources(file, 0, &why);
    if (!seen)
        return failWith(errorText, file, why);
    if (withDataSource(*seen, section, dataSource) == *seen)
        return true;
    // A file its user keeps from writes is theirs to keep, not a write the
    // run refused.
    if (const QString refusal = tw::settings::SettingsFile::SaveRefusal(file); !refusal.isEmpty())
        return failWith(errorText, file, refusal);
    const tw::settings::FileLock lock(file);
    if (!lock.IsLocked())
        return failWith(errorText, file, lock.ErrorString());
    const auto merged = [&section, &dataSource](const QByteArray& text) {
        return withDataSource(text, section, dataSource);
    };
    if (!tw::settings::saveMergedText(file, lock, tw::settings::SettingsFile::kMaxSize, seen->size(), {}, merged, &why))
        return failWith(errorText, file, why);
    return true;
}

QString DataSourceConnection(const QString& name, QString* why)
{
    const std::optional<DataSource> source = registered(name);
    if (!source)
        return QString();
    if (!source->refusal.isEmpty()) {
        if (why)
            *why = source->refusal;
        return QString();
    }
    // Nothing of the library may read a driver file that would hold the
    // run, and a driver it does not know is said so, not "not found".
    QString missing = UnreadableDriverFile();
    if (missing.isEmpty() && !IsDriverInstalled(source->driver))
        missing = DriverNotInstalled(source->driver);
    if (!missing.isEmpty()) {
        if (why)
            *why = missing;
        return QString();
    }
    QStringList parts = {QStringLiteral("DRIVER={%1}").arg(source->driver)};
    for (const auto& [keyword, value] : source->attributes) {
        const bool database = keyword.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0;
        const bool databaseFile = database || keyword.compare(QLatin1String("DBQ"), Qt::CaseInsensitive) == 0;
        if (const QString refused = databaseFile ? DatabaseFileRefusal(source->driver, value) : QString();
            !refused.isEmpty()) {
            if (why)
                *why = refused;
            return QString();
        }
        const QString given = database && source->driver == QLatin1String(kSqliteDriver) ? SqliteFileUri(value) : value;
        // The drivers read a value up to the next ';', braces and all, and
        // the MDBTools one skips the blanks before it: such a value cannot
        // be handed over whole, and is never handed over in part.
        if (given.contains(u';') || (!given.isEmpty() && given.front().isSpace())) {
            if (why)
                *why = ReasonText(Reason::ValueRefusedByDriver).arg(value, source->driver, keyword);
            return QString();
        }
        parts.append(keyword + u'=' + given);
    }
    if (const int waitMs = DataSourceBusyWaitMs(name); waitMs > 0)
        parts.append(QStringLiteral("Timeout=%1").arg(waitMs));
    return parts.join(u';');
}

QString SqliteFileUri(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    return QString::fromUtf8(uriStart(path) + uriPath(path) + readOnlyQuery());
}

QString DatabaseFileRefusal(const QString& driver, const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat status {};
    // A FIFO would hold the driver's open for ever, and a device or a folder
    // is no database either.
    if (::stat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return fileReason(file, ReasonText(Reason::NotRegularFile));
    if (driver != QLatin1String(kSqliteDriver))
        return QString();
    // The driver keeps the first bytes of a value and drops the rest
    // silently: a cut URI names another file, or loses its "?mode=ro".
    const qsizetype pathRoom = kSqliteValueLimit - uriStart(path).size() - readOnlyQuery().size();
    if (const qsizetype carried = uriPath(path).size(); carried > pathRoom)
        return fileReason(file, ReasonText(Reason::SqliteDriverPathLimit).arg(pathRoom).arg(carried));
    // SQLite opens the path with its links followed, and keeps room for
    // the journal's name beside it.
    const QString followed = QFileInfo(file).canonicalFilePath();
    const qsizetype fullBytes =
        QFile::encodeName(followed.isEmpty() ? QDir::current().absoluteFilePath(file) : followed).size();
    if (fullBytes > kSqlitePathLimit)
        return fileReason(file, ReasonText(Reason::SqlitePathLimit).arg(kSqlitePathLimit).arg(fullBytes));
    return followed.isEmpty() ? QString() : CompanionRefusal(QFile::encodeName(followed));
}

QString UserDataSourceAttribute(const QString& name, const QString& attribute)
{
    if (const std::optional<DataSource> source = registered(name)) {
        for (const auto& [keyword, value] : source->attributes)
            if (keyword.compare(attribute, Qt::CaseInsensitive) == 0)
                return value;
        return QString();
    }
    if (!UnreadableConfigurationFile().isEmpty())
        return QString();
    const UserConfigMode mode;
    char value[4096] = {};
    const int length = SQLGetPrivateProfileString(name.toLocal8Bit().constData(), attribute.toLocal8Bit().constData(),
                                                  "", value, sizeof value, "odbc.ini");
    return length > 0 ? QString::fromLocal8Bit(value, length) : QString();
}

QString DriverNotInstalled(const QString& driver)
{
    const QString file = DriverFiles().constFirst();
    return ReasonText(Reason::DriverNotInstalled)
        .arg(driver, file,
             ReasonText(QFileInfo(file).isFile() ? Reason::DriverFileLacksIt : Reason::NoDriverFile));
}

bool IsDriverInstalled(const QString& driver)
{
    // The library makes the system's driver file where it is missing, in
    // whatever folder ODBCSYSINI names, and finds drivers there alone.
    if (!UnreadableDriverFile().isEmpty() || !QFileInfo(DriverFiles().constFirst()).isFile())
        return false;
    char value[512] = {};
    const int length = SQLGetPrivateProfileString(driver.toLocal8Bit().constData(), "Driver", "", value,
                                                  sizeof value, "odbcinst.ini");
    return length > 0;
}

QString QuoteConnectionValue(const QString& value)
{
    // Plain, a value runs to the next ';' and is taken whole with any '='
    // or '}' in it; braces are what begin a braced one. Drivers that take
    // braces as part of the value (the SQLite one) then still read every
    // value that needs none.
    if (!value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{')) && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

}
