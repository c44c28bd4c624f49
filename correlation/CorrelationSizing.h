#pragma once

// How a correlation is sized from the pipe and the recordings. Products of
// lengths, velocities and rates are formed in double precision in one
// expression, so that a pipe whose travel time is a whole number of samples
// (100 m at 1250 m/s and 4800 Hz: 384) gives exactly that number.
class CorrelationSizing
{
public:
    // Samples of travel over the whole pipe: trunc(length / velocity * rate);
    // 0 when the pipe or the rate is 0 or less, or the value is not finite.
    static int LagLimit(float pipeLength, float soundVelocity, float sampleRate);

    // N: 8 times the largest power of two not above the lag limit, at least
    // 2048, so every lag the pipe allows fits four times into a segment.
    // 0 when no transform length can hold the pipe.
    static int FftHalfLength(float pipeLength, float soundVelocity, float sampleRate);

    // Samples between the starts of two segments: N without overlap,
    // otherwise (100 - overlap)% of N less one sample, in integers.
    static int SegmentStep(int fftHalfLength, int overlap);
    static long long SegmentStart(int segment, int fftHalfLength, int overlap);

    // Segments of N samples that the recording holds at this overlap (0, 25,
    // 50 or 75 percent; any other overlap gives none).
    static int SegmentCount(int sampleCount, int fftHalfLength, int overlap);

    // High resolution (mode 1) keeps every segment; otherwise two are used,
    // or three for the coherence weighting (5), never more than there are.
    static int ResolvedSegmentCount(int segmentCount, int mode, int weighting);
};
