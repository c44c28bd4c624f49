#include "platform/settings/FileLock.h"

#include "platform/text/WriteTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tw::settings {

FileLock::FileLock(const QString& path)
{
    const tw::text::WriteTarget target(path);
    if (!target.IsValid()) {
        m_error = QStringLiteral("its lock file cannot be made: %1").arg(target.ErrorString());
        return;
    }
    const QByteArray name = target.Name() + ".lck";
    const int descriptor = ::openat(target.Folder(), name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        m_error = QStringLiteral("its lock file cannot be made: %1").arg(qt_error_string(errno));
        return;
    }
    int locked;
    do
        locked = ::flock(descriptor, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        m_error = QStringLiteral("it cannot be locked: %1").arg(qt_error_string(errno));
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
}

FileLock::~FileLock()
{
    // Closing the last descriptor of the lock file ends the lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

}
