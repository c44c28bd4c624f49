#include "platform/odbc/DataSourceInstaller.h"

#include <odbcinst.h>

#include <QByteArray>

namespace tw::odbc {

namespace {

QString installerError()
{
    DWORD errorCode = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    if (SQLInstallerError(1, &errorCode, message, sizeof message, &length) == SQL_NO_DATA)
        return QStringLiteral("unknown ODBC installer error");
    return QString::fromLocal8Bit(message);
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

}

bool RegisterUserDataSource(const QString& name, const QString& driver,
                            const QList<QPair<QString, QString>>& attributes, QString* errorText)
{
    const UserConfigMode mode;
    const QByteArray dataSource = name.toLocal8Bit();
    // Writing the data source replaces an older entry of the same name whole,
    // so no attribute of a previous database is left behind.
    bool ok = SQLWriteDSNToIni(dataSource.constData(), driver.toLocal8Bit().constData());
    for (const auto& attribute : attributes) {
        if (!ok)
            break;
        ok = SQLWritePrivateProfileString(dataSource.constData(), attribute.first.toLocal8Bit().constData(),
                                          attribute.second.toLocal8Bit().constData(), "odbc.ini");
    }
    if (!ok && errorText)
        *errorText = installerError();
    return ok;
}

QString UserDataSourceAttribute(const QString& name, const QString& attribute)
{
    const UserConfigMode mode;
    char value[4096] = {};
    const int length = SQLGetPrivateProfileString(name.toLocal8Bit().constData(), attribute.toLocal8Bit().constData(),
                                                  "", value, sizeof value, "odbc.ini");
    return length > 0 ? QString::fromLocal8Bit(value, length) : QString();
}

bool IsDriverInstalled(const QString& driver)
{
    char value[512] = {};
    const int length = SQLGetPrivateProfileString(driver.toLocal8Bit().constData(), "Driver", "", value,
                                                  sizeof value, "odbcinst.ini");
    return length > 0;
}

QString QuoteConnectionValue(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

}
