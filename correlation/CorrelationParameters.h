#pragma once

// Everything a cross correlator reads of the job it belongs to. The worker
// fills it from its own fields (sizes from CorrelationSizing).
struct CorrelationParameters
{
    // N: every segment holds N samples and is transformed over 2N points, the
    // upper N being zero padding so the correlation does not wrap around.
    int fftHalfLength = 0;
    // Segments per recording, after the resolution rule.
    int segmentCount = 0;
    // Percent of a segment shared with the next one: 0, 25, 50 or 75.
    int overlap = 0;
    // 0 none, 1 Blackman, 2 Hamming, 3 Hann ("Window Type").
    int windowType = 0;
    // 0 none, 1 ... 5 ("Active Filter").
    int weighting = 0;
    // Hertz.
    float sampleRate = 0.0f;
    // Pipe length between the loggers, in the job's length unit.
    float pipeLength = 0.0f;
    // Sound velocity in the pipe, the same length unit per second.
    float soundVelocity = 0.0f;
    // "Mid-peak Suppression": quarter the correlation around lag 0, where
    // noise common to both loggers (pumps, traffic, electrical hum) peaks.
    bool midPeakSuppression = false;
    // Number of strongest peaks to quarter before peaks are picked.
    int attenuationCount = 0;

    bool operator==(const CorrelationParameters&) const = default;
};
