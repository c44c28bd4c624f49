#include "platform/text/ReplacementFile.h"

#include "platform/text/WriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::text {

namespace {

// Bytes gathered before they go to the disk in one write().
constexpr qsizetype kBufferSize = 64 * 1024;
constexpr int kMaxNameTries = 100;

QString systemReason()
{
    return qt_error_string(errno);
}

// A name beside the target that no other file has; the file is made with
// `mode` (less the umask) and opened for writing.
int createTemporary(const QString& target, mode_t mode, QString& name)
{
    const QFileInfo info(target);
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        name = info.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                       .arg(info.fileName())
                                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int descriptor =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

}

ReplacementFile::~ReplacementFile()
{
    Cancel();
}

bool ReplacementFile::Open(const QString& path, std::optional<mode_t> mode)
{
    Cancel();
    m_error.clear();
    m_buffer.clear();
    m_size = 0;
    m_target = writeTarget(path);
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(m_target).constData(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return fail(systemReason());
    }
    // A given mode is the new file's from its first byte: a file kept from
    // other users is never readable by them, not even while it is written.
    m_descriptor = createTemporary(m_target, mode.value_or(0666), m_temporary);
    if (m_descriptor < 0)
        return fail(systemReason());
    if (mode) {
        ::fchmod(m_descriptor, *mode);
    } else if (replacing) {
        // The new file is the old one's successor: same owner, same rights.
        // Only root or the owner may pass the ownership on; a file left the
        // writer's own never carries another's set-id bits.
        const bool sameOwner = ::fchown(m_descriptor, old.st_uid, old.st_gid) == 0;
        ::fchmod(m_descriptor, old.st_mode & (sameOwner ? 07777 : 0777));
    }
    return true;
}

bool ReplacementFile::Write(QByteArrayView bytes)
{
    if (!IsOpen() || !m_error.isEmpty())
        return false;
    m_buffer.append(bytes.data(), bytes.size());
    m_size += bytes.size();
    return m_buffer.size() < kBufferSize || flushBuffer();
}

bool ReplacementFile::flushBuffer()
{
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const ssize_t written = ::write(m_descriptor, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return fail(systemReason());
        }
        done += written;
    }
    m_buffer.clear();
    return true;
}

bool ReplacementFile::Commit()
{
    if (!IsOpen())
        return false;
    // fsync() that a file system cannot do (EINVAL) is no failure of ours.
    bool written = m_error.isEmpty() && flushBuffer();
    written = written && (::fsync(m_descriptor) == 0 || errno == EINVAL || fail(systemReason()));
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    written = (::close(descriptor) == 0 || fail(systemReason())) && written;
    written = written && (::rename(QFile::encodeName(m_temporary).constData(),
                                   QFile::encodeName(m_target).constData()) == 0 ||
                          fail(systemReason()));
    if (!written) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        return false;
    }
    // The new name lasts once the folder is on the disk too; a folder that
    // cannot be synced still holds the whole file.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_target).path()).constData(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    m_temporary.clear();
    return true;
}

void ReplacementFile::Cancel()
{
    if (!IsOpen())
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
    ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
    m_buffer.clear();
}

bool ReplacementFile::fail(const QString& what)
{
    if (m_error.isEmpty())
        m_error = what;
    return false;
}

}
