#include "correlation/CorrelationThreadPool.h"
#include "fixtures/AddressSpaceLimit.h"
#include "platform/memory/AddressSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

// Holds pool threads in jobs until released.
class Latch
{
public:
    void Release() { m_open.set_value(); }
    void Wait() const { m_opened.wait(); }

private:
    std::promise<void> m_open;
    std::shared_future<void> m_opened = m_open.get_future().share();
};

TEST(CorrelationThreadPool, ALoopCallsEveryItemOnceOnTheFreeThreadsAndTheCaller)
{
    CCorrelationThreadPool pool(4);
    ASSERT_EQ(pool.GetThreadCount(), 4);
    for (const int count : {0, 1, 2, 7, 1000}) {
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
        pool.ParallelFor(count, [&](int i) { ++calls[std::size_t(i)]; });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(calls[std::size_t(i)].load(), 1) << "item " << i << " of " << count;
    }
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Threads that look for work in a loop between jobs, as the pool's threads
// must not: what the pool's threads would cost if they did.
class ThreadsLookingForWork
{
public:
    explicit ThreadsLookingForWork(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { LookForWork(); });
    }

    ~ThreadsLookingForWork()
    {
        m_quit = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

    bool Post(std::function<void()> job)
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        return true;
    }

private:
    void LookForWork()
    {
        while (!m_quit.load()) {
            std::function<void()> job;
            {
                std::lock_guard lock(m_mutex);
                if (!m_jobs.empty()) {
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                }
            }
            if (job)
                job();
        }
    }

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    std::atomic<bool> m_quit{false};
    std::vector<std::thread> m_threads;
};

