#pragma once

#include "document/LoggerPair.h"
#include "document/PipeRecord.h"

#include <memory>

// One leak position found by a correlation. Distances are in the job's
// length unit.
struct LeakResult
{
    float confidence = 0;     // percent
    qintptr source = 0;       // the correlation window that found it; 0 for an exhaustive-matrix cell
    QByteArray label;         // key (start-time text) of the recordings correlated
    PipeRecord pipe;          // copy of the leaking pipe, end A nearer logger A along the path
    float offset = 0;         // from the copy's end A
    CLoggerPair pair;         // the two loggers and the path used
    float distanceFromA = 0;  // along the path from logger A
    float pathLength = 0;
    qint32 marked = 0;        // belongs to the exhaustive-matrix cell clicked last
    // Thumbnail of the correlation curve, shared by the results of one run.
    std::shared_ptr<const QByteArray> curve;
    qint32 shown = 0;         // drawn as a leak marker
    qint32 recordingCount = 0;       // distinct recording keys at the last cross-check
    qint32 confirmingRecordings = 0; // of those, how many confirm this result
    qint32 weak = 0;                 // too few recordings confirm it
};
