#include "platform/text/ReplacementFile.h"

#include "platform/text/GuardedFile.h"

#include <QtGlobal>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <utility>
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
int createTemporary(const WriteTarget& target, mode_t mode, QByteArray& name)
{
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        name = '.' + target.Name() + '.'
             + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') + ".tmp";
        const int descriptor = ::openat(target.Folder(), name.constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
    return Open(WriteTarget(path), mode);
}

bool ReplacementFile::Open(WriteTarget target, std::optional<mode_t> mode, GuardedFile* own)
{
    Cancel();
    m_error.clear();
    m_buffer.clear();
    m_size = 0;
    m_target = std::move(target);
    m_committed.reset();
    m_own = own && own->Covers(m_target) ? own : nullptr;
    if (!m_target.IsValid())
        return fail(m_target.ErrorString());
    if (!mayReplaceTarget())
        return false;
    struct stat old {};
    // A link put in the target's place since it was found is replaced as
    // a new file would be; nothing it names is touched.
    const bool replacing = m_target.Status(old) && !S_ISLNK(old.st_mode);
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

bool ReplacementFile::Flush()
{
    return IsOpen() && m_error.isEmpty() && flushBuffer();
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
    struct stat identity {};
    written = written && (::fstat(m_descriptor, &identity) == 0 || fail(systemReason()));
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    written = (::close(descriptor) == 0 || fail(systemReason())) && written;
    // Asked again at the last moment: a guarded file renamed into the
    // target's place meanwhile is not replaced either.
    written = written && mayReplaceTarget();
    written = written && (::renameat(m_target.Folder(), m_temporary.constData(), m_target.Folder(),
                                     m_target.Name().constData()) == 0 ||
                          fail(systemReason()));
    if (!written) {
        ::unlinkat(m_target.Folder(), m_temporary.constData(), 0);
        return false;
    }
    // The new name lasts once the folder is on the disk too; a folder that
    // cannot be synced still holds the whole file.
    const int folder = ::openat(m_target.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    m_temporary.clear();
    m_committed = FileIdentity {identity.st_dev, identity.st_ino};
    if (m_own)
        m_own->Renew(identity.st_dev, identity.st_ino);
    return true;
}

void ReplacementFile::Cancel()
{
    if (!IsOpen())
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
    ::unlinkat(m_target.Folder(), m_temporary.constData(), 0);
    m_temporary.clear();
    m_buffer.clear();
}

bool ReplacementFile::mayReplaceTarget()
{
    const QString refusal = GuardedFile::RefusalFor(m_target, m_own);
    return refusal.isEmpty() || fail(refusal);
}

bool ReplacementFile::fail(const QString& what)
{
    if (m_error.isEmpty())
        m_error = what;
    return false;
}

}
