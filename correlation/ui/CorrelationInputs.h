#pragma once

#include "correlation/CorrelationWorker.h"
#include "correlation/PeakSettings.h"

#include <cstddef>
#include <limits>

class CRecording;

// What every correlating window hands its worker from the job and the
// program's settings.

// A recording's samples from the sample that lines it up with the other
// loggers' recordings of its key, at most `count` of them; shared, so that
// the job may drop the recording while the worker runs.
CCorrelationWorker::Samples AlignedSamples(const CRecording& recording,
                                           std::size_t count = std::numeric_limits<std::size_t>::max());

// Peak picking as the program's settings ask for it; the defaults without
// settings.
PeakSettings PeakSettingsFromProgram();
