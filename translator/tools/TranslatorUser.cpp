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
#include "platform/text/SafeSave.h"
#include "translator/tools/EchoOffPrompt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// The password field takes at most kPasswordLimit UTF-16 code units, each at
// most three bytes of UTF-8: a line much longer than that is refused without
// reading on, so that an endless input (such as /dev/zero) cannot hold the
// program.
constexpr qsizetype kLineLimit = 4 * CUserLogon::kPasswordLimit;

// The password line as read, or why it was not taken.
struct PasswordLine
{
    QByteArray bytes;
    QString problem; // empty when the line was read whole
};

PasswordLine refusedLine(PasswordLine& line, const QString& problem)
{
    line.bytes.fill('\0');
    return {QByteArray(), problem};
}

// Reads and drops what is left of a typed line, its line end too, so that
// the shell after us is not given the rest of a password as a command. Only
// that line goes: what was typed after it is left for the shell.
void discardRestOfLine()
{
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == '\n')
            return;
    }
}

// The first line of standard input without its line end; every byte counts,
// a NUL too. At a terminal a line is whole only with its line end: an input
// that ends before it (a hang-up, or Ctrl-D typed within the line) has not
// given the password. From a pipe or a file the end of input also ends the
// last line. A read error is never taken for the end of the password.
PasswordLine readLine(bool terminal)
{
    PasswordLine line;
    line.bytes.reserve(kLineLimit); // no copies of a part of it left behind by growing
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refusedLine(line, QStringLiteral("the password could not be read (%1); nothing was written")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (got == 0 && terminal)
            return refusedLine(line, QStringLiteral("the input ended before the password line did; nothing was "
                                                    "written"));
        if (got == 0 || byte == '\n')
            break;
        if (line.bytes.size() == kLineLimit) {
            if (terminal)
                discardRestOfLine();
            return refusedLine(line, QStringLiteral("the password is longer than the logon's password field takes "
                                                    "(at most %1 characters); nothing was written")
                                         .arg(CUserLogon::kPasswordLimit));
        }
        line.bytes.append(byte);
    }
    if (line.bytes.endsWith('\r'))
        line.bytes.chop(1);
    return line;
}

PasswordLine readPassword()
{
    const CEchoOffPrompt prompt("Password: ");
    if (!prompt.AtTerminal())
        return readLine(false);
    PasswordLine password = readLine(true);
    std::fputs("\n", stderr);
    return password;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "translator-user: %s\n", qPrintable(message));
    return 1;
}

// The first control character of a text (a NUL, a tab, an escape ...) as
// its code, such as "U+0000"; empty when there is none. No logon field can
// be given one: a line edit takes no control character from the keyboard.
QString controlCharacterIn(const QString& text)
{
    for (const QChar character : text) {
        if (character.category() == QChar::Other_Control)
            return QStringLiteral("U+%1").arg(character.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    }
    return {};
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
    if (const QString control = controlCharacterIn(name); !control.isEmpty())
        return QStringLiteral("the user name holds the control character %1, which the logon's name field "
                              "cannot take; nothing was written")
            .arg(control);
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
    const bool hasPairs = length != typed.toUcs4().size();
    if (typed.toUtf8() != password)
        return QStringLiteral("the password is not UTF-8 text, which the logon's password field cannot take; "
                              "nothing was written");
    if (const QString control = controlCharacterIn(typed); !control.isEmpty())
        return QStringLiteral("the password holds the control character %1, which the logon's password field "
                              "cannot take; nothing was written")
            .arg(control);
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

    PasswordLine typed = readPassword();
    if (!typed.problem.isEmpty())
        return fail(typed.problem);
    QByteArray& password = typed.bytes;
    if (const QString problem = passwordProblem(password); !problem.isEmpty()) {
        password.fill('\0');
        return fail(problem);
    }

    // The rights file is looked at first: a user written without the right
    // the command grants would be half a job.
    QString rightsProblem;
    if (!parser.isSet(noRight) &&
        !CUserLogon::CanWriteModuleRight(logonFolder, CUserLogon::kTranslatorModule, &rightsProblem)) {
        password.fill('\0');
        return fail(rightsProblem + QStringLiteral("; nothing was written"));
    }

    // Only now: at the prompt every signal that ends a program by default
    // still ends this one, once the terminal is given back.
    tw::text::letWritesPastTheSizeLimitFail();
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
