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

// Where the machine, not the job, stood in the way of a run that failed:
// the same run may succeed once other runs have given their memory back, or
// threads can be made again.
enum class CorrelationShortage {
    None,
    // An allocation of the run was refused.
    Memory,
    // No correlation thread could be made: the memory left held no stack,
    // or the system's limit on the user's processes and threads was reached.
    NoThreadMemory,
    NoThreadProcessLimit,
};

// The end notice of one run. It is immutable data: the receiver may keep the
// result correlator for as long as it likes, whatever the worker does next.
struct CorrelationRunEnd
{
    std::uint64_t runId = 0;
    CorrelationRunResult result = kCorrelationFailed;
    CorrelationShortage shortage = CorrelationShortage::None;
    // The best band's correlator; null unless the run is done.
    std::shared_ptr<const CCrossCorrelator> correlator;
};
