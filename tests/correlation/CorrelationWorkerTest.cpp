/*
 * Runs a correlation worker on a synthetic pair of recordings with a known delay, and checks how
 * its runs end, what progress they tell and which result the worker keeps. A test sets pipe,
 * recordings and band, calls StartWork and blocks on the end notice for the returned run id,
 * because the outcome arrives through callbacks. The callbacks have to be in place before
 * StartWork so that no notice is missed. The last tests let a look-ahead make the run in a
 * separate pool and compare the outcome bit for bit with a reference run.
 */
#include "correlation/CorrelationWorker.h"

#include "correlation/CorrelationLookAhead.h"
#include "correlation/CorrelationThreadPool.h"

#include "SyntheticPair.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {

// A 100 m pipe at 1250 m/s sampled at 4800 Hz: 384 samples of travel, N = 2048.
constexpr float kLength = 100.0f;
constexpr float kVelocity = 1250.0f;
constexpr float kRate = 4800.0f;
// Ten seconds of signal at 4800 Hz.
constexpr int kSampleCount = 48000;
// Has to stay within 1 to 384: the curve covers 384 lags on either side and has no element for lag
// 0.
constexpr int kDelay = 37;
const FrequencyBand kLeakBand(300, 1500);

// Built on first use and then shared, so every run in these tests correlates the same samples.
const SyntheticPair& Pair()
{
    static const SyntheticPair pair = MakeDelayedPair(kSampleCount, kDelay, 0.5, 4321u);
    return pair;
}

// Collects the end notices of a worker's runs on the test's thread.
class RunWaiter
{
public:
    // The callbacks hold a bare pointer to this waiter, so a test waits for the runs it started
    // before the waiter goes out of scope.
    explicit RunWaiter(CCorrelationWorker& worker)
    {
        worker.SetNotifications(
            [this](std::uint64_t, int percent) {
                std::lock_guard lock(m_mutex);
                m_lastProgress = percent;
                // The action runs with the mutex held, so it must not call back into the waiter:
                // OnProgress, LastProgress or WaitFor would lock the same mutex again.
                if (m_onProgress)
                    m_onProgress(percent);
            },
            [this](const CorrelationRunEnd& end) {
                std::lock_guard lock(m_mutex);
                m_ends.push_back(end);
                // Notified under the lock, so WaitFor cannot return, and the waiter cannot be
                // destroyed, until this call is over.
                m_ended.notify_all();
            });
    }

    void OnProgress(std::function<void(int)> action)
    {
        std::lock_guard lock(m_mutex);
        m_onProgress = std::move(action);
    }

    // Searches the stored ends before it sleeps, so a run that ended before the call is found at
    // once. Wakes for another run's end, or for no reason, just lead to another search. Ends are
    // never removed; an id that never ends blocks for good.
    CorrelationRunEnd WaitFor(std::uint64_t runId)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            for (const CorrelationRunEnd& end : m_ends) {
                if (end.runId == runId)
                    return end;
            }
            m_ended.wait(lock);
        }
    }

    int LastProgress()
    {
        std::lock_guard lock(m_mutex);
        return m_lastProgress;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<CorrelationRunEnd> m_ends;
    std::function<void(int)> m_onProgress;
    // Stays -1 until the first progress notice.
    int m_lastProgress = -1;
};

// Gives the worker a complete set of parameters. Tests that need something missing or different
// override it afterwards.
void SetUpLeakRun(CCorrelationWorker& worker)
{
    const SyntheticPair& pair = Pair();
    worker.SetRecordings(std::make_shared<const std::vector<std::int16_t>>(pair.recording1),
                         std::make_shared<const std::vector<std::int16_t>>(pair.recording2), kSampleCount,
                         kRate);
    worker.SetPipe(kLength, kVelocity, false, 2);
    worker.SetBand(kLeakBand);
}

// The curve runs over lags +K ... +1, -1 ... -K; K = 384 here.
constexpr int kLeakElement = 384 - kDelay;

