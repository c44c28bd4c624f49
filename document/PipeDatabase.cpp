#include "document/PipeDatabase.h"

#include "platform/odbc/DataSourceInstaller.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/text/Cp1252.h"

#include <QMutex>
#include <QMutexLocker>

namespace tw::document {

namespace {

// Record sets may be opened on correlation worker threads too.
QMutex& loginMutex()
{
    static QMutex mutex;
    return mutex;
}

PipeDatabaseLogin& storedLogin()
{
    static PipeDatabaseLogin login;
    return login;
}

}

void SetPipeDatabaseLogin(const PipeDatabaseLogin& login)
{
    const QMutexLocker locker(&loginMutex());
    storedLogin() = login;
}

PipeDatabaseLogin GetPipeDatabaseLogin()
{
    const QMutexLocker locker(&loginMutex());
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

bool RegisterPipeMaterialsDataSource(const QString& databaseFile, QString* errorText)
{
    // Access databases of older installations are read through MDBTools.
    const bool access = databaseFile.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
                        databaseFile.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive);
    const QString driver = QLatin1String(access ? tw::odbc::kMdbToolsDriver : tw::odbc::kSqliteDriver);
    if (!tw::odbc::IsDriverInstalled(driver)) {
        if (errorText)
            *errorText = QStringLiteral("the ODBC driver \"%1\" is not installed").arg(driver);
        return false;
    }
    const QString fileKeyword = QLatin1String(access ? "DBQ" : "Database");
    return tw::odbc::RegisterUserDataSource(QLatin1String(kPipeMaterialsDataSource), driver,
                                            {{fileKeyword, databaseFile}}, errorText);
}

QString DatabaseExceptionText(const tw::odbc::DatabaseException& exception)
{
    // The message buffer of the box held 255 characters of the driver's text.
    return QStringLiteral("An exception occured whilst opening data sources: %1")
        .arg(exception.GetErrorMessage().left(255));
}

void ShowDatabaseException(const tw::odbc::DatabaseException& exception, tw::ui::MessageIcon icon, QWidget* owner)
{
    tw::ui::messageService().showMessage(QLatin1String(kDatabaseExceptionCaption), DatabaseExceptionText(exception),
                                         tw::ui::MessageButtons::Ok, icon, owner);
}

}
