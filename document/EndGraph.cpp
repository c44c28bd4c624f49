#include "document/EndGraph.h"

#include "document/PipeNetwork.h"

#include <numeric>

namespace tw::document {

template <typename Way>
void EndGraph::ForEachWay(const QList<PipeRecord>& pipes, qsizetype index, Way way) const
{
    const PipeRecord& pipe = pipes[index];
    if (!pipe.enabled)
        return;
    const auto [a, b] = m_lookup.PipeEnds(index);
    if (PipeLookup::Comparable(pipe.endA))
        way(a, b, index);
    if (PipeLookup::Comparable(pipe.endB))
        way(b, a, index);
}

EndGraph::EndGraph(const QList<PipeRecord>& pipes)
    : m_lookup(pipes), m_firstNeighbour(std::size_t(m_lookup.Count()) + 1, 0)
{
    // Each end's neighbours lie in a run of their own in one array: the
    // ends are counted first, then each run filled in pipe order.
    m_lengths.reserve(std::size_t(pipes.size()));
    for (qsizetype index = 0; index < pipes.size(); ++index) {
        // A length that is no length counts as a pipe without one, so
        // that a sum along a path never shrinks as it grows.
        m_lengths.push_back(CPipeNetwork::UsableMeasure(pipes[index].length));
        ForEachWay(pipes, index, [this](int from, int, qsizetype) { ++m_firstNeighbour[std::size_t(from) + 1]; });
    }
    std::partial_sum(m_firstNeighbour.begin(), m_firstNeighbour.end(), m_firstNeighbour.begin());
    m_neighbours.resize(m_firstNeighbour.back());
    m_neighbourPipes.resize(m_neighbours.size());
    std::vector<std::size_t> filled(m_firstNeighbour.begin(), m_firstNeighbour.end() - 1);
    for (qsizetype index = 0; index < pipes.size(); ++index) {
        ForEachWay(pipes, index, [&](int from, int to, qsizetype pipe) {
            const std::size_t place = filled[std::size_t(from)]++;
            m_neighbours[place] = to;
            m_neighbourPipes[place] = pipe;
        });
    }
    m_steps.reserve(m_neighbours.size());
    for (int node = 0; node < Count(); ++node) {
        for (int neighbour : Neighbours(node)) {
            const qsizetype pipe = FirstPipe(node, neighbour);
            m_steps.push_back(pipe < 0 ? kNoPipe : PipeLength(pipe));
        }
    }
}

}
