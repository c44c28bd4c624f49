#include "platform/text/GuardedFile.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <sys/stat.h>

namespace tw::text {

namespace {

// Writers run on worker threads too (exports, counters).
QMutex g_guardsMutex;
QList<const GuardedFile*> g_guards;
std::atomic<int> g_refusedWrites {0};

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
    struct stat status {};
    if (!identity && m_target.Status(status) && !S_ISLNK(status.st_mode))
        identity = FileIdentity {status.st_dev, status.st_ino};
    m_known = identity.has_value();
    m_device = identity ? identity->device : 0;
    m_inode = identity ? identity->inode : 0;
    const QMutexLocker lock(&g_guardsMutex);
    g_guards.append(this);
}

GuardedFile::~GuardedFile()
{
    const QMutexLocker lock(&g_guardsMutex);
    g_guards.removeOne(this);
}

bool GuardedFile::covers(const WriteTarget& target) const
{
    if (m_target.IsSameFile(target))
        return true;
    struct stat status {};
    return m_known && target.Status(status) && status.st_dev == m_device && status.st_ino == m_inode;
}

bool GuardedFile::Covers(const WriteTarget& target) const
{
    const QMutexLocker lock(&g_guardsMutex);
    return covers(target);
}

void GuardedFile::Renew(dev_t device, ino_t inode)
{
    const QMutexLocker lock(&g_guardsMutex);
    m_known = true;
    m_device = device;
    m_inode = inode;
}

QString GuardedFile::RefusalFor(const WriteTarget& target, const GuardedFile* own)
{
    const QMutexLocker lock(&g_guardsMutex);
    for (const GuardedFile* guard : std::as_const(g_guards)) {
        if (guard != own && guard->covers(target)) {
            ++g_refusedWrites;
            return QStringLiteral("it would take the place of the job file %1").arg(guard->m_path);
        }
    }
    return QString();
}

int GuardedFile::RefusedWrites()
{
    return g_refusedWrites;
}

}
