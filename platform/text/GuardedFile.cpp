/*
 * Keeps a process-wide list of guards and decides whether a write may replace its target. Each
 * guard joins the list at the end of its construction and leaves it on destruction; RefusalFor
 * asks the guards other than the writer's own, then the system's write permission. One mutex
 * covers the list and each guard's descriptor and identity, so hold() and covers() expect it to be
 * locked already.
 */
#include "platform/text/GuardedFile.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::text {

namespace {

// Writers run on worker threads too (exports, counters).
QMutex g_guardsMutex;
QList<const GuardedFile*> g_guards;
// Atomic because RefusalFor counts after guardRefusal() has released the mutex, and
// RefusedWrites() reads without it.
std::atomic<int> g_refusedWrites {0};

// Why the effective user may not write the file `target` names, as the
// system itself would tell a write to it; empty when they may or when no
// file has that name yet.
QString writeRightRefusal(const WriteTarget& target)
{
    // An errno other than the two permission errors, such as ENOENT for a new file, counts as no
    // refusal.
    if (!target.IsValid()
        || ::faccessat(target.Folder(), target.Name().constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0
        || (errno != EACCES && errno != EPERM))
        return QString();
    return qt_error_string(errno);
}

}

GuardedFile::GuardedFile(const QString& path)
    : m_path(path)
    , m_target(path)
{
    enrol(std::nullopt);
}

GuardedFile::GuardedFile(const WriteTarget& file, const QString& path, std::optional<FileIdentity> identity)
    : m_path(path)
    , m_target(file.Duplicate())
{
    enrol(identity);
}

void GuardedFile::enrol(std::optional<FileIdentity> identity)
{
    // Held from now on; a file read before and gone from its name since is
    // known by its numbers only.
    const int held = m_target.IsValid() ? ::openat(m_target.Folder(), m_target.Name().constData(),
                                                   O_PATH | O_NOFOLLOW | O_CLOEXEC)
                                        : -1;
    struct stat status {};
    const bool found = held >= 0 && ::fstat(held, &status) == 0 && !S_ISLNK(status.st_mode)
                    && (!identity || FileIdentity::Of(status) == *identity);
    const QMutexLocker lock(&g_guardsMutex);
    if (found) {
        hold(held);
    } else {
        if (held >= 0)
            ::close(held);
        // The name leads nowhere, to a link or to a file other than the one read, so nothing is
        // held; a given identity still lets covers() recognise the file.
        m_identity = identity;
    }
    g_guards.append(this);
}

GuardedFile::~GuardedFile()
{
    const QMutexLocker lock(&g_guardsMutex);
    g_guards.removeOne(this);
    hold(-1);
}

void GuardedFile::hold(int held)
{
    // Renew() swaps one file for another here; the destructor passes -1 just to close.
    if (m_held >= 0)
        ::close(m_held);
    m_held = held;
    struct stat status {};
    if (held >= 0 && ::fstat(held, &status) == 0)
        m_identity = FileIdentity::Of(status);
}

bool GuardedFile::covers(const WriteTarget& target) const
{
    if (m_target.IsSameFile(target))
        return true;
    struct stat status {};
    return m_identity && target.Status(status) && FileIdentity::Of(status) == *m_identity;
}

bool GuardedFile::Covers(const WriteTarget& target) const
{
    const QMutexLocker lock(&g_guardsMutex);
    return covers(target);
}

QString GuardedFile::guardRefusal(const WriteTarget& target, const GuardedFile* own)
{
    // The mutex is not recursive, so the loop calls covers(); Covers() would lock it again and
    // deadlock.
    const QMutexLocker lock(&g_guardsMutex);
    for (const GuardedFile* guard : std::as_const(g_guards)) {
        if (guard != own && guard->covers(target))
            return QStringLiteral("it would take the place of the job file %1").arg(guard->m_path);
    }
    return QString();
}

void GuardedFile::Renew(int held)
{
    const QMutexLocker lock(&g_guardsMutex);
    hold(held);
}

QString GuardedFile::RefusalFor(const WriteTarget& target, const GuardedFile* own, KeptFile kept)
{
    QString refusal = guardRefusal(target, own);
    // Settled before the permission check can fill `refusal`: with UsersOwn, a guard's refusal is
    // counted but a missing write right is not.
    const bool counted = !refusal.isEmpty() || kept == KeptFile::Refused;
    if (refusal.isEmpty())
        refusal = writeRightRefusal(target);
    if (counted && !refusal.isEmpty())
        ++g_refusedWrites;
    return refusal;
}

int GuardedFile::RefusedWrites()
{
    return g_refusedWrites;
}

}
