#pragma once

#include "correlation/CorrelationRunEnd.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CCorrelationThreadPool;
class CCorrelationWorker;

// Correlations worked out ahead of the window that will show them.
//
// A matrix run that walks its cells one after the other keeps one thread
// busy; the cells it will reach are known beforehand, though. Queued here
// in the walk's order, they are correlated whole, each on one thread of the
// pool, as threads come free; the walk's own worker then finds its run done
// (or takes it over when no thread has begun it yet). Every run is the one
// the walk's worker would have made, so no result depends on who made it or
// on the number of threads.
//
// Its threads never hold one another up: a worker whose run is under way on
// another thread correlates the queued runs meanwhile.
class CCorrelationLookAhead : public std::enable_shared_from_this<CCorrelationLookAhead>
{
public:
    struct Run;
    // What a worker is given to take its run from the look-ahead.
    struct Ticket
    {
        std::shared_ptr<CCorrelationLookAhead> lookAhead;
        std::shared_ptr<Run> run;
        explicit operator bool() const { return run != nullptr; }
    };

    // The pool's turns hold the look-ahead while runs wait: its owner drops
    // them (DropAll) when it no longer wants them.
    explicit CCorrelationLookAhead(CCorrelationThreadPool& pool);

    CCorrelationLookAhead(const CCorrelationLookAhead&) = delete;
    CCorrelationLookAhead& operator=(const CCorrelationLookAhead&) = delete;

    // Queues a run of the worker's present settings behind the runs queued
    // before. A null ticket when the pool has no thread.
    Ticket Add(const CCorrelationWorker& configured);
    // The run is not wanted any more: it is taken out of the queue, or
    // stopped when under way. A worker given its ticket makes the run itself.
    void Drop(const Ticket& ticket);
    void DropAll();
    // Returns once no run is under way: after DropAll, soon. Its owner
    // calls it before what the runs use (the program's statics) may go.
    void WaitUntilIdle();
    // Runs queued and not yet begun.
    int GetWaitingCount() const;

    // Whether the run was made to its end for a worker of the asker's
    // settings: Obtain then returns at once.
    bool IsMadeFor(const Run& run, const CCorrelationWorker& asker) const;

    // For the worker that shows the run: its end, with the run made by
    // `runHere` on the caller's thread when no thread has begun it; else
    // waited for, the caller making queued runs meanwhile. A run that was
    // stopped (dropped) before its end, or whose settings are no longer the
    // asker's, is made by `runHere` as well.
    CorrelationRunEnd Obtain(Run& run, const CCorrelationWorker& asker,
                             const std::function<CorrelationRunEnd()>& runHere);

private:
    // One turn of a pool thread: the next run waiting, then a new turn
    // behind the pool's other work.
    void Feed();
    // Under m_mutex: the next run waiting, marked as under way; null when
    // none waits.
    std::shared_ptr<Run> ClaimNext();
    void Execute(Run& run);

    CCorrelationThreadPool& m_pool;
    mutable std::mutex m_mutex;
    // Told whenever a run ends.
    std::condition_variable m_ended;
    std::deque<std::shared_ptr<Run>> m_waiting;
    std::vector<std::shared_ptr<Run>> m_underWay;
    // Turns posted to the pool and not yet ended; at most one per thread.
    int m_turns = 0;
};
