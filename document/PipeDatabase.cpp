#include "document/PipeDatabase.h"

#include "platform/odbc/DataSourceInstaller.h"
#include "common/WordSentence.h"
#include "document/ModelServices.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace tw::document {

namespace {

// Record sets may be opened on correlation worker threads too; the lock
// guards every shared value of this file.
QMutex& stateMutex()
{
    static QMutex mutex;
    return mutex;
}

PipeDatabaseLogin& storedLogin()
{
    static PipeDatabaseLogin login;
    return login;
}

// The missing database file the user has been told of.
QString& reportedMissingFile()
{
    static QString file;
    return file;
}

// Why the record sets could not read the data source, each as the user was
// told it since the data source was registered: its driver, its database
// file, what the driver found in it.
QStringList& reportedFailures()
{
    static QStringList reasons;
    return reasons;
}

// The left-out rows the user has been told of.
QStringList& toldRefusedRows()
{
    static QStringList told;
    return told;
}

constexpr int kWordRowLeftOut = 740;
constexpr int kWordNoValue = 741;
constexpr int kWordFileMissing = 866;
constexpr int kWordDoesNotExist = 867;
constexpr int kWordException = 868;
constexpr int kWordExceptionCaption = 870;

// The box's text for a cell that holds no number: the word text filled with
// the database file, the table, the row, the column and the value.
QString RefusedCellText(const QString& table, const tw::odbc::RecordSet::RefusedRow& row,
                        const tw::odbc::RecordSet::RefusedCell& cell)
{
    const QString keys = row.KeysText();
    const QString named = keys.isEmpty() ? QLatin1Char('#') + QString::number(row.position) : keys;
    const QString value = cell.value.isNull() ? tw::text::decodeCp1252(WordText(kWordNoValue))
                                              : QLatin1Char('"') + cell.value.toString() + QLatin1Char('"');
    // The names are put in after the word text is read, so that any name
    // shows as it is.
    return tw::words::ArgumentFormat(WordText(kWordRowLeftOut), 5).arg(
        table, QLatin1Char('"') + QDir::toNativeSeparators(PipeMaterialsDatabaseFile()) + QLatin1Char('"'), named,
        cell.column, value);
}

QString ExceptionCaption()
{
    return tw::text::decodeCp1252(WordText(kWordExceptionCaption));
}

// Texts already shown while a DatabaseMessagesOnce lives, and how many live.
struct OnceState {
    int scopes = 0;
    QStringList shown;
};

OnceState& onceState()
{
    static OnceState state;
    return state;
}

// The driver's message with the database file named before it, where the
// message does not name it.
QString WithDatabaseFile(const QString& message)
{
    const QString file = PipeMaterialsDatabaseFile();
    return file.isEmpty() || message.contains(file) ? message : QDir::toNativeSeparators(file) + QStringLiteral(": ") + message;
}

QString MissingFileText(const QString& file)
{
    return tw::words::WordSentence(WordText(kWordFileMissing), QDir::toNativeSeparators(file));
}

// The data source's database file when it is missing: the drivers would
// only say that they cannot open it, or worse, make an empty database in its
// place.
QString MissingDatabaseFile()
{
    const QString file = PipeMaterialsDatabaseFile();
    return file.isEmpty() || QFileInfo::exists(file) ? QString() : QFileInfo(file).absoluteFilePath();
}

}

QString PipeMaterialsDatabaseFile()
{
    for (const char* keyword : {"Database", "DBQ"}) {
        const QString file =
            tw::odbc::UserDataSourceAttribute(QLatin1String(kPipeMaterialsDataSource), QLatin1String(keyword));
        if (!file.isEmpty())
            return file;
    }
    return QString();
}

void SetPipeDatabaseLogin(const PipeDatabaseLogin& login)
{
    const QMutexLocker locker(&stateMutex());
    storedLogin() = login;
}

PipeDatabaseLogin GetPipeDatabaseLogin()
{
    const QMutexLocker locker(&stateMutex());
    return storedLogin();
}

void LoadPipeDatabaseLogin(tw::settings::Registry& registry)
{
    PipeDatabaseLogin login;
    const std::unique_ptr<tw::settings::RegistryKey> key =
        registry.openKey(QStringLiteral("Tarvek Technologies"), QStringLiteral("Tidewhirl"), true);
    const auto take = [&key](const char* name, QString& value) {
        const auto stored = key ? key->value(QLatin1String(kPipeDatabaseLoginSection), QLatin1String(name))
                                : std::nullopt;
        if (stored && stored->type == tw::settings::RegistryValue::Type::String)
            value = tw::text::decodeCp1252(stored->data);
    };
    take(kPipeDatabaseUserNameValue, login.userName);
    take(kPipeDatabasePasswordValue, login.password);
    SetPipeDatabaseLogin(login);
}

QString PipeDatabaseConnect(bool withLogin)
{
    QString connect = QStringLiteral("ODBC;DSN=") + QLatin1String(kPipeMaterialsDataSource);
    if (withLogin) {
        const PipeDatabaseLogin login = GetPipeDatabaseLogin();
        connect += QStringLiteral(";UID=") + tw::odbc::QuoteConnectionValue(login.userName) +
                   QStringLiteral(";PWD=") + tw::odbc::QuoteConnectionValue(login.password) + QLatin1Char(';');
    }
    return connect;
}

