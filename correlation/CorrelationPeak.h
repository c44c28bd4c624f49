#pragma once

// One peak of a correlation curve.
struct CorrelationPeak
{
    // Element of the correlation curve.
    int index = 0;
    // Curve value (|correlation|) at the peak, after attenuation.
    float value = 0.0f;
    // Distance from logger 1 along the pipe, in the pipe's length unit.
    float position = 0.0f;
};
