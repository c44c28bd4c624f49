#pragma once

#include "document/PipeLookup.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <span>
#include <vector>

namespace tw::document {

// The ends of the enabled pipes as numbers, each with its neighbours in the
// order a search lists them: pipes in index order, for each pipe the far end
// when the node is its end A, then when it is its end B.
class EndGraph
{
public:
    static constexpr int kNone = PipeLookup::kNone;

    explicit EndGraph(const QList<PipeRecord>& pipes);

    int Count() const { return m_lookup.Count(); }
    const PipeEnd& End(int id) const { return m_lookup.End(id); }
    std::span<const int> Neighbours(int id) const { return Run(m_neighbours, id); }
    // The index of the pipe that gives each neighbour, in the order listed:
    // two pipes between the same ends are two ways.
    std::span<const qsizetype> NeighbourPipes(int id) const { return Run(m_neighbourPipes, id); }

    // The step to each neighbour in the order listed: its length, or
    // kNoPipe towards an unconnected end.
    static constexpr float kNoPipe = -1;
    std::span<const float> Steps(int id) const { return Run(m_steps, id); }

    // The logger's number; kNone when no enabled pipe reaches it.
    int FindLogger(const QByteArray& name) const { return m_lookup.Find(PipeEnd(name)); }

    // The index of the first enabled pipe between two ends, in either
    // direction; -1 when none joins them.
    qsizetype FirstPipe(int a, int b) const { return m_lookup.FirstPipe(a, b); }

    // The pipe's length as paths are measured.
    float PipeLength(qsizetype pipe) const { return m_lengths[std::size_t(pipe)]; }

    // The step between two ends as paths are measured: the length of the
    // first enabled pipe between them, 0 when none joins them.
    float StepLength(int a, int b) const
    {
        const qsizetype pipe = FirstPipe(a, b);
        return pipe < 0 ? 0.0f : PipeLength(pipe);
    }

private:
    // The ways an enabled pipe gives, as (from, to, pipe): from end A to
    // end B, then from B to A. An unconnected end is reached, but nothing
    // goes on from it.
    template <typename Way>
    void ForEachWay(const QList<PipeRecord>& pipes, qsizetype index, Way way) const;

    template <typename T>
    std::span<const T> Run(const std::vector<T>& values, int id) const
    {
        const std::size_t first = m_firstNeighbour[std::size_t(id)];
        return {values.data() + first, m_firstNeighbour[std::size_t(id) + 1] - first};
    }

    PipeLookup m_lookup;
    // Where each end's neighbours start, and after the last end their end.
    std::vector<std::size_t> m_firstNeighbour;
    std::vector<int> m_neighbours;
    std::vector<qsizetype> m_neighbourPipes;
    std::vector<float> m_lengths; // by pipe index
    std::vector<float> m_steps;
};

}
