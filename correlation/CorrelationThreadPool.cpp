#include "correlation/CorrelationThreadPool.h"

#include "platform/memory/AddressSpace.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

struct CCorrelationThreadPool::Loop
{
    const std::function<void(int)>* item = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    // Items finished; written and read under the mutex.
    int done = 0;
    // The first exception an item threw, for the caller.
    std::exception_ptr failure;
};

namespace {

std::mutex g_sharedMutex;
int g_sharedThreadCount = 0;
std::unique_ptr<CCorrelationThreadPool> g_shared;

}

CCorrelationThreadPool::CCorrelationThreadPool(int threadCount)
    : m_wantedThreads(threadCount > 0 ? threadCount : std::max(1, int(std::thread::hardware_concurrency())))
{
    StartMissingThreads();
}

// Fewer threads where the memory left holds no more stacks, or the system
// makes no more: the loops run on the callers' threads as well.
bool CCorrelationThreadPool::StartMissingThreads()
{
    if (m_threadCount.load() >= m_wantedThreads)
        return true;
    std::lock_guard lock(m_startMutex);
    while (!m_closed && int(m_threads.size()) < m_wantedThreads) {
        if (!tw::memory::CanStartThreads()) {
            m_lastRefusal = tw::memory::ThreadRefusal::Memory;
            break;
        }
        try {
            m_threads.emplace_back([this] { ThreadProcedure(); });
        } catch (const std::system_error&) {
            m_lastRefusal = tw::memory::WhyThreadRefused();
            break;
        }
        m_threadCount = int(m_threads.size());
    }
    return !m_threads.empty();
}

// A job still running may enter a loop and ask for the threads that are
// missing: once closed, the pool makes none, so the threads joined are all
// it ever made. They are joined outside the start mutex, which that job may
// be waiting for.
CCorrelationThreadPool::~CCorrelationThreadPool()
{
    {
        std::lock_guard lock(m_startMutex);
        m_closed = true;
    }
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

CCorrelationThreadPool& CCorrelationThreadPool::Shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared)
        g_shared = std::make_unique<CCorrelationThreadPool>(g_sharedThreadCount);
    return *g_shared;
}

void CCorrelationThreadPool::SetSharedThreadCount(int threadCount)
{
    std::lock_guard lock(g_sharedMutex);
    g_sharedThreadCount = threadCount;
    g_shared.reset();
}

bool CCorrelationThreadPool::Post(std::function<void()> job)
{
    if (!StartMissingThreads())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void CCorrelationThreadPool::WorkOn(Loop& loop)
{
    int finishedHere = 0;
    std::exception_ptr failure;
    for (int i = loop.next.fetch_add(1); i < loop.count; i = loop.next.fetch_add(1)) {
        try {
            (*loop.item)(i);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        ++finishedHere;
    }
    if (finishedHere == 0)
        return;
    std::lock_guard lock(loop.mutex);
    if (failure && !loop.failure)
        loop.failure = failure;
    loop.done += finishedHere;
    if (loop.done == loop.count)
        loop.finished.notify_all();
}

void CCorrelationThreadPool::ParallelFor(int count, const std::function<void(int)>& item)
{
    if (count <= 0)
        return;
    StartMissingThreads();
    auto loop = std::make_shared<Loop>();
    loop->item = &item;
    loop->count = count;
    int helpers = 0;
    {
        std::lock_guard lock(m_mutex);
        helpers = std::min(count - 1, m_idleThreads);
        for (int i = 0; i < helpers; ++i)
            m_loops.push_back(loop);
        if (count > 1)
            m_open.push_back(loop);
    }
    if (helpers > 0) {
        if (helpers == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }
    WorkOn(*loop);
    if (count > 1) {
        std::lock_guard lock(m_mutex);
        m_open.erase(std::find(m_open.begin(), m_open.end(), loop));
    }
    std::unique_lock lock(loop->mutex);
    loop->finished.wait(lock, [&] { return loop->done == loop->count; });
    // Entries of this loop still queued find no item left; they hold the
    // loop by shared ownership, never the caller's item.
    if (loop->failure)
        std::rethrow_exception(loop->failure);
}

void CCorrelationThreadPool::ThreadProcedure()
{
    for (;;) {
        std::shared_ptr<Loop> loop;
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            // A thread that comes free with no job waiting joins a loop
            // under way: the last runs of a matrix then share out the rest
            // of their segments instead of leaving this thread idle.
            loop = OpenLoop();
            if (!loop && m_jobs.empty()) {
                ++m_idleThreads;
                m_wake.wait(lock, [this] { return m_quit || !m_loops.empty() || !m_jobs.empty(); });
                --m_idleThreads;
            }
            if (m_quit) {
                return;
            } else if (!m_jobs.empty()) {
                loop.reset();
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                ++m_jobThreads;
            } else if (!loop) {
                loop = std::move(m_loops.front());
                m_loops.pop_front();
            }
        }
        if (loop) {
            WorkOn(*loop);
        } else {
            job();
            std::lock_guard lock(m_mutex);
            --m_jobThreads;
        }
    }
}

int CCorrelationThreadPool::GetThreadsWithoutJob() const
{
    std::lock_guard lock(m_mutex);
    return std::max(0, m_threadCount.load() - m_jobThreads - int(m_jobs.size()));
}

std::shared_ptr<CCorrelationThreadPool::Loop> CCorrelationThreadPool::OpenLoop() const
{
    for (const std::shared_ptr<Loop>& loop : m_open) {
        if (loop->next.load() < loop->count)
            return loop;
    }
    return nullptr;
}
