#include "platform/odbc/DataSourceInstaller.h"

#include "platform/settings/FileLock.h"
#include "platform/settings/SettingsFile.h"
#include "platform/text/SafeSave.h"

#include <odbcinst.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace tw::odbc {

namespace {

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

QString environmentPath(const char* name)
{
    return QFile::decodeName(qgetenv(name));
}

// The library finds the user's data-source file in the home folder the
// system's user list gives, its driver file in HOME. Record sets are opened
// on worker threads too: the list is read into a buffer of the caller's.
QString accountHome()
{
    passwd entry{};
    passwd* account = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &account) != 0 || !account || !account->pw_dir)
        return QDir::homePath();
    return QFile::decodeName(account->pw_dir);
}

QString fileReason(const QString& file, const QString& why)
{
    return QStringLiteral("%1: %2").arg(file, why);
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

// `text` with the data source's section put in place of the old one, or
// after everything else; the rest of the file as it was.
QByteArray withDataSource(const QByteArray& text, const QByteArray& section, const QByteArray& name)
{
    QList<QByteArray> lines = text.split('\n');
    // The last line end, or an empty text, makes no line of its own.
    if (lines.last().isEmpty())
        lines.removeLast();
    QByteArray out;
    bool inOurs = false;
    bool written = false;
    const auto separate = [&out] {
        if (!out.isEmpty() && !out.endsWith("\n\n"))
            out += out.endsWith('\n') ? "\n" : "\n\n";
    };
    for (const QByteArray& line : std::as_const(lines)) {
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
            out += line + '\n';
    }
    if (!written) {
        separate();
        out += section;
    }
    return out;
}

// The library keeps what it read of its files for twenty seconds, and
// forgets it only once it has written a file itself. A write to the null
// device makes it forget without touching any file, so that this process
// reads the data source as it was just written.
void forgetWhatTheLibraryRead()
{
    SQLWritePrivateProfileString("Tidewhirl", "Data Source", "", "/dev/null");
}

}

QString UserDataSourceFile()
{
    const QString named = environmentPath("ODBCINI");
    return named.isEmpty() ? accountHome() + QStringLiteral("/.odbc.ini") : named;
}

QStringList ConfigurationFiles()
{
    QString system = environmentPath("ODBCSYSINI");
    if (system.isEmpty())
        system = QStringLiteral("/etc");
    QString drivers = environmentPath("ODBCINSTINI");
    if (drivers.isEmpty())
        drivers = QStringLiteral("odbcinst.ini");
    return {UserDataSourceFile(), QDir(system).filePath(QStringLiteral("odbc.ini")), QDir(system).filePath(drivers),
            QDir::homePath() + QStringLiteral("/.odbcinst.ini")};
}

QString UnreadableConfigurationFile()
{
    // Read as the suite reads its own settings files.
    for (const QString& file : ConfigurationFiles()) {
        QString why;
        if (!tw::settings::SettingsFile::ReadText(file, &why))
            return fileReason(file, why);
    }
    return QString();
}

bool RegisterUserDataSource(const QString& name, const QString& driver,
                            const QList<QPair<QString, QString>>& attributes, QString* errorText)
{
    const QString file = UserDataSourceFile();
    const QByteArray dataSource = name.toLocal8Bit();
    QByteArray section = '[' + dataSource + "]\nDriver=" + driver.toLocal8Bit() + '\n';
    for (const auto& attribute : attributes)
        section += attribute.first.toLocal8Bit() + '=' + attribute.second.toLocal8Bit() + '\n';
    const tw::settings::FileLock lock(file);
    if (!lock.IsLocked())
        return failWith(errorText, file, lock.ErrorString());
    QString why;
    const std::optional<QByteArray> text = tw::settings::SettingsFile::ReadText(file, &why);
    if (!text)
        return failWith(errorText, file, why);
    const QByteArray updated = withDataSource(*text, section, dataSource);
    if (updated == *text)
        return true;
    if (!tw::text::saveFileAtomically(file, updated, &why))
        return failWith(errorText, file, why);
    forgetWhatTheLibraryRead();
    return true;
}

QString UserDataSourceAttribute(const QString& name, const QString& attribute)
{
    if (!UnreadableConfigurationFile().isEmpty())
        return QString();
    const UserConfigMode mode;
    char value[4096] = {};
    const int length = SQLGetPrivateProfileString(name.toLocal8Bit().constData(), attribute.toLocal8Bit().constData(),
                                                  "", value, sizeof value, "odbc.ini");
    return length > 0 ? QString::fromLocal8Bit(value, length) : QString();
}

bool IsDriverInstalled(const QString& driver)
{
    if (!UnreadableConfigurationFile().isEmpty())
        return false;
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
