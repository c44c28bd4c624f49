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
    // How many paths were found. Only the chosen one is kept: a network with
    // many loops has millions of paths.
    int pathCount = 0;
    // The first path, in depth-first order from logger B, with the smallest
    // length above 0; the first path found when none has a length.
    Path chosen;

    int GetPathCount() const { return pathCount; }
    bool HasPath() const { return pathCount > 0; }
    float GetChosenLength() const { return HasPath() ? chosen.length : 0.0f; }
};
