#include "platform/settings/UserHome.h"

#include "platform/settings/PathBytes.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tw::settings {

namespace {

// What the system suggests for one user entry; a guess where it has none.
size_t entryBufferSize()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    return suggested > 0 ? size_t(suggested) : size_t(16384);
}

// The longest entry read: far beyond any real one, short of exhausting
// memory on a database that keeps answering ERANGE.
constexpr size_t kLargestEntry = size_t(1) << 24;

// A folder below which nothing can ever be made or read, whoever runs the
// program: a device is no folder.
const QString kNowhere = QStringLiteral("/dev/null");

bool isText(const QByteArray& bytes)
{
    return !bytes.isEmpty() && IsPathText(bytes);
}

}

QByteArray AccountHomeBytes()
{
    // Record sets are opened on worker threads too: the entry is read into
    // a buffer of the caller's, grown for as long as the entry needs more.
    passwd entry {};
    passwd* account = nullptr;
    std::vector<char> buffer(entryBufferSize());
    int result = 0;
    while ((result = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &account)) == ERANGE &&
           buffer.size() < kLargestEntry)
        buffer.resize(buffer.size() * 2);
    if (result != 0 || !account || !account->pw_dir)
        return QByteArray();
    return QByteArray(account->pw_dir);
}

QString AccountHome()
{
    const QByteArray home = AccountHomeBytes();
    return IsPathText(home) ? QFile::decodeName(home) : QString();
}

QString UnnamedAccountHomeReason()
{
    return PathNotTextReason(AccountHomeBytes(), QStringLiteral("the home folder of the user's entry"));
}

bool ConfigFolderIsNamed()
{
    return IsPathText(qgetenv("XDG_CONFIG_HOME"));
}

bool SettingsFolderIsNamed()
{
    return HomeIsNamed() && ConfigFolderIsNamed();
}

QString UnnamedSettingsFolderReason()
{
    if (const QString home = UnnamedHomeReason(); !home.isEmpty())
        return home;
    return PathNotTextReason(qgetenv("XDG_CONFIG_HOME"),
                             QStringLiteral("the configuration folder XDG_CONFIG_HOME names"));
}

bool HomeIsNamed()
{
    const QByteArray given = qgetenv("HOME");
    return given.isEmpty() || isText(given);
}

QString UnnamedHomeName()
{
    return HomeIsNamed() ? QString() : ShownPath(qgetenv("HOME"));
}

QString UnnamedConfigFolderName()
{
    return ConfigFolderIsNamed() ? QString() : ShownPath(qgetenv("XDG_CONFIG_HOME"));
}

QString UnnamedHomeReason()
{
    const QString name = UnnamedHomeName();
    if (name.isEmpty())
        return QString();
    return QStringLiteral("\"%1\" (the home folder: its name is not UTF-8 text, in which the program names its files)")
        .arg(name);
}

void TakeHomeFromAccount()
{
    // The entry's bytes, whatever they are: a name read as text and written
    // back could lead beside the folder.
    if (qEnvironmentVariableIsEmpty("HOME")) {
        const QByteArray home = AccountHomeBytes();
        if (!home.isEmpty())
            qputenv("HOME", home);
    }
    if (SettingsFolderIsNamed())
        return;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, kNowhere);
}

void TellUnnamedHome(const char* program)
{
    const QString reason = UnnamedSettingsFolderReason();
    if (reason.isEmpty())
        return;
    const QByteArray line = QByteArray(program) + ": nothing is kept in " + reason.toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
}

}