// The processor time of the whole process for a round of short jobs a
// millisecond apart, as a matrix's window hands out its cells.
template <typename Threads>
double CpuSecondsForJobsAMillisecondApart(Threads& threads)
{
    constexpr int kJobs = 100;
    std::atomic<int> jobsDone{0};
    const double before = ProcessCpuSeconds();
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_TRUE(threads.Post([&] { ++jobsDone; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (jobsDone.load() < kJobs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ProcessCpuSeconds() - before;
}

// A thread that comes free sleeps until work comes. Waking it for a job
// costs some tens of microseconds, more the busier the machine is; threads
// that looked for work would burn the gaps between the jobs, and on a busy
// machine still their share of the cores. Both are measured by turns in
// this run, so that both meet the same load; of each, the round the rest of
// the machine disturbed least counts. The pool took a twentieth of theirs
// or less, on a quiet machine and with every core kept busy.
TEST(CorrelationThreadPool, ThreadsWithoutWorkUseNoProcessorTimeBetweenJobs)
{
    constexpr int kThreads = 8;
    double sleeping = std::numeric_limits<double>::max();
    double lookingForWork = std::numeric_limits<double>::max();
    for (int round = 0; round < 3; ++round) {
        {
            CCorrelationThreadPool pool(kThreads);
            sleeping = std::min(sleeping, CpuSecondsForJobsAMillisecondApart(pool));
        }
        ThreadsLookingForWork looking(kThreads);
        lookingForWork = std::min(lookingForWork, CpuSecondsForJobsAMillisecondApart(looking));
    }
    EXPECT_LT(sleeping, lookingForWork / 4) << "the pool's threads took " << sleeping << " s, threads looking for work "
                                            << lookingForWork << " s";
}

TEST(CorrelationThreadPool, ThreadsWithoutJobLeaveOutJobsRunningAndWaiting)
{
    CCorrelationThreadPool pool(2);
    EXPECT_EQ(pool.GetThreadsWithoutJob(), 2);
    Latch latch;
    std::atomic<int> jobsDone{0};
    const auto job = [&] {
        latch.Wait();
        ++jobsDone;
    };
    ASSERT_TRUE(pool.Post(job));
    EXPECT_EQ(pool.GetThreadsWithoutJob(), 1);
    ASSERT_TRUE(pool.Post(job));
    ASSERT_TRUE(pool.Post(job));
    EXPECT_EQ(pool.GetThreadsWithoutJob(), 0) << "two running, one waiting";
    latch.Release();
    while (jobsDone.load() < 3 || pool.GetThreadsWithoutJob() < 2)
        std::this_thread::yield();
    EXPECT_EQ(pool.GetThreadsWithoutJob(), 2);
}

TEST(CorrelationThreadPool, ALoopEndsWhileEveryThreadHoldsAJob)
{
    CCorrelationThreadPool pool(2);
    Latch latch;
    std::atomic<int> jobsDone{0};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pool.Post([&] {
            latch.Wait();
            ++jobsDone;
        }));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onCaller{0};
    pool.ParallelFor(50, [&](int) { onCaller += std::this_thread::get_id() == caller ? 1 : 0; });
    EXPECT_EQ(onCaller.load(), 50) << "the busy threads take none of the items";
    latch.Release();
    // The destructor waits for the jobs in progress.
    while (jobsDone.load() < 2)
        std::this_thread::yield();
}

TEST(CorrelationThreadPool, AThreadThatComesFreeJoinsALoopUnderWay)
{
    CCorrelationThreadPool pool(1);
    Latch latch;
    std::promise<void> jobEnded;
    ASSERT_TRUE(pool.Post([&] {
        latch.Wait();
        jobEnded.set_value();
    }));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onHelper{0};
    std::vector<std::atomic<int>> calls(400);
    // The only thread holds the job when the loop begins; the first item
    // lets it go, and the items go slowly enough for it to join.
    pool.ParallelFor(int(calls.size()), [&](int i) {
        ++calls[std::size_t(i)];
        if (i == 0) {
            latch.Release();
            jobEnded.get_future().wait();
        }
        if (std::this_thread::get_id() != caller)
            ++onHelper;
        else if (onHelper.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_GT(onHelper.load(), 0);
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].load(), 1) << "item " << i;
}

TEST(CorrelationThreadPool, WaitingJobsBeginInTheOrderPosted)
{
    CCorrelationThreadPool pool(1);
    Latch latch;
    std::mutex mutex;
    std::vector<int> order;
    std::promise<void> last;
    ASSERT_TRUE(pool.Post([&] { latch.Wait(); }));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(pool.Post([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            if (i == 4)
                last.set_value();
        }));
    }
    latch.Release();
    last.get_future().wait();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(CorrelationThreadPool, AnItemsExceptionReachesTheCallerAfterEveryOtherItem)
{
    CCorrelationThreadPool pool(3);
    std::atomic<int> calls{0};
    EXPECT_THROW(pool.ParallelFor(20,
                                  [&](int i) {
                                      ++calls;
                                      if (i == 5)
                                          throw std::runtime_error("item 5");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(calls.load(), 20);
}

}

namespace {

// A pool made under an address-space limit that holds no thread's stack
// beside the reserve, then given its threads by the first job once the
// limit is raised: 0 when it went so.
int ThreadsComeBackOnceMemoryDoes()
{
    rlimit previous {};
    ::getrlimit(RLIMIT_AS, &previous);
    if (!tw::test::LimitAddressSpace(tw::memory::kReserve / 2))
        return 1;
    CCorrelationThreadPool pool(2);
    const int threadsUnderTheLimit = pool.GetThreadCount();
    ::setrlimit(RLIMIT_AS, &previous);
    if (threadsUnderTheLimit != 0)
        return 2;
    std::promise<void> ran;
    if (!pool.Post([&] { ran.set_value(); }))
        return 3;
    if (ran.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return 4;
    return pool.GetThreadCount() == 2 ? 0 : 5;
}

}

// Run in a process of its own, as the limit binds the whole process.
TEST(CorrelationThreadPool, APoolMadeWhileMemoryWasShortStartsItsThreadsOnceItIsBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ThreadsComeBackOnceMemoryDoes()), ::testing::ExitedWithCode(0), "");
}

namespace {

// Threads of this process, from the kernel's own list.
int ProcessThreads()
{
    int threads = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            threads = std::stoi(line.substr(8));
    }
    return threads;
}

// A pool that got two of its three threads while memory was short is
// destroyed while a job of it runs. The pool's idle thread ends when the
// destruction begins; the job then finds memory back and enters a loop,
// which would make the missing thread. The loop runs on the job's own
// thread, and once the pool is gone every thread it made is joined: 0 when
// it went so.
int ALoopBegunWhileThePoolIsDestroyedMakesNoThread()
{
    rlimit previous{};
    ::getrlimit(RLIMIT_AS, &previous);
    rlimit stack{};
    ::getrlimit(RLIMIT_STACK, &stack);
    const std::size_t stackBytes = stack.rlim_cur == RLIM_INFINITY ? std::size_t(8) << 20 : stack.rlim_cur;
    const int threadsBefore = ProcessThreads();
    if (!tw::test::LimitAddressSpace(tw::memory::kReserve + 5 * stackBytes / 2))
        return 1;
    auto pool = std::make_unique<CCorrelationThreadPool>(3);
    if (pool->GetThreadCount() != 2)
        return 2;
    std::promise<void> running;
    std::atomic<int> items{0};
    // The pool's destructor waits for this job, so the job may use it.
    CCorrelationThreadPool* const destroyed = pool.get();
    const bool posted = pool->Post([&] {
        running.set_value();
        while (ProcessThreads() > threadsBefore + 1)
            std::this_thread::yield();
        ::setrlimit(RLIMIT_AS, &previous);
        destroyed->ParallelFor(8, [&](int) { ++items; });
    });
    if (!posted)
        return 3;
    running.get_future().wait();
    pool.reset();
    if (items.load() != 8)
        return 4;
    return ProcessThreads() == threadsBefore ? 0 : 5;
}

}

TEST(CorrelationThreadPool, ALoopBegunWhileThePoolIsDestroyedLeavesNoThreadUnjoined)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ALoopBegunWhileThePoolIsDestroyedMakesNoThread()), ::testing::ExitedWithCode(0), "");
}
