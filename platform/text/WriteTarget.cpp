#include "platform/text/WriteTarget.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tw::text {

namespace {

// Links followed on one path before it counts as a loop: as many as the
// system itself follows.
constexpr int kMaxLinks = 40;

// The names a path passes through; "." and empty names lead nowhere.
QByteArrayList namesOf(const QByteArray& path)
{
    QByteArrayList names;
    for (const QByteArray& name : path.split('/')) {
        if (!name.isEmpty() && name != ".")
            names.append(name);
    }
    return names;
}

// A name that is itself a link is not entered: its text decides.
int openFolder(int folder, const char* name)
{
    return ::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The text of the link `name` in `folder`; false with errno EINVAL when the
// name is no link, ENOENT when there is nothing of that name.
bool readLink(int folder, const QByteArray& name, QByteArray& text)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name.constData(), buffer, sizeof buffer);
    if (length < 0)
        return false;
    if (size_t(length) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    text = QByteArray(buffer, length);
    return true;
}

// Whether a link `name` in `folder` may be followed: not when the folder
// is open to every user's writes but keeps each file to its owner, and the
// link is neither the follower's nor the folder owner's. Answers 0 or the
// reason the system gives for such a link.
int mayFollow(int folder, const QByteArray& name)
{
    struct stat folderStatus {};
    struct stat linkStatus {};
    if (::fstat(folder, &folderStatus) != 0 || ::fstatat(folder, name.constData(), &linkStatus, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const bool sharedSticky = (folderStatus.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    if (!sharedSticky || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folderStatus.st_uid)
        return 0;
    return EACCES;
}

bool sameInode(const struct stat& one, const struct stat& other)
{
    return FileIdentity::Of(one) == FileIdentity::Of(other);
}

}

WriteTarget::WriteTarget(const QString& path, LastLink last)
{
    fail(resolve(QFile::encodeName(path), last));
}

void WriteTarget::fail(int reason)
{
    if (reason == 0)
        return;
    close();
    m_name.clear();
    m_error = qt_error_string(reason);
}

WriteTarget::~WriteTarget()
{
    close();
}

WriteTarget::WriteTarget(WriteTarget&& other) noexcept
    : m_folder(std::exchange(other.m_folder, -1))
    , m_folderPath(std::move(other.m_folderPath))
    , m_name(std::move(other.m_name))
    , m_error(std::move(other.m_error))
{
}

WriteTarget& WriteTarget::operator=(WriteTarget&& other) noexcept
{
    if (this != &other) {
        close();
        m_folder = std::exchange(other.m_folder, -1);
        m_folderPath = std::move(other.m_folderPath);
        m_name = std::move(other.m_name);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void WriteTarget::close()
{
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = -1;
}

// Name by name from the folder reached so far, each step an *at() call on
// the folder held open: the system's own walk, with the last name left
// unopened. Answers 0 or the system's reason.
int WriteTarget::resolve(const QByteArray& path, LastLink last)
{
    if (path.isEmpty())
        return ENOENT;
    const bool absolute = path.startsWith('/');
    m_folder = openFolder(AT_FDCWD, absolute ? "/" : ".");
    if (m_folder < 0)
        return errno;
    return walk(namesOf(path), absolute ? QByteArrayList() : namesOf(QFile::encodeName(QDir::currentPath())), last);
}

// From the folder held, whose path is `folders`, along `pending`.
int WriteTarget::walk(QByteArrayList pending, QByteArrayList folders, LastLink last)
{
    const auto enter = [this](const char* name) {
        const int folder = openFolder(m_folder, name);
        if (folder < 0)
            return false;
        close();
        m_folder = folder;
        return true;
    };
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeFirst();
        if (name == "..") {
            if (!enter(".."))
                return errno;
            if (!folders.isEmpty())
                folders.removeLast();
            continue;
        }
        QByteArray text;
        const bool kept = pending.isEmpty() && last == LastLink::Kept;
        if (!kept && readLink(m_folder, name, text)) {
            if (++links > kMaxLinks)
                return ELOOP;
            if (const int refused = mayFollow(m_folder, name))
                return refused;
            if (text.isEmpty())
                return ENOENT;
            if (text.startsWith('/')) {
                if (!enter("/"))
                    return errno;
                folders.clear();
            }
            pending = namesOf(text) + pending;
            continue;
        }
        if (kept)
            errno = EINVAL;
        const bool missing = errno == ENOENT;
        if (errno != EINVAL && !missing)
            return errno;
        if (pending.isEmpty()) {
            m_name = name;
            break;
        }
        if (missing || !enter(name.constData()))
            return errno;
        folders.append(name);
    }
    if (m_name.isEmpty())
        return EISDIR;
    m_folderPath = '/' + folders.join('/');
    return 0;
}

QString WriteTarget::Path() const
{
    if (!IsValid())
        return QString();
    return QFile::decodeName(m_folderPath == "/" ? m_folderPath + m_name : m_folderPath + '/' + m_name);
}

bool WriteTarget::Status(struct stat& status) const
{
    return IsValid() && ::fstatat(m_folder, m_name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool WriteTarget::IsSameFile(const WriteTarget& other) const
{
    if (!IsValid() || !other.IsValid())
        return false;
    struct stat mine {};
    struct stat theirs {};
    if (m_name == other.m_name && ::fstat(m_folder, &mine) == 0 && ::fstat(other.m_folder, &theirs) == 0
        && sameInode(mine, theirs))
        return true;
    return Status(mine) && other.Status(theirs) && sameInode(mine, theirs);
}

WriteTarget WriteTarget::Duplicate() const
{
    WriteTarget copy;
    copy.m_error = m_error;
    if (!IsValid())
        return copy;
    copy.m_folder = ::fcntl(m_folder, F_DUPFD_CLOEXEC, 0);
    if (copy.m_folder < 0) {
        copy.fail(errno);
        return copy;
    }
    copy.m_folderPath = m_folderPath;
    copy.m_name = m_name;
    return copy;
}

WriteTarget WriteTarget::Beside(const QByteArray& name, LastLink last) const
{
    WriteTarget beside;
    if (!IsValid()) {
        beside.m_error = m_error;
        return beside;
    }
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
        beside.fail(EINVAL);
        return beside;
    }
    beside.m_folder = ::fcntl(m_folder, F_DUPFD_CLOEXEC, 0);
    if (beside.m_folder < 0) {
        beside.fail(errno);
        return beside;
    }
    beside.fail(beside.walk({name}, namesOf(m_folderPath), last));
    return beside;
}

bool writingReplaces(const QString& output, const QString& file)
{
    if (output.isEmpty() || file.isEmpty())
        return false;
    return WriteTarget(output).IsSameFile(WriteTarget(file));
}

}
