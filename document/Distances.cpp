/*
 * Runs Dijkstra's search from one end over a graph whose nodes are doubled: even states for walks
 * of zero-length steps only, odd ones for walks that have used a longer step. The constructor does
 * the whole search and fills the tables that the accessors then read.
 */
#include "document/Distances.h"

#include "document/EndGraph.h"

#include <functional>
#include <queue>
#include <span>
#include <utility>

namespace tw::document {

Distances::Distances(const EndGraph& graph, int from, const std::vector<bool>& blocked)
    : m_distance(2 * std::size_t(graph.Count()), kFar), m_reached(std::size_t(graph.Count()), false)
{
    m_reached[std::size_t(from)] = true;
    std::vector<bool> settled(m_distance.size(), false);
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    m_distance[State(from, 0)] = 0;
    queue.push({0.0f, State(from, 0)});
    while (!queue.empty()) {
        const std::size_t state = queue.top().second;
        queue.pop();
        // A state is queued again at each improvement; its shortest entry comes out first, and the
        // later ones are dropped here.
        if (settled[state])
            continue;
        settled[state] = true;
        const int node = int(state / 2);
        const std::span<const int> neighbours = graph.Neighbours(node);
        const std::span<const float> steps = graph.Steps(node);
        for (std::size_t i = 0; i < neighbours.size(); ++i) {
            ++m_work;
            const int neighbour = neighbours[i];
            const float step = steps[i];
            if (blocked[std::size_t(neighbour)] || step == EndGraph::kNoPipe)
                continue;
            // Layer 1 is never left: steps 0, 2.5, 0 pass through layers 0, 1, 1.
            const std::size_t next = State(neighbour, state % 2 == 1 || step > 0 ? 1 : 0);
            const float through = m_distance[state] + step;
            const bool shorter = through < m_distance[next];
            if (shorter)
                m_distance[next] = through;
            // A sum grown past the float range still reaches the end.
            if (shorter || !m_reached[std::size_t(neighbour)]) {
                m_reached[std::size_t(neighbour)] = true;
                queue.push({through, next});
            }
        }
    }
}

}
