/*
 * Hands back a kept path search, asking the network only when the pair has none at the current
 * change count.
 */
#include "document/PathSearchCache.h"

#include "document/PipeNetwork.h"

// The reference holds until the searches are cleared; adding other pairs does not move it.
const PathSearchResult& PathSearchCache::FindPaths(const CPipeNetwork& network, const CLoggerPair& pair)
{
    if (network.pipes.ChangeCount() != m_changeCount) {
        m_searches.clear();
        m_changeCount = network.pipes.ChangeCount();
    }
    const auto key = std::make_pair(pair.loggerA, pair.loggerB);
    auto found = m_searches.find(key);
    if (found == m_searches.end())
        found = m_searches.emplace(key, network.FindPaths(pair)).first;
    return found->second;
}

void PathSearchCache::Clear()
{
    m_searches.clear();
    m_changeCount = 0;
}
