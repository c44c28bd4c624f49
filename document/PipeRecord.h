#pragma once

#include "document/PipeEnd.h"

// One pipe of the network. Length and velocity are in the job's units
// (metres and m/s, or feet and ft/s).
struct PipeRecord
{
    qint32 enabled = 1; // takes part in path searches; working state, not saved
    float length = 0;
    float soundVelocity = 0;
    qint32 materialId = 0;
    qint32 diameterRangeId = 0;
    // Non-zero: the velocity comes from the pipe-materials tables for the
    // material and diameter; 0: the user typed it.
    qint32 velocityFromDatabase = 1;
    PipeEnd endA;
    PipeEnd endB;
};
