#include "platform/text/GuardedFile.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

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
    const QMutexLocker lock(&g_guardsMutex);
    g_guards.append(this);
}

GuardedFile::~GuardedFile()
{
    const QMutexLocker lock(&g_guardsMutex);
    g_guards.removeOne(this);
}

QString GuardedFile::RefusalFor(const WriteTarget& target)
{
    const QMutexLocker lock(&g_guardsMutex);
    for (const GuardedFile* guard : std::as_const(g_guards)) {
        if (guard->m_target.IsSameFile(target)) {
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
