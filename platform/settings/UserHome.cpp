#include "platform/settings/UserHome.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace tw::settings {

QString AccountHome()
{
    // Record sets are opened on worker threads too: the entry is read into
    // a buffer of the caller's.
    passwd entry {};
    passwd* account = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &account) != 0 || !account || !account->pw_dir)
        return QString();
    return QFile::decodeName(account->pw_dir);
}

void TakeHomeFromAccount()
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return;
    const QString home = AccountHome();
    if (!home.isEmpty())
        qputenv("HOME", QFile::encodeName(home));
}

}
