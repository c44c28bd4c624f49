#include "platform/serial/PortHandle.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int resultForOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    // A built-in UART slot without hardware behind it has a device node but
    // refuses to open with EIO.
    case EIO:
        return PortNotFound;
    case EACCES:
    case EPERM:
    // Another program holds the port in exclusive mode.
    case EBUSY:
        return PortAccessDenied;
    default:
        return PortFailed;
    }
}

// Exclusive mode does not stop a privileged opener, so a port another
// program has put into exclusive mode is refused here explicitly.
bool isHeldExclusivelyElsewhere(int descriptor)
{
    int exclusive = 0;
    return ::ioctl(descriptor, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

int closeRefusing(int descriptor, int result)
{
    ::close(descriptor);
    return result;
}

}

CPortHandle::~CPortHandle()
{
    Close();
}

int CPortHandle::Open(const QString& devicePath)
{
    Close();
    if (devicePath.isEmpty())
        return PortNotFound;
    const QByteArray path = QFile::encodeName(devicePath);
    const int descriptor = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return resultForOpenError(errno);
    if (!::isatty(descriptor))
        return closeRefusing(descriptor, PortFailed);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return closeRefusing(descriptor, errno == EWOULDBLOCK ? PortAccessDenied : PortFailed);
    if (isHeldExclusivelyElsewhere(descriptor))
        return closeRefusing(descriptor, PortAccessDenied);
    ::ioctl(descriptor, TIOCEXCL);
    m_descriptor = descriptor;
    return PortOpened;
}

bool CPortHandle::Close()
{
    if (m_descriptor < 0)
        return true;
    ::ioctl(m_descriptor, TIOCNXCL);
    const bool closed = ::close(m_descriptor) == 0;
    m_descriptor = -1;
    return closed;
}
