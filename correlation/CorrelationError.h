#pragma once

// Why a correlation stage failed. A stage that fails returns false and leaves
// its reason here; nothing is shown to the user from the engine.
enum class CorrelationError {
    None = 0,
    // The recordings hold fewer samples than one segment.
    NoSegments,
    // The pipe length or the sound velocity is 0 or less (or not a number).
    InvalidPipe,
    // The pipe is shorter than one sample of travel: the curve would hold no lag.
    NoLags,
    // Sizes that do not fit together: no power-of-two transform length, a
    // sample rate of 0 or less, more segments than the recordings hold, or
    // more lags than the transform covers.
    InvalidParameters,
    // A stage was called before the one it builds on.
    WrongState,
    // The host asked the run to stop.
    Stopped,
    // A transform refused its array.
    TransformFailed,
    // Weighting 2: the forward and the reverse correlation peak on the same
    // side of lag 0, so neither tells which logger heard the sound first.
    SameHalfMaxima,
};