TEST(CorrelationWorker, RunCompletesWithTheLeakPeakAndFullProgress)
{
    CCorrelationWorker worker(1, 0, 3, 0, false);
    RunWaiter waiter(worker);
    SetUpLeakRun(worker);
    // Checked before StartWork: the length follows from the settings alone, without a run.
    EXPECT_EQ(worker.GetFftHalfLength(), 2048);

    const CorrelationRunEnd end = waiter.WaitFor(worker.StartWork());
    ASSERT_EQ(end.result, kCorrelationDone);
    ASSERT_TRUE(end.correlator);
    ASSERT_FALSE(end.correlator->GetPeaks().empty());
    // Lag +384 is element 0 and lag +1 is element 383, so the delay of 37 is expected at 384 - 37
    // = 347.
    EXPECT_EQ(end.correlator->GetPeaks().front().index, kLeakElement);
    EXPECT_EQ(end.correlator->GetBand(), kLeakBand);
    EXPECT_EQ(worker.GetResult(), end.correlator);
    // Nothing waits for progress after the end notice, so the run has to tell 100 before it tells
    // its end.
    EXPECT_EQ(waiter.LastProgress(), 100);
}

TEST(CorrelationWorker, RunsMissingThePipeTheRecordingsOrTheBandsFailAndKeepTheResult)
{
    struct Case {
        const char* name;
        std::function<void(CCorrelationWorker&)> setUp;
    };
    const std::vector<Case> cases = {
        {"no pipe", [](CCorrelationWorker& worker) {
             SetUpLeakRun(worker);
             worker.SetPipe(0.0f, kVelocity, false, 2);
         }},
        {"no recordings", [](CCorrelationWorker& worker) {
             worker.SetPipe(kLength, kVelocity, false, 2);
             worker.SetBand(kLeakBand);
         }},
        {"no bands", [](CCorrelationWorker& worker) {
             SetUpLeakRun(worker);
             // A named array, because SetBands can write clamped limits back into its argument.
             CFrequencyBandArray none;
             worker.SetBands(none);
         }},
        {"recordings shorter than a segment", [](CCorrelationWorker& worker) {
             SetUpLeakRun(worker);
             auto shortRecording = std::make_shared<const std::vector<std::int16_t>>(100, 0);
             worker.SetRecordings(shortRecording, shortRecording, kSampleCount, kRate);
         }},
    };
    for (const Case& c : cases) {
        // A fresh worker per case has no earlier result, so the result a failed run leaves in
        // place is null.
        CCorrelationWorker worker(1, 0, 3, 0, false);
        RunWaiter waiter(worker);
        c.setUp(worker);
        const CorrelationRunEnd end = waiter.WaitFor(worker.StartWork());
        EXPECT_EQ(end.result, kCorrelationFailed) << c.name;
        EXPECT_FALSE(end.correlator) << c.name;
        EXPECT_FALSE(worker.GetResult()) << c.name;
    }
}

TEST(CorrelationWorker, CancelledRunEndsAsCancelledAndTheNextRunInTheSameWorkerCompletes)
{
    CCorrelationWorker worker(1, 0, 3, 0, false);
    RunWaiter waiter(worker);
    SetUpLeakRun(worker);
    // Cancel from inside the first prepared segment, as a user's click would
    // arrive while segments are being prepared.
    waiter.OnProgress([&worker](int percent) {
        // Holds for later notices too, so the action has to be removed before another run can
        // complete.
        if (percent >= 10)
            worker.Cancel();
    });
    const std::uint64_t cancelledRun = worker.StartWork();
    const CorrelationRunEnd cancelled = waiter.WaitFor(cancelledRun);
    EXPECT_EQ(cancelled.result, kCorrelationCancelled);
    EXPECT_FALSE(worker.GetResult());

    waiter.OnProgress({});
    const std::uint64_t nextRun = worker.StartWork();
    // The waiter still stores the cancelled end; with a reused id WaitFor would return that old
    // end at once.
    EXPECT_NE(nextRun, cancelledRun);
    const CorrelationRunEnd done = waiter.WaitFor(nextRun);
    EXPECT_EQ(done.result, kCorrelationDone);
    ASSERT_TRUE(done.correlator);
    EXPECT_EQ(done.correlator->GetPeaks().front().index, kLeakElement);
}

// The check is that reset returns: a destructor left waiting for its idle thread would hang the
// test here.
TEST(CorrelationWorker, WorkerDestroyedWhileIdleReturns)
{
    auto worker = std::make_unique<CCorrelationWorker>(1, 0, 3, 0, false);
    EXPECT_TRUE(worker->HasThread());
    worker.reset();
    SUCCEED();
}

