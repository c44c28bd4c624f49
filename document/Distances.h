#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace tw::document {

class EndGraph;

// The shortest lengths from logger A to every end reached without entering
// a blocked end, summed from A's side in the order a found path is
// measured, so that each is exactly the float sum a path would get. Adding
// a length of 0 or more never makes a float sum smaller, so the usual
// shortest-path search is exact here, and the walk of each shortest length
// is a path. Every walk is also followed in a second layer once it has
// used a pipe longer than 0, which gives the shortest such walk (a walk,
// not a path: it may turn back).
class Distances
{
public:
    static constexpr float kFar = std::numeric_limits<float>::infinity();

    Distances(const EndGraph& graph, int from, const std::vector<bool>& blocked);

    float Any(int node) const { return std::min(m_distance[State(node, 0)], m_distance[State(node, 1)]); }
    float Positive(int node) const { return m_distance[State(node, 1)]; }
    bool Reached(int node) const { return m_reached[std::size_t(node)]; }
    long long Work() const { return m_work; }

private:
    static std::size_t State(int node, int layer) { return 2 * std::size_t(node) + std::size_t(layer); }

    std::vector<float> m_distance; // per end: without, then with a pipe longer than 0
    std::vector<bool> m_reached;
    long long m_work = 0;
};

}
