#include "platform/settings/SettingsFile.h"
#include "platform/settings/UserHome.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

// Without HOME, the home folder is the one the user database gives, as the
// system's own tools find it, and the settings files lie below it, never in
// the root folder. Tried in a child of its own: HOME is the process's.
TEST(UserHome, WithoutHomeTheUserDatabaseGivesIt)
{
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_TRUE(account && account->pw_dir);
    const QByteArray expected = account->pw_dir;
    EXPECT_EQ(QFile::encodeName(tw::settings::AccountHome()), expected);
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(home ? "HOME empty" : "HOME unset");
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            if (home)
                ::setenv("HOME", home, 1);
            else
                ::unsetenv("HOME");
            ::unsetenv("XDG_CONFIG_HOME");
            // Only a name is found here, nothing is written: the standard
            // paths may name the user's own.
            QStandardPaths::setTestModeEnabled(false);
            tw::settings::TakeHomeFromAccount();
            const QByteArray found = qgetenv("HOME") + '\n'
                                   + QFile::encodeName(tw::settings::SettingsFile::UserFileName(
                                       QStringLiteral("Tarvek Technologies"), QStringLiteral("Tidewhirl"),
                                       QStringLiteral("ini")));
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
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(found, expected + '\n' + expected + "/.config/Tarvek Technologies/Tidewhirl.ini");
    }
}
