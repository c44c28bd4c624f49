#include "platform/text/ReplacementFile.h"

#include "platform/text/AccessRights.h"
#include "platform/text/GroupChange.h"
#include "platform/text/GuardedFile.h"

#include <QtGlobal>
#include <QRandomGenerator>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace tw::text {

namespace {

// Bytes gathered before they go to the disk in one write().
constexpr qsizetype kBufferSize = 64 * 1024;
// Names drawn for the temporary file before giving up: each is taken only
// by one file in four billion.
constexpr int kMaxTemporaryNames = 100;
// Tries at the target's name while another program makes it and takes it
// away in step with them.
constexpr int kMaxPlacingTries = 100;
// Swaps back of a file that must stay while another program keeps moving
// the new file.
constexpr int kMaxSwapsBack = 100;
// Where the kernel keeps a file's access control list.
constexpr char kAccessList[] = "system.posix_acl_access";

QString systemReason()
{
    return qt_error_string(errno);
}

// `.<target name>.<8 hex digits>.tmp`, drawn anew at each call.
QByteArray temporaryName(const WriteTarget& target)
{
    return '.' + target.Name() + '.'
         + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') + ".tmp";
}

// A name beside the target that no other file has; the file is made its
// owner's alone, whatever the umask, and opened for writing.
int createTemporary(const WriteTarget& target, QByteArray& name)
{
    for (int tries = 0; tries < kMaxTemporaryNames; ++tries) {
        name = temporaryName(target);
        const int descriptor = ::openat(target.Folder(), name.constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// The rights a file made anew gets under this process's umask. The umask is
// read from the kernel's account of the process, not set and set back: a
// file another thread made meanwhile would get the wrong rights.
mode_t rightsOfNewFile()
{
    QByteArray status(4096, '\0');
    const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    const ssize_t size = file >= 0 ? ::read(file, status.data(), size_t(status.size())) : -1;
    if (file >= 0)
        ::close(file);
    status.truncate(qMax<ssize_t>(size, 0));
    for (const QByteArray& line : status.split('\n')) {
        bool known = false;
        const uint umask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&known, 8) : 0;
        if (known)
            return 0666 & ~mode_t(umask);
    }
    // Without the figure the new file stays its owner's.
    return 0600;
}

// Why a write failed that came after one the file system took only part of.
// A full FUSE FAT disk takes what fits and then answers EPERM: the
// system's words are kept, and the likely cause named.
QString reasonAfterShortWrite(int reason)
{
    const QString said = qt_error_string(reason);
    if (reason == ENOSPC || reason == EDQUOT || reason == EFBIG)
        return said;
    return QStringLiteral("%1, after the file system took only part of a write: the disk may be full").arg(said);
}

// The file system cannot do the flag a rename was given.
bool unknownFlag(int reason)
{
    return reason == EINVAL || reason == ENOSYS || reason == EOPNOTSUPP || reason == EPERM;
}

// Whether `folder` lets no name in it go (the append-only or immutable
// attribute): a rename there answers EPERM for that, not for its flags.
// Asked of the folder itself, which need not be opened: a folder its user
// may write but not list is asked too.
bool keepsEveryName(int folder)
{
    struct statx status {};
    constexpr quint64 kKeepsNames = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    return ::statx(folder, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &status) == 0
        && (status.stx_attributes & status.stx_attributes_mask & kKeepsNames) != 0;
}

// The old file, opened to be asked for its access control list through
// its own descriptor, which needs no /proc: for reading, else for writing,
// which its save needs anyway. A link is not followed, and nothing is
// waited for.
int openOld(const WriteTarget& target)
{
    for (const int access : {O_RDONLY, O_WRONLY}) {
        const int descriptor = ::openat(target.Folder(), target.Name().constData(),
                                        access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor >= 0 || errno != EACCES)
            return descriptor;
    }
    return -1;
}

// The access control list of the open file `file`: empty when it has none
// or its file system keeps none; nothing, with errno, when it cannot be
// read.
std::optional<QByteArray> accessListOf(int file)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(file, kAccessList, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP ? std::optional(QByteArray()) : std::nullopt;
        QByteArray list(size, '\0');
        const ssize_t read = ::fgetxattr(file, kAccessList, list.data(), size_t(size));
        if (read >= 0)
            return list.left(read);
        // Grown meanwhile: asked again.
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// "user 1000 (alice)", or the number alone when the system knows no name.
QString nameOfUser(uid_t user)
{
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    const QString number = QStringLiteral("user %1").arg(user);
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return number;
    return QStringLiteral("%1 (%2)").arg(number, QString::fromLocal8Bit(found->pw_name));
}

QString nameOfGroup(gid_t group)
{
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    const QString number = QStringLiteral("group %1").arg(group);
    if (::getgrgid_r(group, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return number;
    return QStringLiteral("%1 (%2)").arg(number, QString::fromLocal8Bit(found->gr_name));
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
    m_written = FileIdentity();
    m_owner.reset();
    m_accessList.reset();
    m_groupChange.reset();
    m_own = own && own->Covers(m_target) ? own : nullptr;
    if (!m_target.IsValid())
        return noteFailure(m_target.ErrorString());
    if (!mayReplaceTarget())
        return false;
    struct stat old {};
    // A link put in the target's place since it was found is replaced as
    // a new file would be; nothing it names is touched.
    const bool replacing = m_target.Status(old) && !S_ISLNK(old.st_mode);
    if (replacing && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return noteFailure(systemReason());
    }
    // Asked before anything is made there: such a folder would keep the
    // temporary file for good.
    if (const QString refusal = FolderRefusal(m_target); !refusal.isEmpty())
        return noteFailure(refusal);
    // The new file is the old one's successor: same owner, same rights,
    // whoever they let in or keep out.
    std::optional<mode_t> oldRights;
    if (replacing && !mode && !takeOldRights(oldRights))
        return false;
    m_mode = mode ? *mode : oldRights ? *oldRights : rightsOfNewFile();
    m_descriptor = createTemporary(m_target, m_temporary);
    if (m_descriptor < 0) {
        m_temporary.clear();
        return noteFailure(systemReason());
    }
    if (!holdTemporary()) {
        const QString why = systemReason();
        Cancel();
        return noteFailure(why);
    }
    if (!takeOwner()) {
        Cancel();
        return false;
    }
    return true;
}

QString ReplacementFile::FolderRefusal(const WriteTarget& target)
{
    return target.IsValid() && keepsEveryName(target.Folder()) ? qt_error_string(EPERM) : QString();
}

bool ReplacementFile::takeOldRights(std::optional<mode_t>& rights)
{
    // The owner, the rights and the list are all the one file's, read
    // through one descriptor.
    const int file = openOld(m_target);
    // Gone, or a link put in its place, since it was looked at: the new
    // file is made as where no file was.
    if (file < 0 && (errno == ENOENT || errno == ELOOP))
        return true;
    struct stat old {};
    std::optional<QByteArray> list;
    if (file >= 0 && ::fstat(file, &old) == 0)
        list = accessListOf(file);
    const QString reason = systemReason();
    if (file >= 0)
        ::close(file);
    if (!list)
        return noteFailure(QStringLiteral("its access control list cannot be read: %1").arg(reason));
    rights = old.st_mode & 07777;
    m_owner = std::pair(old.st_uid, old.st_gid);
    m_accessList = *list;
    return true;
}

// Given while the file is still empty: a save that cannot keep the old
// file's owner and group is refused before anything is written. A file
// that became another's would be kept from the user who owned it, and one
// of another group would let in or keep out others than the old one did.
// The user's own file of a group they are not in is the one exception.
bool ReplacementFile::takeOwner()
{
    if (!m_owner)
        return true;
    // Asked first: a file system that gives every file one owner (FAT, many
    // FUSE mounts) may refuse even a change to the same.
    struct stat made {};
    const bool known = ::fstat(m_descriptor, &made) == 0;
    if ((known && std::pair(made.st_uid, made.st_gid) == *m_owner)
        || ::fchown(m_descriptor, m_owner->first, m_owner->second) == 0)
        return true;
    const int refusal = errno;
    const QString reason = qt_error_string(refusal);
    if (m_owner->first != ::geteuid())
        return noteFailure(QStringLiteral("it belongs to %1, and a new file in its place would belong to %2: %3")
                               .arg(nameOfUser(m_owner->first), nameOfUser(::geteuid()), reason));
    if (known && made.st_uid == m_owner->first && refusal == EPERM) {
        keepGroupOfNewFile(made.st_gid);
        return true;
    }
    return noteFailure(QStringLiteral("its group is %1, which a new file of %2 cannot be given: %3")
                           .arg(nameOfGroup(m_owner->second), nameOfUser(::geteuid()), reason));
}

// The user's own file stays theirs to save, as a careful editor saves it:
// of the group it was made with, its rights narrowed so that it lets in
// nobody the old file kept out (see AccessRights). The owner's own rights
// stay as they were.
void ReplacementFile::keepGroupOfNewFile(gid_t group)
{
    m_groupChange = GroupChange {m_target.Path(), m_owner->second, group};
    const AccessRights narrowed =
        AccessRights(m_mode, m_accessList.value_or(QByteArray())).AfterGroupChange(m_owner->second, group);
    m_mode = narrowed.Mode();
    if (m_accessList)
        m_accessList = narrowed.List();
}

bool ReplacementFile::holdTemporary()
{
    struct stat written {};
    if (::fstat(m_descriptor, &written) != 0)
        return false;
    m_written = FileIdentity::Of(written);
    // Held until the commit ends, so that no other file can take its
    // numbers; the document's guard takes it once it is in place.
    m_held = ::openat(m_target.Folder(), m_temporary.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat held {};
    if (m_held >= 0 && ::fstat(m_held, &held) == 0 && FileIdentity::Of(held) == m_written)
        return true;
    errno = EBUSY;
    return false;
}

bool ReplacementFile::giveRights()
{
    // The list goes first: the mode given after it holds in it too. A file
    // that would let in whom the old one kept out is no successor of it.
    if (m_accessList && !m_accessList->isEmpty()
        && ::fsetxattr(m_descriptor, kAccessList, m_accessList->constData(), size_t(m_accessList->size()), 0) != 0)
        return noteFailure(
            QStringLiteral("the new file cannot be given the old one's access control list: %1").arg(systemReason()));
    if (m_accessList && m_accessList->isEmpty() && !dropAccessList())
        return false;
    // A file system that keeps no rights of its own making (FAT) leaves the
    // file as it was made: its owner's alone.
    ::fchmod(m_descriptor, m_mode);
    return true;
}

// An old file without a list has a successor without one: the entries its
// folder's default list gave the new file would let in whom the old one
// kept out. Only a list the new file carries is removed: a file system may
// refuse to remove one it never has (FUSE's FAT and exFAT answer EPERM to
// every user but the mount's owner), and a system may refuse the call
// itself. A list it does carry, or may, must go, whatever the refusal says:
// a system that answers that it keeps no lists has just shown it one.
bool ReplacementFile::dropAccessList()
{
    const std::optional<QByteArray> carried = accessListOf(m_descriptor);
    const QString unread = systemReason();
    if ((carried && carried->isEmpty()) || ::fremovexattr(m_descriptor, kAccessList) == 0 || errno == ENODATA)
        return true;
    if (carried)
        return noteFailure(QStringLiteral("the new file cannot be rid of the access control list its folder gave "
                                          "it: %1")
                               .arg(systemReason()));
    return noteFailure(QStringLiteral("whether the new file carries an access control list cannot be read (%1), "
                                      "and it cannot be rid of one: %2")
                           .arg(unread, systemReason()));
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
    bool cutShort = false;
    while (done < m_buffer.size()) {
        const size_t wanted = size_t(m_buffer.size() - done);
        const ssize_t written = ::write(m_descriptor, m_buffer.constData() + done, wanted);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return noteFailure(cutShort ? reasonAfterShortWrite(errno) : systemReason());
        }
        cutShort = size_t(written) < wanted;
        done += written;
    }
    m_buffer.clear();
    return true;
}

bool ReplacementFile::Commit()
{
    if (!IsOpen())
        return false;
    // The rights go with the bytes to the disk; until now the file was the
    // writer's alone.
    bool written = m_error.isEmpty() && flushBuffer() && giveRights();
    // fsync() that a file system cannot do (EINVAL) is no failure of ours.
    written = written && (::fsync(m_descriptor) == 0 || errno == EINVAL || noteFailure(systemReason()));
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    written = (::close(descriptor) == 0 || noteFailure(systemReason())) && written;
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
    if (m_groupChange)
        NoteGroupChange(*std::exchange(m_groupChange, std::nullopt));
    const int held = std::exchange(m_held, -1);
    if (m_own)
        m_own->Renew(held);
    else
        ::close(held);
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
    for (int tries = 0; tries < kMaxPlacingTries; ++tries) {
        Step step = claim ? claimFreeName() : exchangeIn();
        if (step == Step::Unsupported)
            step = renameOver();
        if (step != Step::Again)
            return step == Step::Done;
        claim = tries == 0 ? false : QRandomGenerator::global()->bounded(2) == 0;
    }
    errno = EBUSY;
    return noteFailure(systemReason());
}

std::optional<FileIdentity> ReplacementFile::identityOf(const QByteArray& name) const
{
    struct stat status {};
    if (::fstatat(m_target.Folder(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileIdentity::Of(status);
}

bool ReplacementFile::holds(const QByteArray& name, const FileIdentity& identity) const
{
    return identityOf(name) == identity;
}

bool ReplacementFile::temporaryIsOurs()
{
    if (holds(m_temporary, m_written))
        return true;
    const QString taken = pathOf(std::exchange(m_temporary, QByteArray()));
    noteFailure(QStringLiteral("another program put another file under the new file's temporary name %1, "
                               "which was left as it is; the new file %2")
                    .arg(taken, placeOfNewFile()));
    return false;
}

// Once the new file has taken the target's name the save is done: a later
// save that replaced it since is the last writer, and wins. A file that
// must stay found there instead came through the temporary name in the new
// file's stead, or another program moved it there.
ReplacementFile::Step ReplacementFile::claimed()
{
    if (holds(m_target.Name(), m_written))
        return Step::Done;
    const QString refusal = refusalOfReplaced(m_target.Name());
    if (refusal.isEmpty())
        return Step::Done;
    noteFailure(QStringLiteral("another program moved the files meanwhile: %1 holds a file that must stay, not "
                               "the new file (%2); the new file %3")
                    .arg(pathOf(m_target.Name()), refusal, placeOfNewFile()));
    return Step::Failed;
}

// The temporary name is no place of the new file: a failed commit removes
// what it holds.
QString ReplacementFile::placeOfNewFile() const
{
    const QByteArray name = nameOfNewFile();
    if (!name.isEmpty())
        return QStringLiteral("is at ") + pathOf(name);
    struct stat held {};
    const nlink_t temporary = !m_temporary.isEmpty() && holds(m_temporary, m_written) ? 1 : 0;
    if (::fstat(m_held, &held) == 0 && held.st_nlink <= temporary)
        return QStringLiteral("is gone");
    return QStringLiteral("was moved out of its folder");
}

// The new file takes the name only while no file has it: by a rename that
// replaces nothing, else by a second name; Unsupported where the file system
// can make neither.
ReplacementFile::Step ReplacementFile::claimFreeName()
{
    const int folder = m_target.Folder();
    const char* name = m_target.Name().constData();
    if (!temporaryIsOurs())
        return Step::Failed;
    if (::renameat2(folder, m_temporary.constData(), folder, name, RENAME_NOREPLACE) == 0) {
        m_temporary.clear();
        return claimed();
    }
    // A name taken meanwhile, or a temporary file moved away, is found by
    // the next try.
    if (errno == EEXIST || errno == ENOENT)
        return Step::Again;
    const int reason = errno;
    if (!unknownFlag(reason) || (reason == EPERM && keepsEveryName(folder))) {
        noteFailure(qt_error_string(reason));
        return Step::Failed;
    }
    if (!temporaryNameMayGo())
        return Step::Failed;
    if (::linkat(folder, m_temporary.constData(), folder, name, 0) != 0)
        return errno == EEXIST ? Step::Again : Step::Unsupported;
    if (claimed() != Step::Done)
        return Step::Failed;
    // The temporary name goes only while it still holds the new file.
    if (holds(m_temporary, m_written))
        ::unlinkat(folder, m_temporary.constData(), 0);
    m_temporary.clear();
    return Step::Done;
}

// The new file's temporary name must go once a second name has put it in
// the target's place: a folder that lets no name go would keep it for good,
// and so would show that only then. Such a folder (an append-only one a FUSE
// mount or a filter keeps `statx` from telling of) is found before the
// target's name is touched, by moving the new file to another temporary
// name: false, with the system's reason, where that is not permitted.
bool ReplacementFile::temporaryNameMayGo()
{
    const int folder = m_target.Folder();
    QByteArray moved = temporaryName(m_target);
    for (int tries = 1; tries < kMaxTemporaryNames && identityOf(moved); ++tries)
        moved = temporaryName(m_target);
    if (::renameat(folder, m_temporary.constData(), folder, moved.constData()) == 0) {
        m_temporary = moved;
        return true;
    }
    // Any other refusal is the next step's to meet.
    return errno != EPERM || noteFailure(systemReason());
}

// The new file and what holds the target's name swap places in one step;
// what came out goes, or is swapped back when it must stay.
ReplacementFile::Step ReplacementFile::exchangeIn()
{
    const int folder = m_target.Folder();
    const char* name = m_target.Name().constData();
    if (!temporaryIsOurs())
        return Step::Failed;
    if (::renameat2(folder, m_temporary.constData(), folder, name, RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT || unknownFlag(errno))
            return errno == ENOENT ? Step::Again : Step::Unsupported;
        noteFailure(systemReason());
        return Step::Failed;
    }
    const std::optional<FileIdentity> cameOut = identityOf(m_temporary);
    const QString refusal = cameOut ? refusalOfReplaced(m_temporary) : QString();
    if (!refusal.isEmpty()) {
        noteFailure(swapBack(refusal, *cameOut));
        return Step::Failed;
    }
    if (cameOut && holds(m_temporary, *cameOut))
        ::unlinkat(folder, m_temporary.constData(), 0);
    m_temporary.clear();
    return claimed();
}

// Where names cannot be swapped: what holds the target's name is looked at,
// then the new file renamed over it, the one step every file system makes
// whole.
ReplacementFile::Step ReplacementFile::renameOver()
{
    const int folder = m_target.Folder();
    const QString refusal = refusalOfReplaced(m_target.Name());
    if (!refusal.isEmpty()) {
        noteFailure(refusal);
        return Step::Failed;
    }
    if (!temporaryIsOurs())
        return Step::Failed;
    if (::renameat(folder, m_temporary.constData(), folder, m_target.Name().constData()) != 0) {
        noteFailure(systemReason());
        return Step::Failed;
    }
    m_temporary.clear();
    return claimed();
}

QString ReplacementFile::refusalOfReplaced(const QByteArray& name)
{
    const WriteTarget replaced = m_target.Beside(name, WriteTarget::LastLink::Kept);
    struct stat status {};
    // Gone already: nothing of it is left to keep.
    if (!replaced.Status(status))
        return QString();
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return qt_error_string(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    return GuardedFile::RefusalFor(replaced, m_own);
}

// Another program that moved the new file away from the target's name
// meanwhile took it for what came out: that goes back where the new file
// went, in the target's folder. Anywhere else it would take a place that
// program no longer expects it in. A swap loses no file: one that another
// program put in either place meanwhile is named.
QString ReplacementFile::swapBack(const QString& refusal, const FileIdentity& replaced)
{
    const int folder = m_target.Folder();
    for (int tries = 0; tries < kMaxSwapsBack && identityOf(m_temporary) == replaced; ++tries) {
        // A listing taken while names move may miss the new file: it is
        // taken again.
        const QByteArray name = identityOf(m_target.Name()) == m_written ? m_target.Name() : nameOfNewFile();
        if (name.isEmpty()
            || ::renameat2(folder, m_temporary.constData(), folder, name.constData(), RENAME_EXCHANGE) != 0)
            continue;
        if (identityOf(m_temporary) == m_written)
            return refusal;
        return QStringLiteral("%1; another program moved the files meanwhile: the one that must stay is now %2, "
                              "and %3 holds a file it put there")
            .arg(refusal, pathOf(name), pathOf(m_temporary));
    }
    return QStringLiteral("%1; another program moved the files meanwhile, and the one that must stay was last at %2")
        .arg(refusal, pathOf(m_temporary));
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
        if (entry->d_name != m_temporary && identityOf(entry->d_name) == m_written) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

QString ReplacementFile::pathOf(const QByteArray& name) const
{
    return QFileInfo(m_target.Path()).dir().filePath(QFile::decodeName(name));
}

void ReplacementFile::Cancel()
{
    if (IsOpen())
        ::close(m_descriptor);
    m_descriptor = -1;
    m_buffer.clear();
    // Only the new file goes, found while it is still held: a file put back,
    // or another program's, may be under its name.
    if (!m_temporary.isEmpty() && holds(m_temporary, m_written)
        && ::unlinkat(m_target.Folder(), m_temporary.constData(), 0) != 0) {
        const QString reason = systemReason();
        const QString left = QStringLiteral("the unfinished new file %1 could not be removed: %2")
                                  .arg(pathOf(m_temporary), reason);
        m_error = m_error.isEmpty() ? left : m_error + QStringLiteral("; ") + left;
    }
    m_temporary.clear();
    if (m_held >= 0)
        ::close(m_held);
    m_held = -1;
}

bool ReplacementFile::mayReplaceTarget()
{
    const QString refusal = GuardedFile::RefusalFor(m_target, m_own);
    return refusal.isEmpty() || noteFailure(refusal);
}

bool ReplacementFile::noteFailure(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

}
