#pragma once

#include <QString>

// A pseudo-terminal pair in raw mode: the simulator serves the master side,
// and the program opens the slave path as its serial port. One slave handle
// stays open for the pair's life, so the master keeps working while no
// program has the port open.
class CPseudoTerminal
{
public:
    CPseudoTerminal() = default;
    ~CPseudoTerminal();

    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool Open(QString* error = nullptr);
    void Close();

    int MasterFd() const { return m_master; }
    QString SlavePath() const { return m_slavePath; }
    // A new raw handle on the slave side, owned by the caller; its reads
    // return at once with what has arrived.
    int OpenSlave() const;

    // Puts a terminal into raw 8-bit mode: no echo, no line editing, no CR/LF
    // translation, so frames pass through unchanged.
    static bool MakeRaw(int fd);

private:
    int m_master = -1;
    int m_heldSlave = -1;
    QString m_slavePath;
};
