#pragma once

#include "platform/memory/AddressSpace.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The threads every correlation of the program runs on, made once and kept:
// a thread made per run would start each run on fresh memory pages, and
// runs that each keep to one thread leave the other cores idle.
//
// Two kinds of work come in. A job (a worker's whole run) takes a thread
// until it ends. A parallel loop spreads the items of one stage of a run over
// the threads that are free when it begins or come free while it runs and
// the caller's own, and returns once all are done. A thread that comes free
// takes a waiting job before it helps a loop: whole runs side by side keep
// every thread busy without the hand-overs of items, so the items of a run
// are shared out only while there are fewer runs than threads. The caller
// works on its own loop as well, so a loop always ends, even when every pool
// thread is busy with a job.
class CCorrelationThreadPool
{
public:
    // threadCount below 1 means one per core.
    explicit CCorrelationThreadPool(int threadCount = 0);
    // Waits for the jobs in progress; jobs not yet begun are dropped.
    ~CCorrelationThreadPool();

    CCorrelationThreadPool(const CCorrelationThreadPool&) = delete;
    CCorrelationThreadPool& operator=(const CCorrelationThreadPool&) = delete;

    // The program's pool, one thread per core unless SetSharedThreadCount
    // asked for another number before its first use.
    static CCorrelationThreadPool& Shared();
    // For measurements at a given number of threads: the shared pool is
    // made anew with that many. Only while no correlation runs or waits.
    static void SetSharedThreadCount(int threadCount);

    // Threads running, 0 when none could be made.
    int GetThreadCount() const { return m_threadCount.load(); }
    // Makes the threads that could not be made so far, as far as the system
    // makes them now: a pool made while memory was short gets its threads
    // once it is back. Post and ParallelFor call it. Whether the pool has a
    // thread.
    bool StartMissingThreads();
    // Why the last thread the pool asked for was refused.
    tw::memory::ThreadRefusal GetLastRefusal() const { return m_lastRefusal.load(); }
    // Threads that neither run a job nor have one waiting for them: the
    // most that can help a loop begun now.
    int GetThreadsWithoutJob() const;

    // Runs the job on a pool thread; false when the pool has no thread.
    bool Post(std::function<void()> job);

    // Calls item(i) for every i of 0 ... count-1, each once, on the free
    // threads and the caller's; returns when every call has returned. The
    // first exception an item threw is thrown on to the caller then.
    void ParallelFor(int count, const std::function<void(int)>& item);

private:
    struct Loop;

    void ThreadProcedure();
    static void WorkOn(Loop& loop);
    // A loop of several items whose caller still works on it, with items
    // left; under m_mutex.
    std::shared_ptr<Loop> OpenLoop() const;

    mutable std::mutex m_mutex;
    // A thread without work sleeps here until a job, a loop or the quit
    // comes: a thread that looked for work in a loop would take the
    // processor from the threads that have some.
    std::condition_variable m_wake;
    bool m_quit = false;
    std::deque<std::shared_ptr<Loop>> m_loops;
    // The loops under way, for threads that come free while they run.
    std::vector<std::shared_ptr<Loop>> m_open;
    std::deque<std::function<void()>> m_jobs;
    // Threads waiting for work, and threads running a job.
    int m_idleThreads = 0;
    int m_jobThreads = 0;
    // The threads wanted and those made: made only under m_startMutex and
    // while the pool is not closed, which the destructor does under it
    // before it joins them.
    int m_wantedThreads = 0;
    std::mutex m_startMutex;
    bool m_closed = false;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_threadCount{0};
    std::atomic<tw::memory::ThreadRefusal> m_lastRefusal{tw::memory::ThreadRefusal::Memory};
};
