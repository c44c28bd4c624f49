#pragma once

#include "document/PipeEnd.h"
#include "document/PipeRecord.h"
#include "document/PipesBetweenEnds.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tw::document {

// The ends of the enabled pipes as numbers, and the first enabled pipe
// between each two ends in either direction: what a scan of the pipes in
// index order finds, looked up at once. It refers to the pipes, which must
// outlive it unchanged.
class PipeLookup
{
public:
    static constexpr int kNone = -1;

    explicit PipeLookup(const QList<PipeRecord>& pipes);

    static bool Comparable(const PipeEnd& end) { return end.type == PipeEnd::kLogger || end.type == PipeEnd::kJoin; }

    int Count() const { return int(m_endPlaces.size()); }
    const PipeEnd& End(int id) const
    {
        const qsizetype place = m_endPlaces[std::size_t(id)];
        const PipeRecord& pipe = m_pipes[place / 2];
        return place % 2 == 0 ? pipe.endA : pipe.endB;
    }
    // The numbers of an enabled pipe's two ends; kNone for a disabled pipe.
    std::pair<int, int> PipeEnds(qsizetype pipe) const { return m_pipeEnds[std::size_t(pipe)]; }

    // The end's number; kNone for an end that equals none on an enabled pipe.
    int Find(const PipeEnd& end) const
    {
        if (end.type == PipeEnd::kLogger)
            return m_loggers.value(end.loggerName, kNone);
        if (end.type == PipeEnd::kJoin) {
            const std::size_t place = std::size_t(end.joinId - m_lowestJoin);
            return place < m_joins.size() ? m_joins[place] : kNone;
        }
        return kNone;
    }

    // The index of the first enabled pipe between two ends, in either
    // direction; -1 when none joins them.
    qsizetype FirstPipe(int a, int b) const
    {
        return m_firstPipe.Find(StepKey(a, b));
    }
    qsizetype FirstPipe(const PipeEnd& first, const PipeEnd& second) const
    {
        const int a = Find(first);
        const int b = Find(second);
        return a == kNone || b == kNone ? -1 : FirstPipe(a, b);
    }

private:
    static quint64 StepKey(int a, int b) { return (quint64(quint32(std::min(a, b))) << 32) | quint32(std::max(a, b)); }

    // `place` is where the end is first met: twice the pipe's index, plus
    // 1 for its end B.
    int Add(const PipeEnd& end, qsizetype place);

    // Join ids are 16-bit numbers, mostly close together: a table over the
    // ids the enabled pipes use finds each join's number at once.
    void MakeJoinTable(const QList<PipeRecord>& pipes);

    const QList<PipeRecord>& m_pipes;
    std::vector<qsizetype> m_endPlaces; // by end number
    std::vector<std::pair<int, int>> m_pipeEnds; // by pipe index
    QHash<QByteArray, int> m_loggers;
    int m_lowestJoin = 0;
    std::vector<int> m_joins; // by join id from the lowest
    PipesBetweenEnds m_firstPipe;
};

}
