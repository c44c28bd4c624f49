// Adds a user to the logger suite's password file, or gives an existing
// user a new password, level or profile texts, and grants the user's level
// the translator's right. Installations make their first user with it.
//
//   translator-user [--folder DIR] [--level N] [--no-translator-right] NAME
//
// The password is read from standard input (without echo on a terminal),
// never from the command line, where other local users could see it.

#include "common/PasswordFile.h"
#include "common/UserLogon.h"
#include "platform/text/Cp1252.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

QByteArray readPassword()
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs("Password: ", stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QByteArray password = input.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    while (password.endsWith('\n') || password.endsWith('\r'))
        password.chop(1);
    return password;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "translator-user: %s\n", qPrintable(message));
    return 1;
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a user into the password file fenmor.pwd; the password is read from standard input."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("The logon folder that holds the password file (default: here)."),
                                    QStringLiteral("folder"), QDir::currentPath());
    const QCommandLineOption level(QStringLiteral("level"), QStringLiteral("The user's level, 0 to 255 (default 1)."),
                                   QStringLiteral("level"), QStringLiteral("1"));
    const QCommandLineOption noRight(QStringLiteral("no-translator-right"),
                                     QStringLiteral("Leave the level's translator right as it is."));
    parser.addOptions({folder, level, noRight});
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("The user name (at most 42 characters)."));
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("give exactly one user name (see --help)"));

    bool levelIsNumber = false;
    const int userLevel = parser.value(level).toInt(&levelIsNumber);
    if (!levelIsNumber || userLevel < 0 || userLevel > 255)
        return fail(QStringLiteral("the level must be a number from 0 to 255"));

    const QString logonFolder = parser.value(folder);
    if (!QDir(logonFolder).exists())
        return fail(QStringLiteral("the folder %1 does not exist").arg(logonFolder));

    // Passwords are kept as UTF-8 bytes, as the logon dialog takes them.
    QByteArray password = readPassword();
    if (password.isEmpty())
        return fail(QStringLiteral("an empty password is not allowed"));

    const QString name = parser.positionalArguments().constFirst();
    password_file::UserRecord user;
    user.userName = tw::text::encodeCp1252(name);
    if (tw::text::decodeCp1252(user.userName) != name)
        return fail(QStringLiteral("the user name holds characters that the password file cannot store"));
    user.level = quint8(userLevel);
    user.passwordField = password_file::HashPassword(password);
    password.fill('\0');
    QString error;
    if (!password_file::WriteUser(logonFolder, user, &error))
        return fail(error);
    if (!parser.isSet(noRight) &&
        !CUserLogon::WriteModuleRight(logonFolder, CUserLogon::kTranslatorModule, userLevel, 0, 1))
        return fail(QStringLiteral("the user was written, but the translator right could not be granted in %1")
                        .arg(CUserLogon::GetModuleProfileName(CUserLogon::kTranslatorModule)));
    std::fprintf(stderr, "translator-user: %s can log on in %s\n", user.userName.constData(),
                 qPrintable(QDir::toNativeSeparators(logonFolder)));
    return 0;
}
