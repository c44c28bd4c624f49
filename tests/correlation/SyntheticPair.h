#pragma once

#include <cstdint>
#include <vector>

// Two recordings of one leak: band-limited noise that reaches logger 2
// `delay` samples after logger 1 (before it when negative), each recording
// with independent white noise of its own. Fixed seeds make every pair the
// same on every run.
struct SyntheticPair
{
    std::vector<std::int16_t> recording1;
    std::vector<std::int16_t> recording2;
};

// noiseToSignal: standard deviation of each logger's own noise over that of
// the leak noise. The leak noise lies in 300 ... 1500 Hz at 4800 Hz.
SyntheticPair MakeDelayedPair(int sampleCount, int delay, double noiseToSignal, unsigned seed);

// Recordings of one leak at several loggers: logger i hears the band-limited
// leak noise delays[i] samples (0 or more) after it left the leak, each with
// independent white noise of its own.
std::vector<std::vector<std::int16_t>> MakeDelayedRecordings(int sampleCount, const std::vector<int>& delays,
                                                             double noiseToSignal, unsigned seed);
