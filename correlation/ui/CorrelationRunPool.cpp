/*
 * Moves cells from a waiting queue into a running set and starts each as it moves. Submit and
 * Ended both finish in StartWaiting, so a run whose end is not reported through Ended or Forget
 * keeps its place taken.
 */
#include "correlation/ui/CorrelationRunPool.h"

#include "correlation/ui/CorrelationGridCell.h"

#include <algorithm>
#include <thread>

int CCorrelationRunPool::DefaultLimit()
{
    return 2 * std::max(1, int(std::thread::hardware_concurrency()));
}

CCorrelationRunPool::CCorrelationRunPool(int limit)
    : m_limit(std::max(1, limit))
{
}

void CCorrelationRunPool::Submit(CCorrelationGridCell* cell)
{
    m_waiting.push_back(cell);
    StartWaiting();
}

void CCorrelationRunPool::Ended(CCorrelationGridCell* cell)
{
    m_running.erase(cell);
    StartWaiting();
}

void CCorrelationRunPool::Forget(CCorrelationGridCell* cell)
{
    m_running.erase(cell);
    Withdraw(cell);
}

bool CCorrelationRunPool::Withdraw(CCorrelationGridCell* cell)
{
    const auto found = std::find(m_waiting.begin(), m_waiting.end(), cell);
    if (found == m_waiting.end())
        return false;
    m_waiting.erase(found);
    return true;
}

void CCorrelationRunPool::StartWaiting()
{
    while (int(m_running.size()) < m_limit && !m_waiting.empty()) {
        CCorrelationGridCell* cell = m_waiting.front();
        m_waiting.pop_front();
        // The cell is off the queue and counted as running before BeginRun, so a call back into
        // the pool from there finds both up to date.
        m_running.insert(cell);
        m_peakRunning = std::max(m_peakRunning, int(m_running.size()));
        cell->BeginRun();
    }
}
