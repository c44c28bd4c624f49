#include "app/ToolkitThreads.h"

#include "platform/memory/AddressSpace.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace {

// Made threads start within microseconds; this only bounds a wait for a
// thread that was never made.
constexpr int kStartMilliseconds = 10000;

}

bool StartToolkitThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Threads not even tried leave nothing behind in the pool.
    if (!tw::memory::CanStartThreads(std::size_t(count)))
        return false;
    // Each task holds its thread until every one has started, so that the
    // pool makes a thread for each instead of handing them to one.
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i) {
        pool->start([started, go] {
            started->release();
            go->acquire();
        });
    }
    const bool allStarted = started->tryAcquire(count, kStartMilliseconds);
    go->release(count);
    return allStarted;
}
