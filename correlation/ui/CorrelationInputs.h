#pragma once

#include "correlation/CorrelationWorker.h"
#include "correlation/PeakSettings.h"

#include <cstddef>
#include <limits>
#include <memory>

class CRecording;

// What every correlating window hands its worker from the job and the
// program's settings.

// A recording's own samples from the sample that lines it up with the other
// loggers' recordings of its key, at most `count` of them, never copied: the
// worker shares the recording, so the job may drop it while a run reads it.
CCorrelationWorker::Samples AlignedSamples(const std::shared_ptr<const CRecording>& recording,
                                           std::size_t count = std::numeric_limits<std::size_t>::max());

// Peak picking as the program's settings ask for it; the defaults without
// settings.
PeakSettings PeakSettingsFromProgram();
