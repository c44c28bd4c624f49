// translator-user at a real terminal: the password typed there never
// reaches the shell that started it, and the terminal shows what is typed
// again however the program ends.

#include "fixtures/PseudoTerminal.h"
#include "fixtures/TempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

using tw::test::PseudoTerminal;
using tw::test::TempFolder;

namespace {

constexpr int kWaitMs = 30000;

// The built translator-user with the terminal's slave side as its standard
// input; standard error stays a pipe, so that its lines can be read even
// after the terminal has hung up. With `controlling` it leads a session of
// its own with the terminal as its controlling one, and so gets the signals
// of the keys typed there, as at a shell.
class TerminalRun
{
public:
    TerminalRun(const PseudoTerminal& terminal, const QString& folder, bool controlling)
    {
        const QByteArray slave = QFile::encodeName(terminal.slavePath());
        m_process.setChildProcessModifier([slave, controlling] {
            // Ctrl-\ ends it with a core dump, which has no place in a test.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (controlling)
                ::setsid();
            const int descriptor = ::open(slave.constData(), controlling ? O_RDWR : O_RDWR | O_NOCTTY);
            if (controlling)
                ::ioctl(descriptor, TIOCSCTTY, 0);
            ::dup2(descriptor, STDIN_FILENO);
            ::close(descriptor);
        });
        m_process.setWorkingDirectory(folder);
        m_process.setReadChannel(QProcess::StandardError);
        m_process.start(QStringLiteral(TW_PROGRAM_DIR "/translator-user"), {"--folder", folder, "anna"});
    }

    ~TerminalRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    bool waitForPrompt()
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!m_errors.contains("Password: ") && !deadline.hasExpired()) {
            const bool more = m_process.waitForReadyRead(int(deadline.remainingTime()));
            m_errors += m_process.readAllStandardError();
            if (!more && m_process.state() == QProcess::NotRunning)
                break;
        }
        return m_errors.contains("Password: ");
    }

    // True when the program ended, by itself or by a signal.
    bool waitForEnd()
    {
        const bool ended = m_process.waitForFinished(kWaitMs);
        m_errors += m_process.readAllStandardError();
        return ended;
    }

    bool endedBySignal() const { return m_process.exitStatus() == QProcess::CrashExit; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 processId() const { return m_process.processId(); }
    std::string errors() const { return m_errors.toStdString(); }

private:
    QProcess m_process;
    QByteArray m_errors;
};

// The slave side as a shell after the program would read it: held open for
// the whole test, since the terminal's input goes once nobody holds it.
class ShellSide
{
public:
    explicit ShellSide(const PseudoTerminal& terminal)
        : m_descriptor(::open(QFile::encodeName(terminal.slavePath()).constData(),
                              O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~ShellSide() { ::close(m_descriptor); }

    bool echoes() const
    {
        termios settings{};
        return ::tcgetattr(m_descriptor, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

    bool waitForSilence() const
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (echoes() && !deadline.hasExpired())
            ::usleep(1000);
        return !echoes();
    }

    // Every whole line waiting in the terminal's input.
    QByteArray waitingInput() const
    {
        QByteArray input;
        char buffer[4096];
        for (ssize_t got; (got = ::read(m_descriptor, buffer, sizeof buffer)) > 0;)
            input.append(buffer, got);
        return input;
    }

private:
    int m_descriptor;
};

bool folderIsEmpty(const TempFolder& folder)
{
    return QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}

// A line longer than any password is refused; its rest is read to its line
// end and dropped, so the shell does not run it as a command, while the line
// typed after it is left for the shell.
TEST(TranslatorUserAtATerminal, TheRestOfAnOverLongLineIsNotLeftForTheShell)
{
    PseudoTerminal terminal;
    const ShellSide shell(terminal);
    const TempFolder folder;
    TerminalRun run(terminal, folder.path(), true);
    ASSERT_TRUE(run.waitForPrompt()) << run.errors();
    ASSERT_TRUE(shell.waitForSilence()) << "the password would be shown";

    terminal.write(QByteArray(230, 'p') + " and more\n" + "echo typed ahead\n");
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_FALSE(run.endedBySignal());
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_NE(run.errors().find("longer than the logon's password field takes"), std::string::npos) << run.errors();
    EXPECT_EQ(shell.waitingInput(), "echo typed ahead\n");
    EXPECT_TRUE(shell.echoes());
    EXPECT_TRUE(folderIsEmpty(folder));
}

// However a signal ends the program at the prompt, typed or sent, the
// terminal shows what is typed again and nothing is written.
TEST(TranslatorUserAtATerminal, ASignalAtThePromptGivesTheTerminalBackAsItWas)
{
    const struct
    {
        const char* what;
        std::function<void(const PseudoTerminal&, qint64 processId)> end;
    } cases[] = {
        {"Ctrl-C typed", [](const PseudoTerminal& terminal, qint64) { terminal.write("sec\x03"); }},
        {"Ctrl-\\ typed", [](const PseudoTerminal& terminal, qint64) { terminal.write("sec\x1c"); }},
        {"SIGTERM sent", [](const PseudoTerminal&, qint64 processId) { ::kill(pid_t(processId), SIGTERM); }},
        {"SIGHUP sent", [](const PseudoTerminal&, qint64 processId) { ::kill(pid_t(processId), SIGHUP); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        PseudoTerminal terminal;
        const ShellSide shell(terminal);
        const TempFolder folder;
        TerminalRun run(terminal, folder.path(), true);
        ASSERT_TRUE(run.waitForPrompt()) << run.errors();
        ASSERT_TRUE(shell.waitForSilence());

        row.end(terminal, run.processId());
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_TRUE(run.endedBySignal()) << run.errors();
        EXPECT_TRUE(shell.echoes()) << "the terminal was left without echo";
        EXPECT_TRUE(folderIsEmpty(folder));
    }
}

// A password line is whole at a terminal only with its line end: when the
// input ends within the line (Ctrl-D typed twice) or cannot be read on (the
// terminal's other side gone), the part typed is no password and nothing is
// written.
TEST(TranslatorUserAtATerminal, AnInputThatEndsWithinThePasswordLineWritesNothing)
{
    const struct
    {
        const char* what;
        std::function<void(std::unique_ptr<PseudoTerminal>&)> cut;
        const char* refusal;
    } cases[] = {
        {"Ctrl-D twice within the line",
         [](std::unique_ptr<PseudoTerminal>& terminal) { terminal->write("secret\x04\x04"); },
         "the input ended before the password line did"},
        {"Ctrl-D at the empty prompt", [](std::unique_ptr<PseudoTerminal>& terminal) { terminal->write("\x04"); },
         "the input ended before the password line did"},
        {"the other side closed within the line",
         [](std::unique_ptr<PseudoTerminal>& terminal) {
             terminal->write("secret");
             terminal.reset();
         },
         // The reads then end or fail, which of the two depends on timing.
         "nothing was written"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        auto terminal = std::make_unique<PseudoTerminal>();
        const ShellSide shell(*terminal);
        const TempFolder folder;
        // Not its controlling terminal: a hang-up reaches the program only
        // through its reads.
        TerminalRun run(*terminal, folder.path(), false);
        ASSERT_TRUE(run.waitForPrompt()) << run.errors();

        row.cut(terminal);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_FALSE(run.endedBySignal());
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_NE(run.errors().find(row.refusal), std::string::npos) << run.errors();
        EXPECT_EQ(run.errors().find("can log on"), std::string::npos) << run.errors();
        EXPECT_TRUE(folderIsEmpty(folder));
    }
}
