#include "app/ToolkitThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Made threads start within microseconds; this only bounds a wait for a
// thread that was never made.
constexpr int kStartMilliseconds = 10000;

// As many threads of the program's own as the toolkit's pool will hold,
// alive together and then let go: the system says at once whether it makes
// them, where a thread the pool could not make would only leave its task
// waiting.
std::optional<tw::memory::ThreadRefusal> TryThreads(int count)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::optional<tw::memory::ThreadRefusal> refusal;
    std::vector<std::thread> threads;
    try {
        threads.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return release; });
            });
        }
    } catch (const std::system_error&) {
        // Asked while the others still hold their stacks.
        refusal = tw::memory::WhyThreadRefused();
    } catch (const std::bad_alloc&) {
        // The thread's own record did not fit in the heap.
        refusal = tw::memory::ThreadRefusal::Memory;
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    return refusal;
}

std::optional<tw::memory::ThreadRefusal> StartPoolThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Threads not even tried leave nothing behind in the pool.
    if (!tw::memory::CanStartThreads(std::size_t(count)))
        return tw::memory::ThreadRefusal::Memory;
    if (const auto refusal = TryThreads(count))
        return refusal;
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
    if (allStarted)
        return std::nullopt;
    return tw::memory::WhyThreadRefused();
}

}

std::optional<tw::memory::ThreadRefusal> StartToolkitThreads()
{
    // The pool's tasks and threads are records of the heap as well: one it
    // cannot hold is as much a thread that was not made.
    try {
        return StartPoolThreads();
    } catch (const std::bad_alloc&) {
        return tw::memory::ThreadRefusal::Memory;
    }
}
