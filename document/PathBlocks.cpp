/*
 * Tells whether one path or several join two ends of a graph, by finding bridges in a depth-first
 * walk. FindBridges numbers the ends and calls Leave on a finished one, which hands its low value
 * up and marks bridges; Trace then reads those marks along the parent links. The count stays 0
 * when an end is missing, both are the same, or the walk never reached the target.
 */
#include "document/PathBlocks.h"

#include <algorithm>
#include <span>

namespace tw::document {

PathBlocks::PathBlocks(const EndGraph& graph, int root, int target)
    : m_order(std::size_t(graph.Count()), kUnvisited), m_low(m_order.size(), 0),
      m_parent(m_order.size(), EndGraph::kNone), m_parentPipe(m_order.size(), -1),
      m_bridgeToParent(m_order.size(), false)
{
    if (root == EndGraph::kNone || target == EndGraph::kNone || root == target)
        return;
    FindBridges(graph, root);
    if (m_order[std::size_t(target)] != kUnvisited)
        Trace(root, target);
}

void PathBlocks::FindBridges(const EndGraph& graph, int root)
{
    struct Visit
    {
        int node;
        std::size_t next;
    };
    std::vector<Visit> stack{{root, 0}};
    int visited = 0;
    m_order[std::size_t(root)] = m_low[std::size_t(root)] = visited++;
    while (!stack.empty()) {
        const int node = stack.back().node;
        const std::size_t at = std::size_t(node);
        const std::span<const int> neighbours = graph.Neighbours(node);
        if (stack.back().next == neighbours.size()) {
            stack.pop_back();
            // The end's neighbours have all been handled, so its low value is final and may be
            // passed up.
            Leave(node);
            continue;
        }
        const std::size_t i = stack.back().next++;
        const int next = neighbours[i];
        const qsizetype pipe = graph.NeighbourPipes(node)[i];
        // A pipe from an end to itself is no way on; the pipe walked in
        // by is no way back, though another beside it is.
        if (next == node || pipe == m_parentPipe[at])
            continue;
        const std::size_t to = std::size_t(next);
        if (m_order[to] != kUnvisited) {
            m_low[at] = std::min(m_low[at], m_order[to]);
            continue;
        }
        m_order[to] = m_low[to] = visited++;
        m_parent[to] = node;
        m_parentPipe[to] = pipe;
        stack.push_back({next, 0});
    }
}

void PathBlocks::Leave(int node)
{
    const std::size_t at = std::size_t(node);
    const int up = m_parent[at];
    if (up == EndGraph::kNone)
        return;
    m_low[std::size_t(up)] = std::min(m_low[std::size_t(up)], m_low[at]);
    // In a triangle walked 0, 1, 2 the pipe from 2 back to 0 gives both 2 and 1 low 0, and 0 > 0
    // fails: no bridge. Without that pipe, end 1 keeps low 1, and 1 > 0 marks one.
    m_bridgeToParent[at] = m_low[at] > m_order[std::size_t(up)];
}

void PathBlocks::Trace(int root, int target)
{
    m_count = 1;
    for (int node = target; node != EndGraph::kNone; node = m_parent[std::size_t(node)]) {
        m_onlyPath.push_back(node);
        // The root has no pipe into it, so its unset mark must not count.
        if (node != root && !m_bridgeToParent[std::size_t(node)])
            m_count = PathSearchResult::kPathsCounted;
    }
    std::reverse(m_onlyPath.begin(), m_onlyPath.end());
}

}
