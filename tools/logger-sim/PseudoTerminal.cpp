/*
 * Opens a pseudo-terminal pair, reads back the slave's path and sets both ends raw, keeping one
 * slave handle until Close(). Open() drops an earlier pair first, and a failure at any step leaves
 * both descriptors at -1 and the path empty.
 */
#include "tools/logger-sim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

CPseudoTerminal::~CPseudoTerminal()
{
    Close();
}

bool CPseudoTerminal::Open(QString* error)
{
    Close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    char name[128] = {};
    const bool ready = m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0
        && ptsname_r(m_master, name, sizeof name) == 0;
    if (ready) {
        m_slavePath = QString::fromLocal8Bit(name);
        m_heldSlave = OpenSlave();
    }
    if (ready && m_heldSlave >= 0 && MakeRaw(m_master))
        return true;
    // The error text is taken before Close(), whose own calls may overwrite errno.
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    Close();
    return false;
}

void CPseudoTerminal::Close()
{
    if (m_heldSlave >= 0)
        ::close(m_heldSlave);
    if (m_master >= 0)
        ::close(m_master);
    m_heldSlave = -1;
    m_master = -1;
    m_slavePath.clear();
}

int CPseudoTerminal::OpenSlave() const
{
    if (m_slavePath.isEmpty())
        return -1;
    const int fd = ::open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd >= 0 && !MakeRaw(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CPseudoTerminal::MakeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    // Set after cfmakeraw, which may choose its own VMIN; with both at 0 a read with nothing
    // waiting returns 0 instead of blocking.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}
