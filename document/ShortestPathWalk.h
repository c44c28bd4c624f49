#pragma once

#include "document/Distances.h"
#include "document/EndGraph.h"

#include <vector>

namespace tw::document {

// The first path, in the order of a depth-first walk from logger B, among
// those of the smallest length when that is above 0. The shortest length
// from logger A to each end, with nothing blocked, is searched once; from
// it the walk tells whether a path of the smallest length can still lie
// through a neighbour, and steps only into those. Where every pipe has a
// length the shortest way on from such a neighbour never comes back onto
// the branch, so the walk goes straight to the path. Pipes without length
// can make a way on look open that leads back over the branch: a walk that
// has done several times the work of crossing the whole network gives up,
// and leaves the choice to the search that blocks the branch at every step.
//
// Each length is a float sum from logger A's side; a path's length is the
// sum over its steps in that order. The walk keeps, for each end of its
// branch, the largest sum up to that end that still ends at the smallest
// length once the branch's steps back to B are added: comparing with it
// gives exactly what adding those steps would, without adding them again.
class ShortestPathWalk
{
public:
    ShortestPathWalk(const EndGraph& graph, int root, int target);

    // True with the path's ends from logger B to logger A in `branch`;
    // false when the smallest length is 0 or the walk gave up.
    bool Find(std::vector<int>& branch);

private:
    static std::vector<bool> NothingBlocked(const EndGraph& graph);

    // Whether a step from the node to logger A ends at the smallest length:
    // every pipe from the node to A has the first one's length.
    bool EndsAtTarget(int node, float allowance) const;

    // Whether a path of the smallest length can go on through `child`,
    // `step` away from the branch's last end.
    bool Worth(int child, float step, float allowance) const;

    // The largest sum x of 0 or more with x + step <= allowance. Float sums
    // grow with x, so a search over the floats' ordered bit patterns finds it.
    static float LargestBefore(float step, float allowance);

    const EndGraph& m_graph;
    const int m_root;
    const int m_target;
    const Distances m_distances;
    std::vector<bool> m_onBranch;
    long long m_workLimit = 0;
};

}
