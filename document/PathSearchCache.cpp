#include "document/PathSearchCache.h"

#include "document/PipeNetwork.h"

#include <algorithm>
#include <bit>

namespace {

// The same end by what a search tells ends apart by: unconnected ends
// included, which equal nothing as ends of a path.
bool SameEnd(const PipeEnd& first, const PipeEnd& second)
{
    return first.type == second.type && first.loggerName == second.loggerName && first.joinId == second.joinId;
}

// The same pipe for a search: enabled, its ends and its length, to the bit.
bool SamePipe(const PipeRecord& first, const PipeRecord& second)
{
    return first.enabled == second.enabled
        && std::bit_cast<quint32>(first.length) == std::bit_cast<quint32>(second.length)
        && SameEnd(first.endA, second.endA) && SameEnd(first.endB, second.endB);
}

}

const PathSearchResult& PathSearchCache::FindPaths(const CPipeNetwork& network, const CLoggerPair& pair)
{
    if (!SearchedOn(network.pipes))
        m_searches.clear();
    // Shared again, so that the next look at the pipes costs nothing.
    m_pipes = network.pipes;
    const auto key = std::make_pair(pair.loggerA, pair.loggerB);
    auto found = m_searches.find(key);
    if (found == m_searches.end())
        found = m_searches.emplace(key, network.FindPaths(pair)).first;
    return found->second;
}

void PathSearchCache::Clear()
{
    m_searches.clear();
    m_pipes.clear();
}

bool PathSearchCache::SearchedOn(const QList<PipeRecord>& pipes) const
{
    if (m_pipes.size() != pipes.size())
        return false;
    return m_pipes.constData() == pipes.constData()
        || std::equal(m_pipes.cbegin(), m_pipes.cend(), pipes.cbegin(), SamePipe);
}
