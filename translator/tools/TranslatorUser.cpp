// Adds a user to the logger suite's password file, or gives an existing
// user a new password, level or profile texts, and grants the user's level
// the translator's right. Installations make their first user with it.
//
//   translator-user [--folder DIR] [--level N] [--no-translator-right] NAME
//
// The password is read from standard input (without echo on a terminal),
// never from the command line, where other local users could see it.
// A name or password that the logon form could not take is refused before
// anything is written: such a user could never log on.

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

// The logon form takes a name of at most kUserNameLimit characters and
// stores it in Windows-1252; a name it cannot take would make a user nobody
// can log on as.
QString userNameProblem(const QString& name)
{
    if (name.isEmpty() || name.size() > CUserLogon::kUserNameLimit)
        return QStringLiteral("the user name has %1 characters, but the logon's name field takes 1 to %2; "
                              "nothing was written")
            .arg(name.size())
            .arg(CUserLogon::kUserNameLimit);
    if (tw::text::decodeCp1252(tw::text::encodeCp1252(name)) != name)
        return QStringLiteral("the user name holds characters that the password file cannot store; "
                              "nothing was written");
    return {};
}

// The logon checks the UTF-8 of the text in its password field, which holds
// at most kPasswordLimit UTF-16 code units: bytes that are no such text
// could never be given there.
QString passwordProblem(const QByteArray& password)
{
    if (password.isEmpty())
        return QStringLiteral("an empty password is not allowed");
    const QString typed = QString::fromUtf8(password);
    const qsizetype length = typed.size();
    const bool isText = typed.toUtf8() == password && !password.contains('\0');
    const bool hasPairs = length != typed.toUcs4().size();
    if (!isText)
        return QStringLiteral("the password is not UTF-8 text, which the logon's password field cannot take; "
                              "nothing was written");
    if (length > CUserLogon::kPasswordLimit)
        return QStringLiteral("the password has %1 characters, but the logon's password field takes at most %2%3; "
                              "nothing was written")
            .arg(length)
            .arg(CUserLogon::kPasswordLimit)
            .arg(hasPairs ? QStringLiteral(" (a character outside the basic plane, such as an emoji, counts as two)")
                          : QString());
    return {};
}

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a user into the password file fenmor.pwd; the password (at most %1 characters) is read from "
        "standard input.").arg(CUserLogon::kPasswordLimit));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("The logon folder that holds the password file (default: here)."),
                                    QStringLiteral("folder"), QDir::currentPath());
    const QCommandLineOption level(QStringLiteral("level"), QStringLiteral("The user's level, 0 to 255 (default 1)."),
                                   QStringLiteral("level"), QStringLiteral("1"));
    const QCommandLineOption noRight(QStringLiteral("no-translator-right"),
                                     QStringLiteral("Leave the level's translator right as it is."));
    parser.addOptions({folder, level, noRight});
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("The user name (at most %1 characters).")
                                                           .arg(CUserLogon::kUserNameLimit));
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

    const QString name = parser.positionalArguments().constFirst();
    if (const QString problem = userNameProblem(name); !problem.isEmpty())
        return fail(problem);

    QByteArray password = readPassword();
    if (const QString problem = passwordProblem(password); !problem.isEmpty()) {
        password.fill('\0');
        return fail(problem);
    }

    password_file::UserRecord user;
    user.userName = tw::text::encodeCp1252(name);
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
    std::fprintf(stderr, "translator-user: %s can log on in %s\n", qPrintable(name),
                 qPrintable(QDir::toNativeSeparators(logonFolder)));
    return 0;
}
