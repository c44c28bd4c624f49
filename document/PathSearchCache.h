#pragma once

#include "document/LoggerPair.h"
#include "document/PathSearch.h"
#include "document/PipeRecord.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <utility>

class CPipeNetwork;

// The path searches of one correlation run, each made once. A run places
// the peaks of every recording time of a pair on the pair's path, and the
// paths of a large meshed network take a while to search. A search is kept
// while the network's pipes stay as they were when it was made: after an
// edit of the layout the next search is made afresh, so results are placed
// on the path as it is.
class PathSearchCache
{
public:
    // The search of the pair's two loggers (the pair's own path is not used).
    const PathSearchResult& FindPaths(const CPipeNetwork& network, const CLoggerPair& pair);
    void Clear();

private:
    // Whether `pipes` give every search what the kept pipes gave.
    bool SearchedOn(const QList<PipeRecord>& pipes) const;

    // A copy that shares the network's pipes until either changes: while
    // the network has not touched them, both lists hold the same data.
    QList<PipeRecord> m_pipes;
    std::map<std::pair<QByteArray, QByteArray>, PathSearchResult> m_searches;
};
