/*
 * Keeps a queue of correlation runs that pool threads and waiting callers both work through. A run
 * goes from Waiting to UnderWay to Ended, or from Waiting to Dropped. m_mutex guards the states,
 * both lists and the turn count, and is released while a correlation is computed. Add queues a run
 * and may post a turn; Feed and Obtain claim runs through ClaimNext and make them with Execute,
 * which wakes the waiters.
 */
#include "correlation/CorrelationLookAhead.h"

#include "correlation/CorrelationThreadPool.h"
#include "correlation/CorrelationWorker.h"

#include <algorithm>

struct CCorrelationLookAhead::Run
{
    enum class State { Waiting, UnderWay, Ended, Dropped };

    explicit Run(const CCorrelationWorker& configured)
        : worker(configured)
    {
    }

    // A copy of the configured worker, without notices: its run is the
    // walk's worker's run.
    CCorrelationWorker worker;
    State state = State::Waiting;
    CorrelationRunEnd end;
};

CCorrelationLookAhead::CCorrelationLookAhead(CCorrelationThreadPool& pool)
    : m_pool(pool)
{
}

CCorrelationLookAhead::Ticket CCorrelationLookAhead::Add(const CCorrelationWorker& configured)
{
    if (m_pool.GetThreadCount() < 1)
        return {};
    auto run = std::make_shared<Run>(configured);
    bool newTurn = false;
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(run);
        // With four threads and ten runs added in quick succession, the first four calls each post
        // a turn. The other runs need none, because each turn posts its own successor until the
        // queue is empty.
        newTurn = m_turns < m_pool.GetThreadCount();
        if (newTurn)
            ++m_turns;
    }
    if (newTurn)
        m_pool.Post([self = shared_from_this()] { self->Feed(); });
    return {shared_from_this(), run};
}

void CCorrelationLookAhead::Drop(const Ticket& ticket)
{
    if (!ticket)
        return;
    std::lock_guard lock(m_mutex);
    Run& run = *ticket.run;
    if (run.state == Run::State::Waiting) {
        // A run in state Waiting is in m_waiting, so the search finds it. State and queue change
        // under one lock to keep that true.
        m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), ticket.run));
        run.state = Run::State::Dropped;
    } else if (run.state == Run::State::UnderWay) {
        // A run that has just begun may miss the stop: its result is still
        // the run's own, only not needed.
        run.worker.Cancel();
    }
}

void CCorrelationLookAhead::DropAll()
{
    std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<Run>& run : m_waiting)
        run->state = Run::State::Dropped;
    m_waiting.clear();
    // Cancelled runs stay in m_underWay until Execute removes them, which is what WaitUntilIdle
    // waits for.
    for (const std::shared_ptr<Run>& run : m_underWay)
        run->worker.Cancel();
}

void CCorrelationLookAhead::WaitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return m_underWay.empty(); });
}

int CCorrelationLookAhead::GetWaitingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_waiting.size());
}

std::shared_ptr<CCorrelationLookAhead::Run> CCorrelationLookAhead::ClaimNext()
{
    if (m_waiting.empty())
        return nullptr;
    std::shared_ptr<Run> run = std::move(m_waiting.front());
    m_waiting.pop_front();
    run->state = Run::State::UnderWay;
    m_underWay.push_back(run);
    return run;
}

void CCorrelationLookAhead::Execute(Run& run)
{
    // Computed without the lock, so other threads can queue, claim and drop meanwhile. The caller
    // must hold its own shared pointer to the run, since the entry in m_underWay is erased below.
    CorrelationRunEnd end = run.worker.RunNow();
    std::lock_guard lock(m_mutex);
    run.end = std::move(end);
    run.state = Run::State::Ended;
    m_underWay.erase(std::find_if(m_underWay.begin(), m_underWay.end(),
                                  [&](const std::shared_ptr<Run>& item) { return item.get() == &run; }));
    // Wakes all waiters because they wait for different things: one for its own run, another for
    // an empty m_underWay.
    m_ended.notify_all();
}

// A turn makes one run and then queues a new turn, so that work posted to
// the pool meanwhile (a window's own run) is not held up by the whole queue.
void CCorrelationLookAhead::Feed()
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard lock(m_mutex);
        run = ClaimNext();
        // Finding the queue empty and giving up the turn happen under one lock. An Add that comes
        // later therefore sees the lower count and can post a new turn, so its run is not
        // stranded.
        if (!run) {
            --m_turns;
            return;
        }
    }
    Execute(*run);
    m_pool.Post([self = shared_from_this()] { self->Feed(); });
}

bool CCorrelationLookAhead::IsMadeFor(const Run& run, const CCorrelationWorker& asker) const
{
    {
        std::lock_guard lock(m_mutex);
        if (run.state != Run::State::Ended || run.end.result == kCorrelationCancelled)
            return false;
    }
    return run.worker.HasSameRunAs(asker);
}

CorrelationRunEnd CCorrelationLookAhead::Obtain(Run& run, const CCorrelationWorker& asker,
                                                const std::function<CorrelationRunEnd()>& runHere)
{
    if (!run.worker.HasSameRunAs(asker))
        return runHere();
    std::unique_lock lock(m_mutex);
    // Taking the run out of the queue keeps a pool thread from making it too. Marked as dropped,
    // it skips the loop and is made by runHere below.
    if (run.state == Run::State::Waiting) {
        m_waiting.erase(std::find_if(m_waiting.begin(), m_waiting.end(),
                                     [&](const std::shared_ptr<Run>& item) { return item.get() == &run; }));
        run.state = Run::State::Dropped;
    }
    while (run.state == Run::State::UnderWay) {
        // If this run is under way while B and C wait, the caller makes B, looks at its own run
        // again, and claims C only if that one is still not finished.
        if (std::shared_ptr<Run> other = ClaimNext()) {
            // Execute locks m_mutex itself, and a std::mutex cannot be locked twice by one thread.
            lock.unlock();
            Execute(*other);
            lock.lock();
        } else {
            // A wake-up may come from another run's end, so the loop tests the state again.
            m_ended.wait(lock);
        }
    }
    if (run.state == Run::State::Dropped || run.end.result == kCorrelationCancelled) {
        // Released first, so that a whole correlation on this thread does not block the queue.
        lock.unlock();
        return runHere();
    }
    return run.end;
}