bool RegisterPipeMaterialsDataSource(const QString& databaseFile, QString* errorText, bool writeFile)
{
    // Access databases of older installations are read through MDBTools.
    const bool access = databaseFile.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
                        databaseFile.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive);
    const QString driver = QLatin1String(access ? tw::odbc::kMdbToolsDriver : tw::odbc::kSqliteDriver);
    QList<QPair<QString, QString>> attributes = {{QLatin1String(access ? "DBQ" : "Database"), databaseFile}};
    // The SQLite driver would make an empty database where the file is
    // missing, and every look-up would then fail on missing tables.
    if (!access)
        attributes.append({QStringLiteral("NoCreat"), QStringLiteral("1")});
    // Nothing of the ODBC library may read a driver file that would hold
    // the run. Without the driver the record sets still name it and the
    // database, so that no data-source file is read or made for them; they
    // fail for the reason given here, which is then not given again.
    QString noDriver = tw::odbc::UnreadableDriverFile();
    if (noDriver.isEmpty() && !tw::odbc::IsDriverInstalled(driver))
        noDriver = tw::odbc::DriverNotInstalled(driver);
    {
        // Another database, or the same one mended, is told of anew.
        const QMutexLocker locker(&stateMutex());
        reportedFailures().clear();
        toldRefusedRows().clear();
    }
    if (!noDriver.isEmpty()) {
        tw::odbc::UseDataSource(QLatin1String(kPipeMaterialsDataSource), driver, attributes);
        const QMutexLocker locker(&stateMutex());
        reportedFailures() = QStringList {noDriver};
        if (errorText)
            *errorText = noDriver;
        return false;
    }
    if (!writeFile)
        tw::odbc::UseDataSource(QLatin1String(kPipeMaterialsDataSource), driver, attributes);
    else if (!tw::odbc::RegisterUserDataSource(QLatin1String(kPipeMaterialsDataSource), driver, attributes, errorText))
        return false;
    const QMutexLocker locker(&stateMutex());
    reportedMissingFile() = MissingDatabaseFile();
    // A file the record sets never hand to the driver (no regular file, a
    // path too long) is told once, here, and they fail for that reason.
    const QString refused =
        reportedMissingFile().isEmpty() ? tw::odbc::DatabaseFileRefusal(driver, databaseFile) : QString();
    if (!refused.isEmpty())
        reportedFailures() = QStringList {refused};
    const QString failure = reportedMissingFile().isEmpty() ? refused : MissingFileText(reportedMissingFile());
    if (errorText && !failure.isEmpty())
        *errorText = failure;
    return failure.isEmpty();
}

QString DatabaseFailureReason(const tw::odbc::DatabaseException& exception)
{
    if (!MissingDatabaseFile().isEmpty())
        return tw::text::decodeCp1252(WordText(kWordDoesNotExist));
    const QString message = exception.GetErrorMessage();
    const QString named = PipeMaterialsDatabaseFile() + QStringLiteral(": ");
    return message.startsWith(named) ? message.mid(named.size()) : message;
}

void RefusePipeMaterialsDataSource(const QString& why)
{
    tw::odbc::RefuseDataSource(QLatin1String(kPipeMaterialsDataSource), why);
    const QMutexLocker locker(&stateMutex());
    reportedMissingFile().clear();
    reportedFailures() = QStringList {why};
}

QString DatabaseExceptionText(const tw::odbc::DatabaseException& exception)
{
    QString reason;
    {
        const QMutexLocker locker(&stateMutex());
        if (reportedFailures().contains(exception.GetErrorMessage()))
            return QString();
        if (const QString missing = MissingDatabaseFile(); !missing.isEmpty()) {
            if (reportedMissingFile() == missing)
                return QString();
            reportedMissingFile() = missing;
            reason = MissingFileText(missing);
        } else {
            reportedFailures().append(exception.GetErrorMessage());
        }
    }
    // The message buffer of the box held 255 characters of the driver's
    // text. A driver that read the file and found no database in it says
    // so without naming it.
    if (reason.isEmpty())
        reason = WithDatabaseFile(exception.GetErrorMessage()).left(255);
    return tw::words::WordSentence(WordText(kWordException), reason);
}

bool ShowDatabaseException(const tw::odbc::DatabaseException& exception, tw::ui::MessageIcon icon, QWidget* owner)
{
    const QString text = DatabaseExceptionText(exception);
    if (text.isEmpty())
        return false;
    {
        const QMutexLocker locker(&stateMutex());
        OnceState& once = onceState();
        if (once.scopes > 0) {
            if (once.shown.contains(text))
                return false;
            once.shown.append(text);
        }
    }
    tw::ui::messageService().showMessage(ExceptionCaption(), text, tw::ui::MessageButtons::Ok, icon, owner);
    return true;
}

void TellRefusedRows(const QString& table, const QList<tw::odbc::RecordSet::RefusedRow>& rows, QWidget* owner)
{
    for (const tw::odbc::RecordSet::RefusedRow& row : rows) {
        for (const tw::odbc::RecordSet::RefusedCell& cell : row.cells) {
            const QString text = RefusedCellText(table, row, cell);
            {
                const QMutexLocker locker(&stateMutex());
                if (toldRefusedRows().contains(text))
                    continue;
                toldRefusedRows().append(text);
            }
            tw::ui::messageService().showMessage(ExceptionCaption(), text, tw::ui::MessageButtons::Ok,
                                                 tw::ui::MessageIcon::Warning, owner);
        }
    }
}

DatabaseMessagesOnce::DatabaseMessagesOnce()
{
    const QMutexLocker locker(&stateMutex());
    ++onceState().scopes;
}

DatabaseMessagesOnce::~DatabaseMessagesOnce()
{
    const QMutexLocker locker(&stateMutex());
    OnceState& once = onceState();
    if (--once.scopes == 0)
        once.shown.clear();
}

}