TEST(CorrelationWorker, WorkerDestroyedWhileRunningReturnsAndTheRunEndsCancelled)
{
    std::promise<void> running;
    std::promise<CorrelationRunResult> ended;
    // Keeps the promise from being set twice, which would throw.
    bool announced = false;
    auto worker = std::make_unique<CCorrelationWorker>(1, 0, 3, 0, false);
    // unique_ptr::reset clears its pointer before it deletes the object, so the callback needs its
    // own pointer to ask the worker during destruction.
    CCorrelationWorker* const runningWorker = worker.get();
    worker->SetNotifications(
        [&](std::uint64_t, int percent) {
            if (percent >= 10 && !announced) {
                announced = true;
                running.set_value();
                // Hold the run here until the destructor asked it to stop, so
                // a fast machine cannot finish it first.
                while (!runningWorker->IsStopRequested())
                    std::this_thread::yield();
            }
        },
        [&](const CorrelationRunEnd& end) { ended.set_value(end.result); });
    SetUpLeakRun(*worker);
    worker->StartWork();
    // Makes sure the destructor meets a run in progress, not one that has yet to start.
    running.get_future().wait();
    worker.reset();
    EXPECT_EQ(ended.get_future().get(), kCorrelationCancelled);
}

TEST(CorrelationWorker, BestBandIsTheHighestConfidenceWithTheLaterBandWinningTies)
{
    struct Case {
        std::vector<float> confidences;
        int best;
    };
    // An empty list gives 0, and ties go to the later band even at zero confidence: {0, 0} gives
    // 1. In {40, 40, 10} the second 40 replaces the first and 10 is too low to replace it, so the
    // answer is 1.
    const std::vector<Case> cases = {
        {{}, 0},
        {{0.0f}, 0},
        {{0.0f, 0.0f}, 1},
        {{40.0f, 30.0f}, 0},
        {{30.0f, 40.0f}, 1},
        {{40.0f, 40.0f, 10.0f}, 1},
        {{50.0f, 20.0f, 50.0f}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCorrelationWorker::BestBand(c.confidences), c.best) << ::testing::PrintToString(c.confidences);
}

// Identical bands score alike, so the tie rule of BestBand shows in a whole run: index 1 of 2.
TEST(CorrelationWorker, TwoEqualBandsKeepTheLaterOne)
{
    CCorrelationWorker worker(1, 0, 3, 0, false);
    RunWaiter waiter(worker);
    SetUpLeakRun(worker);
    CFrequencyBandArray bands;
    bands.Add(kLeakBand);
    bands.Add(kLeakBand);
    worker.SetBands(bands);
    const CorrelationRunEnd end = waiter.WaitFor(worker.StartWork());
    ASSERT_EQ(end.result, kCorrelationDone);
    EXPECT_EQ(end.correlator->GetBandIndex(), 1);
    EXPECT_EQ(end.correlator->GetBandCount(), 2);
}

TEST(CorrelationWorker, BandsAreClampedToHalfTheSampleRate)
{
    CCorrelationWorker worker(1, 0, 3, 0, false);
    SetUpLeakRun(worker);
    CFrequencyBandArray bands;
    bands.Add(FrequencyBand(300, 3000));
    worker.SetBands(bands);
    // SetBands changes the caller's array: 4800 / 2 = 2400 replaces the upper limit of 3000. The
    // rate has to be set before the bands for this.
    EXPECT_EQ(bands[0].high, 2400);
}

TEST(CorrelationWorker, CopyKeepsParametersAndResultAndRunsOnItsOwn)
{
    CCorrelationWorker worker(1, 0, 3, 0, false);
    RunWaiter waiter(worker);
    SetUpLeakRun(worker);
    ASSERT_EQ(waiter.WaitFor(worker.StartWork()).result, kCorrelationDone);

    CCorrelationWorker copy(worker);
    EXPECT_EQ(copy.GetResult(), worker.GetResult());
    EXPECT_EQ(copy.GetFftHalfLength(), 2048);
    EXPECT_EQ(copy.GetPipeLength(), kLength);
    RunWaiter copyWaiter(copy);
    const CorrelationRunEnd end = copyWaiter.WaitFor(copy.StartWork());
    EXPECT_EQ(end.result, kCorrelationDone);
    // Compares pointers: the copy first shares the worker's result object, and its own run makes a
    // new one without touching the worker's.
    EXPECT_NE(end.correlator, worker.GetResult());
}

// How the run a worker takes from a look-ahead was made: by a thread of the
// look-ahead's pool before the worker asked, by the worker itself (its pool
// still busy, the run dropped, or the worker's settings changed since).
enum class Ahead { MadeAhead, TakenOver, Dropped, SettingsChanged };

struct AheadCase
{
    Ahead how;
    // Thread count of the shared pool, not of the look-ahead's pool, which has one thread in every
    // case.
    int threads;
};

class LookAheadRuns : public testing::TestWithParam<AheadCase>
{
};

// Flattens the curve, then index, value and position of each peak, into one vector whose
// comparison allows no tolerance. A curve of 768 elements with two peaks gives 768 + 6 = 774
// floats.
std::vector<float> PeakBits(const CCrossCorrelator& correlator)
{
    std::vector<float> bits = correlator.GetCorrelationCurve();
    for (const CorrelationPeak& peak : correlator.GetPeaks())
        bits.insert(bits.end(), {float(peak.index), peak.value, peak.position});
    return bits;
}

// Returns once every job posted to the pool before has ended.
void Drain(CCorrelationThreadPool& pool)
{
    // Relies on a pool with one thread, where this job cannot start while an earlier one is
    // running. With more threads it could finish before them.
    std::promise<void> done;
    ASSERT_TRUE(pool.Post([&] { done.set_value(); }));
    done.get_future().wait();
}

// Whoever makes the run, the worker ends with the bits of a run of its own
// settings, and tells its progress up to 100.
TEST_P(LookAheadRuns, AWorkerTakesTheBitsOfItsOwnRun)
{
    const AheadCase& param = GetParam();
    CCorrelationThreadPool::SetSharedThreadCount(param.threads);
    const FrequencyBand ownBand(200, 1200);
    CCorrelationWorker reference(1, 0, 3, 0, false);
    RunWaiter referenceWaiter(reference);
    SetUpLeakRun(reference);
    if (param.how == Ahead::SettingsChanged)
        reference.SetBand(ownBand);
    const CorrelationRunEnd expected = referenceWaiter.WaitFor(reference.StartWork());
    ASSERT_EQ(expected.result, kCorrelationDone);

    // One thread is enough for a single blocking job to hold up the whole pool.
    CCorrelationThreadPool aheadPool(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Posted before Add, the blocker occupies the only thread until the release after the run's
    // end, so the worker has to make the run itself.
    if (param.how == Ahead::TakenOver)
        ASSERT_TRUE(aheadPool.Post([released] { released.wait(); }));
    auto lookAhead = std::make_shared<CCorrelationLookAhead>(aheadPool);
    CCorrelationWorker worker(1, 0, 3, 0, false);
    RunWaiter waiter(worker);
    SetUpLeakRun(worker);
    const CCorrelationLookAhead::Ticket ticket = lookAhead->Add(worker);
    ASSERT_TRUE(ticket);
    if (param.how == Ahead::MadeAhead)
        Drain(aheadPool);
    if (param.how == Ahead::Dropped)
        lookAhead->Drop(ticket);
    // Changed after Add, so the ticket stands for 300 to 1500 while the worker now wants 200 to
    // 1200. The outcome has to match the reference, which was run with the new band.
    if (param.how == Ahead::SettingsChanged)
        worker.SetBand(ownBand);
    worker.SetLookAhead(ticket);
    // A run made ahead has to leave exactly two entries here, the other ways any number but two,
    // and the last entry is 100 in all of them.
    std::vector<int> told;
    waiter.OnProgress([&](int percent) { told.push_back(percent); });
    const CorrelationRunEnd end = waiter.WaitFor(worker.StartWork());
    // Has to come before the final Drain, which would otherwise wait forever behind the blocker.
    release.set_value();

    ASSERT_EQ(end.result, kCorrelationDone);
    ASSERT_TRUE(end.correlator);
    EXPECT_EQ(worker.GetResult(), end.correlator);
    EXPECT_EQ(end.correlator->GetBand(), expected.correlator->GetBand());
    EXPECT_EQ(PeakBits(*end.correlator), PeakBits(*expected.correlator));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 100);
    // A run made ahead tells no steps in between; one made here all of them.
    EXPECT_EQ(told.size() == 2, param.how == Ahead::MadeAhead) << told.size();
    Drain(aheadPool);
    EXPECT_EQ(lookAhead->GetWaitingCount(), 0);
    // The count is static and outlives the test, so this case's number must not carry over to
    // later ones.
    CCorrelationThreadPool::SetSharedThreadCount(0);
}

// Reference and worker share the thread count of their case, so bits are compared within one
// count, not between 1, 3 and 8 threads.
INSTANTIATE_TEST_SUITE_P(CorrelationLookAhead, LookAheadRuns,
                         testing::Values(AheadCase{Ahead::MadeAhead, 1}, AheadCase{Ahead::MadeAhead, 8},
                                         AheadCase{Ahead::TakenOver, 1}, AheadCase{Ahead::TakenOver, 3},
                                         AheadCase{Ahead::Dropped, 8}, AheadCase{Ahead::SettingsChanged, 3}));

}
