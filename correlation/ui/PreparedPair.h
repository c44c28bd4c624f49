#pragma once

#include "correlation/PairRefusal.h"
#include "document/FrequencyBandArray.h"
#include "document/LoggerPair.h"
#include "document/PipeNetwork.h"

class CLoggerMap;

// A pair of loggers as a correlation takes it: its path, length, velocity
// and bands, or why it cannot be correlated over the layout. The exhaustive
// run decides each pair of its list with it, and a window that picks a pair
// for itself passes over the same pairs the run refuses.
struct PreparedPair
{
    PairRefusal::Reason refusal;
    // Filled when the pipe-materials tables could not serve the path.
    CPipeNetwork::TablesFault tablesFault;
    // With its path.
    CLoggerPair pair;
    float length = 0.0f;
    float velocity = 0.0f;
    CFrequencyBandArray bands;
    int pathCount = 0;

    // The candidate as the job is now, over `search`, the layout's search of
    // its paths. A caller that prepares many pairs passes `knownBands`, kept
    // between the calls, so that each material's bands are read once.
    static PreparedPair Of(const CLoggerMap& loggers, const CPipeNetwork& network, const CLoggerPair& candidate,
                           const PathSearchResult& search, CPipeNetwork::MaterialBands* knownBands = nullptr);
};
