#include "platform/settings/UserHome.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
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

}

QString AccountHome()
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
        return QString();
    return QFile::decodeName(account->pw_dir);
}

void TakeHomeFromAccount()
{
    if (qEnvironmentVariableIsEmpty("HOME")) {
        const QString home = AccountHome();
        if (!home.isEmpty())
            qputenv("HOME", QFile::encodeName(home));
    }
    // The suite names its files as text: a home folder whose name is none
    // would be written as another name than the one read. The text the name
    // reads as becomes the home folder, beside the other, made when missing,
    // so that every file kept in the home folder goes to one folder and
    // every path names the folder its file is in.
    const QByteArray given = qgetenv("HOME");
    const QByteArray asText = QFile::encodeName(QFile::decodeName(given));
    if (given.isEmpty() || asText == given)
        return;
    ::mkdir(asText.constData(), 0700);
    qputenv("HOME", asText);
}

}
