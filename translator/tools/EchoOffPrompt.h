#pragma once

#include <csignal>
#include <vector>

// A prompt for a secret on the terminal of standard input: while it lives,
// the terminal shows nothing typed, and whenever the program stops or ends
// at the front the terminal is as it was before.
//
// A job-control shell turns echo back on when it gets the terminal back
// from a stopped program, and leaves it so when the program goes on: so
// on Ctrl-Z (and the other stop signals) the terminal is given back first,
// and when the program is continued in the foreground echo is turned off
// again and the prompt written anew, since the shell's lines now stand
// between it and the cursor. Continued in the background, the program
// leaves the terminal's settings to the shell until it is at the front
// again. A signal that ends the program at the front discards what was typed
// and not read, so that no part of a password reaches the shell, and gives
// the terminal back before it ends it; a signal the program was started to
// ignore stays ignored.
//
// The signal handlers work on one set of process-wide settings: only one
// prompt may live at a time.
class CEchoOffPrompt
{
public:
    // Writes `prompt` (kept by reference: it must outlive the object) to
    // standard error once echo is off. Does nothing when standard input is
    // no terminal.
    explicit CEchoOffPrompt(const char* prompt);
    ~CEchoOffPrompt();

    CEchoOffPrompt(const CEchoOffPrompt&) = delete;
    CEchoOffPrompt& operator=(const CEchoOffPrompt&) = delete;

    bool AtTerminal() const { return m_atTerminal; }

private:
    struct HandledSignal
    {
        int number;
        struct sigaction previous;
    };

    void InstallHandlers();
    void RestoreHandlers();

    bool m_atTerminal = false;
    std::vector<HandledSignal> m_handled;
};
