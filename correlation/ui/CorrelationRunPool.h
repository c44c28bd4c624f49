#pragma once

#include <deque>
#include <set>

class CCorrelationGridCell;

// Bounds how many matrix cells correlate at once. A matrix of many pairs
// started together would otherwise hand every pair's run to the correlation
// threads at once; the pool lets twice as many go as there are cores and
// starts the others in the order they were asked for as runs end. The runs
// beyond the cores wait on the correlation threads (holding no spectra), so
// a thread that comes free finds the next run there at once instead of
// waiting for this thread to start it. Used on the user-interface thread
// only.
class CCorrelationRunPool
{
public:
    // Twice the machine's cores, at least 2.
    static int DefaultLimit();

    explicit CCorrelationRunPool(int limit = DefaultLimit());

    // Starts the cell's run now, or once a running one ends.
    void Submit(CCorrelationGridCell* cell);
    // A cell's run ended: the next waiting cell starts.
    void Ended(CCorrelationGridCell* cell);
    // Takes a waiting cell out; false when it was not waiting.
    bool Withdraw(CCorrelationGridCell* cell);
    // A cell is being destroyed: it neither waits nor runs any more.
    void Forget(CCorrelationGridCell* cell);

    int GetLimit() const { return m_limit; }
    int GetRunningCount() const { return int(m_running.size()); }
    int GetWaitingCount() const { return int(m_waiting.size()); }
    // The most cells that ran at once since the pool was made.
    int GetPeakRunningCount() const { return m_peakRunning; }

private:
    void StartWaiting();

    int m_limit;
    std::set<CCorrelationGridCell*> m_running;
    std::deque<CCorrelationGridCell*> m_waiting;
    int m_peakRunning = 0;
};
