#include "translator/tools/EchoOffPrompt.h"

#include <cerrno>
#include <cstring>

#include <termios.h>
#include <unistd.h>

namespace {

// What the handlers share with the prompt; a handler touches it through
// async-signal-safe calls only. g_before: the terminal's settings from
// before echo went off.
termios g_before{};
const char* g_prompt = nullptr;
std::size_t g_promptLength = 0;
// Echo is off by our hand, and the terminal still to be given back.
volatile sig_atomic_t g_silenced = 0;
// The password is still being read: a continued program silences again.
volatile sig_atomic_t g_reading = 0;

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Every signal that a handler can take and whose default action ends the
// program.
std::vector<int> EndingSignals()
{
    std::vector<int> signals = {SIGHUP, SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,
                                SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
                                SIGVTALRM, SIGPROF, SIGIO, SIGSYS};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        signals.push_back(number);
    return signals;
}

bool InForeground()
{
    const pid_t group = tcgetpgrp(STDIN_FILENO);
    return group != -1 && group == getpgrp();
}

// Only a program at the front owns the terminal's settings: one continued
// in the background (after a stop, while the shell had the terminal and its
// user may have changed it) leaves them alone, and gives them back once it
// is at the front again.
void GiveTerminalBack()
{
    if (!g_silenced || !InForeground())
        return;
    g_silenced = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_before);
}

// Turns echo off, keeping the terminal's settings to give back; false when
// they cannot be read.
bool Silence()
{
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) != 0)
        return false;
    g_before = now;
    now.c_lflag &= ~tcflag_t(ECHO);
    g_silenced = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &now);
    return true;
}

void WritePrompt()
{
    // Nothing is to be done about a prompt that cannot be written: the
    // password is read all the same.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, g_prompt, g_promptLength);
}

// Turns echo off again when the terminal was given back (by us, or by a
// shell that took it while the program was stopped) and the program reads
// at the front; `prompt` asks anew below what the shell wrote meanwhile.
void SilenceAgain(bool prompt)
{
    termios now{};
    if (!g_reading || !InForeground() || tcgetattr(STDIN_FILENO, &now) != 0 || (now.c_lflag & ECHO) == 0)
        return;
    if (Silence() && prompt)
        WritePrompt();
}

extern "C" void EndAfterGivingBack(int signalNumber)
{
    // The part of a password typed and not yet read would be the shell's
    // next input: shown on its line, run as a command, kept in its history.
    if (g_reading && InForeground())
        tcflush(STDIN_FILENO, TCIFLUSH);
    GiveTerminalBack();
    // SA_RESETHAND has put the default action back: once this handler
    // returns, the signal ends the program as it would have without us.
    raise(signalNumber);
}

extern "C" void StopAfterGivingBack(int signalNumber)
{
    const int savedErrno = errno;
    GiveTerminalBack();
    struct sigaction stop{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours{};
    sigaction(signalNumber, &stop, &ours);
    raise(signalNumber);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    // The program stops here. SIGCONT stays blocked until this handler
    // returns, so its handler silences the terminal after this one is back.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigaction(signalNumber, &ours, nullptr);
    // A program whose process group no shell looks after is not stopped:
    // nothing was shown meanwhile, and echo goes off again at once.
    sigset_t pending{};
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) != 1)
        SilenceAgain(false);
    errno = savedErrno;
}

// Continued in the background the program is not reading: the read stops
// it again until it is brought to the front.
extern "C" void SilenceOnContinuing(int)
{
    const int savedErrno = errno;
    SilenceAgain(true);
    errno = savedErrno;
}

// Blocks the signals that would stop the program or read the shared
// settings half-changed; the terminal-access stops stay open so that a
// program started in the background waits to be brought forward.
class BlockedSignals
{
public:
    BlockedSignals()
    {
        sigset_t blocked{};
        sigemptyset(&blocked);
        for (const int number : EndingSignals())
            sigaddset(&blocked, number);
        sigaddset(&blocked, SIGTSTP);
        sigaddset(&blocked, SIGCONT);
        sigprocmask(SIG_BLOCK, &blocked, &m_before);
    }
    ~BlockedSignals() { sigprocmask(SIG_SETMASK, &m_before, nullptr); }

    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

private:
    sigset_t m_before{};
};

}

CEchoOffPrompt::CEchoOffPrompt(const char* prompt)
{
    termios settings{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &settings) != 0)
        return;
    m_atTerminal = true;
    g_prompt = prompt;
    g_promptLength = std::strlen(prompt);
    const BlockedSignals blocked;
    InstallHandlers();
    g_reading = 1;
    // Started in the background, the program leaves the terminal to the
    // shell: its read stops it until it is brought to the front, and echo
    // goes off then.
    if (InForeground())
        Silence();
    WritePrompt();
}

CEchoOffPrompt::~CEchoOffPrompt()
{
    if (!m_atTerminal)
        return;
    {
        const BlockedSignals blocked;
        g_reading = 0;
        GiveTerminalBack();
    }
    RestoreHandlers();
}

void CEchoOffPrompt::InstallHandlers()
{
    const std::vector<int> ending = EndingSignals();
    struct sigaction action{};
    sigemptyset(&action.sa_mask);
    for (const int number : ending)
        sigaddset(&action.sa_mask, number);
    for (const int number : kStopSignals)
        sigaddset(&action.sa_mask, number);
    sigaddset(&action.sa_mask, SIGCONT);

    auto install = [&](int number, void (*handler)(int), int flags, bool keepIgnored) {
        HandledSignal handled{number, {}};
        if (sigaction(number, nullptr, &handled.previous) != 0)
            return;
        if (keepIgnored && handled.previous.sa_handler == SIG_IGN)
            return;
        action.sa_handler = handler;
        action.sa_flags = flags;
        if (sigaction(number, &action, nullptr) == 0)
            m_handled.push_back(handled);
    };
    for (const int number : ending)
        install(number, EndAfterGivingBack, SA_RESETHAND, true);
    for (const int number : kStopSignals)
        install(number, StopAfterGivingBack, SA_RESTART, true);
    // A program continues however SIGCONT is disposed of: echo goes off
    // again even where it was ignored.
    install(SIGCONT, SilenceOnContinuing, SA_RESTART, false);
}

void CEchoOffPrompt::RestoreHandlers()
{
    for (const HandledSignal& handled : m_handled)
        sigaction(handled.number, &handled.previous, nullptr);
    m_handled.clear();
}
