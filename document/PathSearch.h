#pragma once

#include "document/LoggerPair.h"
#include "document/PipeEnd.h"

#include <QList>

// What a search for the paths between two loggers found. A correlation keeps
// its own search result and places its peaks with it, so two correlations
// running at once never mix up each other's paths.
struct PathSearchResult
{
    // One simple path: its ends from logger A's side to logger B, and its
    // length (0 when a step has no pipe).
    struct Path
    {
        QList<PipeEnd> ends;
        float length = 0;
    };

    // Logger A and B of the search; its path is the chosen path's pipe
    // indices from A to B.
    CLoggerPair pair;
    // Every path found, in depth-first order from logger B.
    QList<Path> paths;
    // Index into paths of the shortest path with a length; -1 with no path.
    int chosen = -1;

    int GetPathCount() const { return int(paths.size()); }
    bool HasPath() const { return chosen >= 0; }
    float GetChosenLength() const { return HasPath() ? paths[chosen].length : 0.0f; }
};
