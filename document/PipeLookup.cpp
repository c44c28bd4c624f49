/*
 * Gives each distinct logger or join on an enabled pipe a number in the order it is first met, and
 * files each such pipe under the numbers of its two ends. The join table has to be sized before
 * the first end is added, because Add writes straight into it.
 */
#include "document/PipeLookup.h"

#include <limits>

namespace tw::document {

PipeLookup::PipeLookup(const QList<PipeRecord>& pipes) : m_pipes(pipes), m_firstPipe(pipes.size())
{
    m_pipeEnds.reserve(std::size_t(pipes.size()));
    // A network of joins has about as many ends as pipes.
    m_endPlaces.reserve(std::size_t(pipes.size()));
    MakeJoinTable(pipes);
    for (qsizetype index = 0; index < pipes.size(); ++index) {
        const PipeRecord& pipe = pipes[index];
        if (!pipe.enabled) {
            // A disabled pipe still takes an entry, since the list is read by pipe index.
            m_pipeEnds.emplace_back(kNone, kNone);
            continue;
        }
        // Pipe 3 has places 6 for end A and 7 for end B; End halves the place to get the pipe and
        // takes the remainder for the side.
        const int a = Add(pipe.endA, 2 * index);
        const int b = Add(pipe.endB, 2 * index + 1);
        m_pipeEnds.emplace_back(a, b);
        // An unconnected end equals nothing: no pipe is found between it
        // and another end.
        if (Comparable(pipe.endA) && Comparable(pipe.endB))
            m_firstPipe.AddFirst(StepKey(a, b), index);
    }
}

int PipeLookup::Add(const PipeEnd& end, qsizetype place)
{
    const int known = Find(end);
    if (known != kNone)
        return known;
    // The count before the push is the index the new place gets, so numbers and places stay in
    // step.
    const int id = Count();
    m_endPlaces.push_back(place);
    if (end.type == PipeEnd::kLogger)
        m_loggers.insert(end.loggerName, id);
    else if (end.type == PipeEnd::kJoin)
        m_joins[std::size_t(end.joinId - m_lowestJoin)] = id;
    return id;
}

void PipeLookup::MakeJoinTable(const QList<PipeRecord>& pipes)
{
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    for (const PipeRecord& pipe : pipes) {
        for (const PipeEnd* end : {&pipe.endA, &pipe.endB}) {
            if (pipe.enabled && end->type == PipeEnd::kJoin) {
                lowest = std::min(lowest, int(end->joinId));
                highest = std::max(highest, int(end->joinId));
            }
        }
    }
    // Without a join on an enabled pipe the table stays empty, and Find answers kNone for every
    // join.
    if (lowest > highest)
        return;
    m_lowestJoin = lowest;
    // With joins from 5 to 9 the table has five entries, and join 7 is at index 2.
    m_joins.assign(std::size_t(highest - lowest + 1), kNone);
}

}
