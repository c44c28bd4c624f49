#include "platform/settings/Registry.h"
#include "platform/settings/SettingsFile.h"
#include "platform/settings/UserHome.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What `body` gives in a child process of its own, with HOME (the
// process's) set to `home` or unset; nothing when the child failed.
std::optional<QByteArray> InChild(const char* home, const std::function<QByteArray()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (home)
            ::setenv("HOME", home, 1);
        else
            ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        // The standard paths may name the user's own: only the home folder
        // the test gives is written in.
        QStandardPaths::setTestModeEnabled(false);
        tw::settings::TakeHomeFromAccount();
        const QByteArray found = body();
        const bool sent = ::write(pipeEnds[1], found.constData(), size_t(found.size())) == found.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    QByteArray found;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return found;
}

QString SettingsFileName()
{
    return tw::settings::SettingsFile::UserFileName(QStringLiteral("Tarvek Technologies"), QStringLiteral("Tidewhirl"),
                                                    QStringLiteral("ini"));
}


}

// Without HOME, the home folder is the one the user database gives, as the
// system's own tools find it, and the settings files lie below it, never in
// the root folder.
TEST(UserHome, WithoutHomeTheUserDatabaseGivesIt)
{
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_TRUE(account && account->pw_dir);
    const QByteArray expected = account->pw_dir;
    EXPECT_EQ(QFile::encodeName(tw::settings::AccountHome()), expected);
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(home ? "HOME empty" : "HOME unset");
        // Only a name is found here, nothing is written.
        const auto found = InChild(home, [] { return qgetenv("HOME") + '\n' + QFile::encodeName(SettingsFileName()); });
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, expected + '\n' + expected + "/.config/Tarvek Technologies/Tidewhirl.ini");
    }
}

// A home folder whose name is no UTF-8 text reads as another name, of a
// folder beside it: no settings file is named, the registry keeps its
// values in memory, and the toolkit's own settings (its file dialogs') go
// nowhere. Nothing is made in the home folder or beside it, and the reason
// shows the name's bytes.
TEST(UserHome, AHomeFolderThatCannotBeNamedKeepsNothingAnywhere)
{
    const tw::test::TempFolder parent;
    const QByteArray folder = QFile::encodeName(parent.path());
    const QByteArray home = folder + "/bad\xff";
    ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
    const QList<QByteArray> before = tw::test::EntryNames(folder);
    const auto found = InChild(home.constData(), [] {
        QByteArray found = QByteArray::number(tw::settings::HomeIsNamed()) + '|'
                         + QFile::encodeName(SettingsFileName()) + '|';
        const auto key = tw::settings::userRegistry().openKey(QStringLiteral("Tarvek Technologies"),
                                                              QStringLiteral("Tidewhirl"), false);
        found += QByteArray::number(key && key->setValue(QStringLiteral("Comms"), QStringLiteral("Port"),
                                                         tw::settings::RegistryValue::dword(3)));
        found += QByteArray::number(key && key->value(QStringLiteral("Comms"), QStringLiteral("Port"))
                                    == tw::settings::RegistryValue::dword(3))
               + '|';
        QSettings toolkit(QSettings::UserScope, QStringLiteral("QtProject"));
        toolkit.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("/somewhere"));
        toolkit.sync();
        return found + tw::settings::UnnamedHomeReason().toUtf8();
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "0||11|\"" + folder
                          + "/bad\\xff\" (the home folder: its name is not UTF-8 text, in which the program names "
                            "its files)");
    EXPECT_EQ(tw::test::EntryNames(folder), before);
    EXPECT_EQ(tw::test::EntryNames(home), (QList<QByteArray>{".", ".."}));
}
