#pragma once

// The settings the leak-result cross-check reads: whether markers are
// optimised and how close results must lie to be one leak (job length
// unit), and the confidence range (percent) results must lie in.
struct LeakCheckSettings
{
    bool optimiseLeakMarkers = false;
    float optimiseLeakMarkersDistance = 1.0f;
    bool leakLocationRangeEnable = true;
    int leakLocationRangeFrom = 68;
    int leakLocationRangeTo = 100;

    // Confidence within [from, to) while the range is enabled.
    bool IsInRange(float confidence) const
    {
        return leakLocationRangeEnable && float(leakLocationRangeFrom) <= confidence &&
               confidence < float(leakLocationRangeTo);
    }

    // From the program's settings object; the defaults without one.
    static LeakCheckSettings FromAppSettings();
};
