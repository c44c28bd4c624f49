#pragma once

#include "document/EndGraph.h"
#include "document/PathSearch.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace tw::document {

// Whether logger B and logger A are joined by no path, one, or more. The
// ways through a network fall into blocks: a pipe that is the only way
// between the two parts it joins (a bridge), or a group of ends that two
// ways or more join. Every path from B to A passes through the same blocks,
// and a block of two ways or more holds two paths between any two of its
// ends, so there is exactly one path when bridges alone lead from B to A.
// One depth-first walk over the ends tells the bridges, the walk keeping
// its own stack so that a long chain of pipes cannot exhaust the program's.
class PathBlocks
{
public:
    PathBlocks(const EndGraph& graph, int root, int target);

    // 0, 1, or kPathsCounted for more.
    int Count() const { return m_count; }
    // With one path, its ends from logger B to logger A.
    const std::vector<int>& OnlyPath() const { return m_onlyPath; }

private:
    static constexpr int kUnvisited = -1;

    // The ends reached from the root in walk order, each with the earliest
    // end its part of the walk leads back to without the pipe walked in by.
    void FindBridges(const EndGraph& graph, int root);

    // The pipe into a finished end is a bridge when nothing below it leads
    // back above it.
    void Leave(int node);

    // The walk's way from the root to the target is a path; it is the only
    // one when every pipe of it is a bridge.
    void Trace(int root, int target);

    std::vector<int> m_order; // by end: its place in the walk
    std::vector<int> m_low;
    std::vector<int> m_parent;
    std::vector<qsizetype> m_parentPipe;
    std::vector<bool> m_bridgeToParent;
    int m_count = 0;
    std::vector<int> m_onlyPath;
};

}
