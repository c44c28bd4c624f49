#include "platform/text/ReplacementFile.h"

#include "platform/text/GuardedFile.h"

#include <QtGlobal>
#include <QRandomGenerator>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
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

// The file system does not know the flag a rename was given.
bool unknownFlag(int reason)
{
    return reason == EINVAL || reason == ENOSYS || reason == EOPNOTSUPP;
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
    if (m_descriptor < 0) {
        m_temporary.clear();
        return fail(systemReason());
    }
    if (!holdTemporary()) {
        const QString why = systemReason();
        Cancel();
        return fail(why);
    }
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

bool ReplacementFile::holdTemporary()
{
    struct stat written {};
    if (::fstat(m_descriptor, &written) != 0)
        return false;
    m_written = FileIdentity::Of(written);
    if (!m_own)
        return true;
    // The document's guard takes the new file once it is in place.
    m_held = ::openat(m_target.Folder(), m_temporary.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat held {};
    if (m_held >= 0 && ::fstat(m_held, &held) == 0 && FileIdentity::Of(held) == m_written)
        return true;
    errno = EBUSY;
    return false;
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
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    written = (::close(descriptor) == 0 || fail(systemReason())) && written;
    // What the new file really takes the place of is looked at once it has:
    // a look before could be out of date by then.
    written = written && putInPlace();
    if (!written) {
        Cancel();
        return false;
    }
    // The new name lasts once the folder is on the disk too; a folder that
    // cannot be synced still holds the whole file.
    const int folder = ::openat(m_target.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    m_committed = m_written;
    if (m_own)
        m_own->Renew(std::exchange(m_held, -1));
    return true;
}

bool ReplacementFile::putInPlace()
{
    // A try at a free name finds it taken, or one at a taken name finds it
    // free, when another program makes and takes away the target in
    // between. Such a program can move names in step with ours, so after
    // the first two tries the next is picked by chance: a fixed order
    // could miss the name every time.
    bool claim = true;
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        Step step = claim ? claimFreeName() : exchangeIn();
        if (step == Step::Unsupported)
            step = moveAsideAndIn();
        if (step != Step::Again)
            return step == Step::Done;
        claim = tries == 0 ? false : QRandomGenerator::global()->bounded(2) == 0;
    }
    errno = EBUSY;
    return fail(systemReason());
}

ReplacementFile::Step ReplacementFile::claimFreeName()
{
    if (!renameWithoutReplacing(m_temporary, m_target.Name()))
        return errno == EEXIST ? Step::Again : failed(systemReason());
    m_temporary.clear();
    return Step::Done;
}

// The new file and what holds the target's name swap places in one step;
// what came out goes, or is swapped back when it must stay.
ReplacementFile::Step ReplacementFile::exchangeIn()
{
    const int folder = m_target.Folder();
    const char* name = m_target.Name().constData();
    if (::renameat2(folder, m_temporary.constData(), folder, name, RENAME_EXCHANGE) != 0)
        return errno == ENOENT ? Step::Again : unknownFlag(errno) ? Step::Unsupported : failed(systemReason());
    const QString refusal = refusalOfReplaced(m_temporary);
    if (refusal.isEmpty()) {
        ::unlinkat(folder, m_temporary.constData(), 0);
        m_temporary.clear();
        return Step::Done;
    }
    return failed(keptAs(refusal, m_temporary, swapBack()));
}

// Another program that moved the new file away from the target's name
// meanwhile took it for what came out: that goes back where the new file
// went, in the target's folder. Anywhere else it would take a place that
// program no longer expects it in.
bool ReplacementFile::swapBack()
{
    const int folder = m_target.Folder();
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        if (::renameat2(folder, m_temporary.constData(), folder, m_target.Name().constData(), RENAME_EXCHANGE) == 0)
            return true;
        // A listing taken while names move may miss one: it is taken again.
        const QByteArray moved = nameOfNewFile();
        if (!moved.isEmpty()
            && ::renameat2(folder, m_temporary.constData(), folder, moved.constData(), RENAME_EXCHANGE) == 0)
            return true;
    }
    return false;
}

QByteArray ReplacementFile::nameOfNewFile() const
{
    const int listing = ::openat(m_target.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return QByteArray();
    }
    QByteArray found;
    while (const dirent* entry = ::readdir(entries)) {
        struct stat status {};
        if (entry->d_name != m_temporary
            && ::fstatat(m_target.Folder(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && FileIdentity::Of(status) == m_written) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

// Without a swap: what holds the name is moved aside to a name of our own
// first, and the new file takes the name only while it is free.
ReplacementFile::Step ReplacementFile::moveAsideAndIn()
{
    const int folder = m_target.Folder();
    const char* name = m_target.Name().constData();
    QByteArray aside;
    // Made first, so that the rename replaces nothing but it.
    const int reservation = createTemporary(m_target, 0600, aside);
    if (reservation < 0)
        return failed(systemReason());
    ::close(reservation);
    if (::renameat(folder, name, folder, aside.constData()) != 0) {
        const int reason = errno;
        ::unlinkat(folder, aside.constData(), 0);
        errno = reason;
        return reason == ENOENT ? Step::Again : failed(systemReason());
    }
    QString refusal = refusalOfReplaced(aside);
    if (refusal.isEmpty() && renameWithoutReplacing(m_temporary, m_target.Name())) {
        ::unlinkat(folder, aside.constData(), 0);
        m_temporary.clear();
        return Step::Done;
    }
    if (refusal.isEmpty())
        refusal = systemReason();
    return failed(keptAs(refusal, aside, renameWithoutReplacing(aside, m_target.Name())));
}

QString ReplacementFile::refusalOfReplaced(const QByteArray& aside)
{
    const WriteTarget replaced = m_target.Beside(aside, WriteTarget::LastLink::Kept);
    struct stat status {};
    // Gone already: nothing of it is left to keep.
    if (!replaced.Status(status))
        return QString();
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return qt_error_string(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    return GuardedFile::RefusalFor(replaced, m_own);
}

QString ReplacementFile::keptAs(const QString& refusal, const QByteArray& aside, bool putBack) const
{
    if (putBack)
        return refusal;
    // Another program took the name meanwhile: the file stays under ours.
    return QStringLiteral("%1; another program moved the files meanwhile, and the one that must stay is now %2")
        .arg(refusal, QFileInfo(m_target.Path()).dir().filePath(QFile::decodeName(aside)));
}

bool ReplacementFile::renameWithoutReplacing(const QByteArray& from, const QByteArray& to) const
{
    const int folder = m_target.Folder();
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (!unknownFlag(errno))
        return false;
    // A link is made only where no file is.
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
        return false;
    ::unlinkat(folder, from.constData(), 0);
    return true;
}

void ReplacementFile::Cancel()
{
    if (IsOpen())
        ::close(m_descriptor);
    m_descriptor = -1;
    if (m_held >= 0)
        ::close(m_held);
    m_held = -1;
    m_buffer.clear();
    // Only the new file goes: a file put back may be under its name.
    struct stat status {};
    if (!m_temporary.isEmpty()
        && ::fstatat(m_target.Folder(), m_temporary.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && FileIdentity::Of(status) == m_written)
        ::unlinkat(m_target.Folder(), m_temporary.constData(), 0);
    m_temporary.clear();
}

bool ReplacementFile::mayReplaceTarget()
{
    const QString refusal = GuardedFile::RefusalFor(m_target, m_own);
    return refusal.isEmpty() || fail(refusal);
}

ReplacementFile::Step ReplacementFile::failed(const QString& what)
{
    fail(what);
    return Step::Failed;
}

bool ReplacementFile::fail(const QString& what)
{
    if (m_error.isEmpty())
        m_error = what;
    return false;
}

}
