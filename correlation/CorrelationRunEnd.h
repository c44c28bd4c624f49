#pragma once

#include "correlation/CrossCorrelator.h"

#include <cstdint>
#include <memory>

// How a run of a correlation worker ended.
enum CorrelationRunResult : int {
    kCorrelationDone = 256,
    kCorrelationFailed = 257,
    kCorrelationCancelled = 258,
};

// The end notice of one run. It is immutable data: the receiver may keep the
// result correlator for as long as it likes, whatever the worker does next.
struct CorrelationRunEnd
{
    std::uint64_t runId = 0;
    CorrelationRunResult result = kCorrelationFailed;
    // The best band's correlator; null unless the run is done.
    std::shared_ptr<const CCrossCorrelator> correlator;
};
