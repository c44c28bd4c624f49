#pragma once

#include "document/Distances.h"
#include "document/EndGraph.h"
#include "document/LoggerPair.h"
#include "document/PathSearch.h"

#include <QList>
#include <cstddef>
#include <optional>
#include <vector>

namespace tw::document {

// The paths of enabled pipes from logger B to logger A, in the order of a
// depth-first walk from B: when an end is expanded its neighbours are
// listed, those that are logger A found as paths at once, and then each
// other neighbour is walked in turn. No path visits an end twice.
//
// Every simple path of a meshed network is far too many to list, so the
// walk only goes where a path that matters can still lie: into an end from
// which logger A can be reached without going back over the branch, and
// not into one where every such path is too long. Where the shortest
// length is above 0 the walk looks for the first path of that length, and
// the shortest length of a path on from each end is known exactly, so
// every step the walk takes leads to that path. Where a path of length 0
// joins the loggers the first path comes first the same way; the shortest
// path above 0 after it is bounded by walks that may turn back, which can
// leave many branches to try in a meshed network of pipes without length:
// there the walk gives up after a fixed amount of work and keeps the best
// path it has. The walk is iterative, so a long chain of pipes cannot
// exhaust the stack.
//
// Searching the shortest lengths again at each step costs a search of the
// whole network per step, so the search uses this walk only where the
// quicker ways cannot answer: for every dead end, beside a path of length
// 0, and where pipes without length led the ShortestPathWalk astray.
class PathEnumerator
{
public:
    // How much work the walk for a path above 0 beside one of length 0 may
    // do: many times what any real network needs, a fraction of a second.
    static constexpr long long kWorkLimit = 10'000'000;

    PathEnumerator(const EndGraph& graph, const CLoggerPair& pair);

    // How many paths there are, counted up to `limit`.
    int Count(int limit);

    // The first path, in walk order, with the smallest length above 0; the
    // first path when none has a length above 0. `pathCount` is what Count
    // gave: the only path needs no comparing.
    PathSearchResult::Path Choose(int pathCount);

    // The chosen path's pipes from logger A towards B, up to a step
    // without one.
    const QList<qint16>& ChosenPipes() const { return m_chosenPipes; }

private:
    struct Frame
    {
        std::vector<int> children;
        std::size_t next = 0;
        // The position of the last child that is not logger A.
        std::size_t lastCandidate = 0;
        // Whether logger A is reached only through the last candidate, so
        // far as the reachability tests have told: true while no child is
        // logger A and every child tested has no way on to it.
        bool onlyThroughLast = true;
        // Per child, once needed: whether logger A can be reached from it
        // without going back over the branch, the shortest length of a path
        // through it, and a bound below that of one longer than 0.
        bool bounded = false;
        std::vector<bool> reached;
        std::vector<float> anyLength;
        std::vector<float> positiveLength;
    };

    void Walk();

    // Lists the end's neighbours off the branch; a neighbour that is logger
    // A is a path, and so is a dead end when any end will do.
    Frame Expand(int node);

    // Whether a path that counts can lie through the child at `position`.
    // While the path looked for is still ahead, the node walked into has
    // one on from it: when every other child was refused it goes through
    // the last one, which needs no test.
    bool Worth(Frame& frame, std::size_t position);

    // Whether logger A can be reached from the child at `position` without
    // going back over the branch. Every end on the branch was walked into
    // because logger A could be reached from it so, which it can then only
    // through one of its children: when no other can, the last one can, so
    // a chain of ends with one way on is walked without a test at each.
    bool Reachable(Frame& frame, std::size_t position);

    // The lengths of the paths through each child of the branch's last end,
    // measured on from logger A as a found path is.
    void Bound(Frame& frame);

    // A length from logger A to the child, carried on along the branch.
    float Completed(float toChild, int child) const;

    // Only the walk for a path above 0 beside one of length 0, and the walk
    // to every dead end, can run long; each ends with the best path found.
    bool OutOfWork() const { return m_countLimit == 0 && !m_shortest && m_found > 0 && m_work > kWorkLimit; }

    bool CanReachTarget(int from);

    // One path, `branch` from the root to the found end (empty for a root
    // that touches no pipe). A later path replaces the chosen one only when
    // its length is above 0 and the chosen one has none or is longer.
    void Found(const std::vector<int>& branch);

    const EndGraph& m_graph;
    const int m_root;
    const PipeEnd m_rootEnd;
    const int m_target;
    const bool m_everyDeadEnd;
    std::vector<bool> m_onBranch;
    std::vector<int> m_branch;
    // The length of each branch step, from its end back to the one before.
    std::vector<float> m_steps;
    // Ends reached by the current reachability test carry its generation.
    std::vector<int> m_seen;
    int m_generation = 0;
    std::vector<int> m_queue;

    int m_countLimit = 0;
    int m_found = 0;
    bool m_done = false;
    bool m_onlyPath = false;
    long long m_work = 0;
    std::optional<float> m_shortest;
    PathSearchResult::Path m_chosen;
    QList<qint16> m_chosenPipes;
};

}
