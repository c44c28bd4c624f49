#include "correlation/CorrelationThreadPool.h"
#include "platform/memory/AddressSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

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

// A thread that comes free sleeps until work comes. Between short jobs a
// millisecond apart, as a matrix's window hands out its cells, a thread
// that looked for work in a loop before it slept would burn a large part
// of every gap; sleeping threads use next to nothing.
// The processor time of one round of short jobs a millisecond apart.
double CpuSecondsForJobsAMillisecondApart(CCorrelationThreadPool& pool)
{
    constexpr int kJobs = 300;
    std::atomic<int> jobsDone{0};
    const double before = ProcessCpuSeconds();
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_TRUE(pool.Post([&] { ++jobsDone; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (jobsDone.load() < kJobs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ProcessCpuSeconds() - before;
}

TEST(CorrelationThreadPool, ThreadsWithoutWorkUseNoProcessorTimeBetweenJobs)
{
    CCorrelationThreadPool pool(8);
    // Waking a thread for each job costs some tens of microseconds: a round
    // takes about 0.02 s of processor time on a quiet machine and up to
    // 0.05 s while the rest of the test suite keeps every core busy. Threads
    // that look for work between jobs take 0.11 s or more in every round,
    // so the least of three rounds stays below 0.07 s only without them.
    constexpr double kMostSeconds = 0.07;
    double least = CpuSecondsForJobsAMillisecondApart(pool);
    for (int round = 1; round < 3 && least >= kMostSeconds; ++round)
        least = std::min(least, CpuSecondsForJobsAMillisecondApart(pool));
    EXPECT_LT(least, kMostSeconds);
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

// The address space the process has mapped now, in bytes.
std::size_t MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * std::size_t(::sysconf(_SC_PAGESIZE));
}

// A pool made under an address-space limit that holds no thread's stack
// beside the reserve, then given its threads by the first job once the
// limit is raised: 0 when it went so.
int ThreadsComeBackOnceMemoryDoes()
{
    rlimit previous {};
    ::getrlimit(RLIMIT_AS, &previous);
    const rlimit tight{rlim_t(MappedBytes() + tw::memory::kReserve / 2), previous.rlim_max};
    if (::setrlimit(RLIMIT_AS, &tight) != 0)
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
