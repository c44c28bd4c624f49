/*
 * Finds a shortest path by walking depth first from the root, guided by distances measured once
 * from the target. Find keeps three stacks of equal depth: the branch, the largest sum still
 * allowed at each end, and the next neighbour to try there. Worth filters the neighbours,
 * EndsAtTarget closes the path, and LargestBefore carries the allowance one step further.
 */
#include "document/ShortestPathWalk.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

namespace tw::document {

ShortestPathWalk::ShortestPathWalk(const EndGraph& graph, int root, int target)
    : m_graph(graph), m_root(root), m_target(target), m_distances(graph, target, NothingBlocked(graph)),
      m_onBranch(std::size_t(graph.Count()), false)
{
    long long ways = 0;
    for (int node = 0; node < graph.Count(); ++node)
        ways += 1 + qsizetype(graph.Neighbours(node).size());
    // Each node counts one plus its neighbours: a triangle of single pipes gives 3 * (1 + 2) = 9,
    // hence a limit of 36.
    m_workLimit = 4 * ways;
}

bool ShortestPathWalk::Find(std::vector<int>& branch)
{
    const float shortest = m_distances.Any(m_root);
    if (!(shortest > 0))
        return false;
    branch = {m_root};
    std::vector<float> allowance{shortest};
    std::vector<std::size_t> next{0};
    m_onBranch[std::size_t(m_root)] = true;
    bool expand = true;
    long long work = 0;
    while (!branch.empty() && work <= m_workLimit) {
        const int node = branch.back();
        const std::span<const int> neighbours = m_graph.Neighbours(node);
        const std::span<const float> steps = m_graph.Steps(node);
        // Tested only when a node has just joined the branch; coming back to it from a dead end
        // could not change the answer.
        if (expand && EndsAtTarget(node, allowance.back())) {
            branch.push_back(m_target);
            return true;
        }
        expand = false;
        std::size_t& position = next.back();
        const std::size_t from = position;
        while (position < neighbours.size() && !Worth(neighbours[position], steps[position], allowance.back()))
            ++position;
        work += 1 + qsizetype(position - from);
        if (position == neighbours.size()) {
            m_onBranch[std::size_t(node)] = false;
            branch.pop_back();
            allowance.pop_back();
            next.pop_back();
            continue;
        }
        const int child = neighbours[position];
        const float step = steps[position];
        // Must precede the push onto `next`, which may move the stack's storage and leave this
        // reference dangling.
        ++position;
        branch.push_back(child);
        allowance.push_back(LargestBefore(step, allowance.back()));
        next.push_back(0);
        m_onBranch[std::size_t(child)] = true;
        expand = true;
    }
    for (int end : branch)
        m_onBranch[std::size_t(end)] = false;
    return false;
}

std::vector<bool> ShortestPathWalk::NothingBlocked(const EndGraph& graph)
{
    return std::vector<bool>(std::size_t(graph.Count()), false);
}

bool ShortestPathWalk::EndsAtTarget(int node, float allowance) const
{
    const std::span<const int> neighbours = m_graph.Neighbours(node);
    const auto found = std::find(neighbours.begin(), neighbours.end(), m_target);
    // The sum starts at the target, so this first step is compared with the allowance on its own.
    return found != neighbours.end() && m_graph.Steps(node)[std::size_t(found - neighbours.begin())] <= allowance;
}

bool ShortestPathWalk::Worth(int child, float step, float allowance) const
{
    if (child == m_target || m_onBranch[std::size_t(child)] || !m_distances.Reached(child))
        return false;
    const float through = m_distances.Any(child) + step;
    return through <= allowance;
}

float ShortestPathWalk::LargestBefore(float step, float allowance)
{
    std::uint32_t low = 0;
    // Non-negative floats sort like their bit patterns. A plain subtraction could miss sums that
    // rounding still admits: with step 1 and allowance 1 it gives 0, yet 2^-24 + 1 also rounds to
    // 1.
    std::uint32_t high = std::bit_cast<std::uint32_t>(allowance);
    while (low < high) {
        // Rounds up so that `low = middle` always advances; with 4 and 5, rounding down would
        // repeat 4 forever.
        const std::uint32_t middle = low + (high - low + 1) / 2;
        if (std::bit_cast<float>(middle) + step <= allowance)
            low = middle;
        else
            high = middle - 1;
    }
    return std::bit_cast<float>(low);
}

}
