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
    // Paths are counted only as far as telling one path from several needs:
    // a meshed network has millions of them.
    static constexpr int kPathsCounted = 2;
    // 0 without a path, 1 for exactly one, kPathsCounted for more.
    int pathCount = 0;
    // The first path, in depth-first order from logger B, with the smallest
    // length above 0; the first path found when none has a length.
    Path chosen;

    int GetPathCount() const { return pathCount; }
    bool HasPath() const { return pathCount > 0; }
    float GetChosenLength() const { return HasPath() ? chosen.length : 0.0f; }
};
