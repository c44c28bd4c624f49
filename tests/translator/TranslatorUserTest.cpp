// translator-user at a real terminal: the password typed there never
// reaches the shell that started it, and the terminal shows what is typed
// again however the program ends.

#include "fixtures/PseudoTerminal.h"
#include "fixtures/TempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

using tw::test::PseudoTerminal;
using tw::test::TempFolder;

namespace {

constexpr int kWaitMs = 30000;

// In the child about to run a program: the terminal's slave side on the
// `standard` descriptors. With `controlling` the child leads a session of
// its own with the terminal as its controlling one, and so gets the signals
// of the keys typed there, as at a shell.
void UseTerminalInChild(const QByteArray& slave, bool controlling, std::initializer_list<int> standard)
{
    // Ctrl-\ ends a program with a core dump, which has no place in a test.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (controlling)
        ::setsid();
    const int descriptor = ::open(slave.constData(), controlling ? O_RDWR : O_RDWR | O_NOCTTY);
    if (controlling)
        ::ioctl(descriptor, TIOCSCTTY, 0);
    for (const int number : standard)
        ::dup2(descriptor, number);
    ::close(descriptor);
}

// The built translator-user with the terminal's slave side as its standard
// input; standard error stays a pipe, so that its lines can be read even
// after the terminal has hung up. With `controlling` it is at the terminal
// as at a shell (UseTerminalInChild).
class TerminalRun
{
public:
    TerminalRun(const PseudoTerminal& terminal, const QString& folder, bool controlling)
    {
        const QByteArray slave = QFile::encodeName(terminal.slavePath());
        m_process.setChildProcessModifier(
            [slave, controlling] { UseTerminalInChild(slave, controlling, {STDIN_FILENO}); });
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

constexpr char kShellPrompt[] = "shell> ";

// An interactive shell with job control on the terminal, as a user has
// one: it leads a session of its own with the terminal as its controlling
// one. It reads no start-up files, and keeps its history in `historyFile`
// (none when empty) when told to write it (history -w).
class InteractiveShell
{
public:
    InteractiveShell(const PseudoTerminal& terminal, const QString& home, const QString& historyFile = QString())
    {
        const QByteArray slave = QFile::encodeName(terminal.slavePath());
        m_process.setChildProcessModifier(
            [slave] { UseTerminalInChild(slave, true, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PS1"), QString::fromLatin1(kShellPrompt));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("HISTFILE"), historyFile);
        environment.remove(QStringLiteral("PROMPT_COMMAND"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(home);
        m_process.start(QStringLiteral("bash"), {"--norc", "--noprofile", "--noediting", "-i"});
    }

    ~InteractiveShell()
    {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    // Reads what the terminal shows until `text` stands in it after what
    // the last wait found.
    bool waitFor(const PseudoTerminal& terminal, const QByteArray& text)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (m_screen.indexOf(text, m_seen) < 0 && !deadline.hasExpired())
            m_screen += terminal.read(int(deadline.remainingTime()));
        const qsizetype found = m_screen.indexOf(text, m_seen);
        if (found < 0)
            return false;
        m_seen = found + text.size();
        return true;
    }

    std::string screen() const { return m_screen.toStdString(); }

private:
    QProcess m_process;
    QByteArray m_screen;
    qsizetype m_seen = 0;
};

// The stopped translator-user brought to the front asks anew; the password
// typed then is taken and never shown.
void BringForwardAndLogOn(InteractiveShell& shell, const PseudoTerminal& terminal)
{
    terminal.write("fg\n");
    ASSERT_TRUE(shell.waitFor(terminal, "Password: ")) << shell.screen();
    terminal.write("hidden-word\n");
    ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
    EXPECT_NE(shell.screen().find("anna can log on"), std::string::npos) << shell.screen();
    EXPECT_EQ(shell.screen().find("hidden-word"), std::string::npos) << shell.screen();
}

bool folderIsEmpty(const TempFolder& folder)
{
    return QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A word the shell reads back as `word` whatever it holds: single quotes,
// each quote within closed, escaped and opened again.
QByteArray shellWord(QByteArray word)
{
    return "'" + word.replace("'", "'\\''") + "'";
}

// The command line that runs the built translator-user for anna, its files
// in `folder`.
QByteArray translatorUserCommand(const TempFolder& folder)
{
    return shellWord(TW_PROGRAM_DIR "/translator-user") + " --folder " + shellWord(QFile::encodeName(folder.path()))
           + " anna\n";
}

struct ProcessState
{
    bool stopped = false;
    long long switches = 0; // times it has left the processor
};

// What the system tells of a process: whether it is stopped, and how often
// it left the processor (it does so when it stops).
std::optional<ProcessState> processState(pid_t process)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ProcessState state;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("State:"))
            state.stopped = line.contains("(stopped)");
        else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            state.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return state;
}

// The terminal's settings as the programs on its slave side see them.
termios slaveSettings(const PseudoTerminal& terminal)
{
    termios settings{};
    const int descriptor =
        ::open(QFile::encodeName(terminal.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_EQ(::tcgetattr(descriptor, &settings), 0);
    ::close(descriptor);
    return settings;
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
// terminal shows what is typed again and nothing is written: every signal
// that can be caught and ends a program by default.
TEST(TranslatorUserAtATerminal, ASignalAtThePromptGivesTheTerminalBackAsItWas)
{
    struct Ending
    {
        std::string what;
        QByteArray typed; // sent as a signal when empty
        int signal;
    };
    std::vector<Ending> cases = {{"Ctrl-C typed", "sec\x03", SIGINT}, {"Ctrl-\\ typed", "sec\x1c", SIGQUIT}};
    for (const int signal : {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,   SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                             SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMAX})
        cases.push_back({std::string(strsignal(signal)) + " sent", {}, signal});
    for (const Ending& row : cases) {
        SCOPED_TRACE(row.what);
        PseudoTerminal terminal;
        const ShellSide shell(terminal);
        const TempFolder folder;
        TerminalRun run(terminal, folder.path(), true);
        ASSERT_TRUE(run.waitForPrompt()) << run.errors();
        ASSERT_TRUE(shell.waitForSilence());

        if (row.typed.isEmpty())
            ::kill(pid_t(run.processId()), row.signal);
        else
            terminal.write(row.typed);
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_TRUE(run.endedBySignal()) << run.errors();
        EXPECT_EQ(run.exitCode(), row.signal) << "ended by another signal";
        EXPECT_TRUE(shell.echoes()) << "the terminal was left without echo";
        EXPECT_TRUE(folderIsEmpty(folder));
    }
}

// Ctrl-Z at the prompt of a job-control shell, then fg: the shell shows
// what is typed while it has the terminal, and the program, going on,
// turns echo off again and asks anew. The password typed then never
// appears, and the shell shows what is typed again once the program ended.
TEST(TranslatorUserAtATerminal, ThePasswordStaysHiddenAfterCtrlZAndFg)
{
    PseudoTerminal terminal;
    const TempFolder folder;
    InteractiveShell shell(terminal, folder.path());
    ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();

    terminal.write(translatorUserCommand(folder));
    ASSERT_TRUE(shell.waitFor(terminal, "Password: ")) << shell.screen();
    terminal.write("\x1a");
    ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
    terminal.write("echo shown\n");
    ASSERT_TRUE(shell.waitFor(terminal, "echo shown")) << "the shell has no echo: " << shell.screen();

    BringForwardAndLogOn(shell, terminal);

    terminal.write("echo again\n");
    EXPECT_TRUE(shell.waitFor(terminal, "echo again")) << "the shell was left without echo: " << shell.screen();
}

// Part of a password typed, then a signal sent that ends the program: what
// was typed and not read is discarded before the shell gets the terminal
// back, so the shell neither runs it with its next line nor keeps it in its
// history.
TEST(TranslatorUserAtATerminal, APasswordHalfTypedWhenASignalEndsTheProgramNeverReachesTheShell)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        PseudoTerminal terminal;
        const TempFolder folder;
        const TempFolder home;
        const QString history = home.filePath(QStringLiteral("history"));
        InteractiveShell shell(terminal, home.path(), history);
        ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
        terminal.write(translatorUserCommand(folder));
        ASSERT_TRUE(shell.waitFor(terminal, "Password: ")) << shell.screen();

        // Written to the terminal before the signal is sent: the program's
        // flush finds it in the terminal's input, read or not.
        terminal.write("half-typed");
        const pid_t program = ::tcgetpgrp(terminal.masterDescriptor());
        ASSERT_GT(program, 0);
        ::kill(program, signal);
        ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
        terminal.write("echo next-$((6 * 7))\n");
        ASSERT_TRUE(shell.waitFor(terminal, "next-42")) << "the line was not run alone: " << shell.screen();
        ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
        terminal.write("history -w\n");
        ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();

        EXPECT_EQ(shell.screen().find("half"), std::string::npos) << shell.screen();
        QFile file(history);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        EXPECT_TRUE(kept.contains("echo next-")) << kept.toStdString();
        EXPECT_FALSE(kept.contains("half")) << kept.toStdString();
        EXPECT_TRUE(folderIsEmpty(folder));
    }
}

// Stopped at the prompt, the terminal changed in the shell meanwhile, then
// continued in the background: the program's read there stops it again,
// and the shell's change stays. Brought to the front, it asks anew, and
// once it ended the change is still there.
TEST(TranslatorUserAtATerminal, ContinuedInTheBackgroundTheProgramLeavesTheShellsTerminalSettingsAlone)
{
    PseudoTerminal terminal;
    const TempFolder folder;
    const TempFolder home;
    InteractiveShell shell(terminal, home.path());
    ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
    ASSERT_TRUE(slaveSettings(terminal).c_iflag & IXON);
    terminal.write(translatorUserCommand(folder));
    ASSERT_TRUE(shell.waitFor(terminal, "Password: ")) << shell.screen();

    const pid_t program = ::tcgetpgrp(terminal.masterDescriptor());
    ASSERT_GT(program, 0);
    ::kill(program, SIGSTOP);
    ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
    terminal.write("stty -ixon\n");
    ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
    const std::optional<ProcessState> stopped = processState(program);
    ASSERT_TRUE(stopped && stopped->stopped);
    terminal.write("kill -CONT %1\n");
    ASSERT_TRUE(shell.waitFor(terminal, kShellPrompt)) << shell.screen();
    // It has run, read in the background and stopped again once it is
    // stopped with more switches than it had.
    bool stoppedAgain = false;
    for (const QDeadlineTimer deadline(kWaitMs); !stoppedAgain && !deadline.hasExpired(); ::usleep(1000)) {
        const std::optional<ProcessState> now = processState(program);
        ASSERT_TRUE(now);
        stoppedAgain = now->stopped && now->switches > stopped->switches;
    }
    ASSERT_TRUE(stoppedAgain) << shell.screen();
    EXPECT_FALSE(slaveSettings(terminal).c_iflag & IXON) << "the program wrote its settings over the shell's";

    BringForwardAndLogOn(shell, terminal);
    EXPECT_FALSE(slaveSettings(terminal).c_iflag & IXON);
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
