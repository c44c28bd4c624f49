#pragma once

#include "document/LoggerPair.h"
#include "document/PathSearch.h"

#include <QByteArray>

#include <map>
#include <utility>

class CPipeNetwork;

// The path searches of one correlation run, each made once. A run places
// the peaks of every recording time of a pair on the pair's path, and the
// paths of a large meshed network take a while to search. A search is kept
// while the network's pipes keep the change count they had when it was
// made: after an edit of the layout the next search is made afresh, so
// results are placed on the path as it is.
class PathSearchCache
{
public:
    // The search of the pair's two loggers (the pair's own path is not used).
    const PathSearchResult& FindPaths(const CPipeNetwork& network, const CLoggerPair& pair);
    void Clear();

private:
    // The pipes' change count the kept searches were made at; 0, which no
    // pipe list has, before the first.
    quint64 m_changeCount = 0;
    std::map<std::pair<QByteArray, QByteArray>, PathSearchResult> m_searches;
};
