#include "platform/settings/FileLock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::settings {

namespace {

// Whether `entry` is named as a temporary of the file `name`:
// ".<name>.<8 lower-case hex digits>.tmp".
bool isTemporaryOf(const QByteArray& entry, const QByteArray& name)
{
    const QByteArray head = '.' + name + '.';
    const QByteArray tail = ".tmp";
    constexpr int kDigits = 8;
    if (entry.size() != head.size() + kDigits + tail.size() || !entry.startsWith(head) || !entry.endsWith(tail))
        return false;
    const QByteArray digits = entry.mid(head.size(), kDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}

FileLock::FileLock(const QString& path) : m_target(path)
{
    if (!m_target.IsValid()) {
        m_error = QStringLiteral("its lock file cannot be made: %1").arg(m_target.ErrorString());
        return;
    }
    const QByteArray name = m_target.Name() + ".lck";
    const int descriptor =
        ::openat(m_target.Folder(), name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        m_error = QStringLiteral("its lock file cannot be made: %1").arg(qt_error_string(errno));
        return;
    }
    if (!waitForLock(descriptor)) {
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

bool FileLock::waitForLock(int descriptor)
{
    // Polled rather than waited for in flock(): a blocking wait has no end
    // of its own, and a signal to end it would reach the whole program.
    const QDeadlineTimer deadline(kWaitSeconds * 1000);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_error = QStringLiteral("it cannot be locked: %1").arg(qt_error_string(errno));
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("another program has held its lock (%1.lck) for more than %2 seconds")
                          .arg(QString::fromLocal8Bit(m_target.Name()))
                          .arg(kWaitSeconds);
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void FileLock::RemoveLeftTemporaries() const
{
    if (!IsLocked())
        return;
    // The listing gets a descriptor of its own: closedir() closes it.
    const int listed = ::openat(m_target.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        if (isTemporaryOf(QByteArray(entry->d_name), m_target.Name())
            && ::fstatat(m_target.Folder(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlinkat(m_target.Folder(), entry->d_name, 0);
    }
    ::closedir(folder);
}

}
