#pragma once

#include "document/LoggerPair.h"
#include "document/PipeRecord.h"

namespace tw::test {

// A pipe between two ends, at the velocity and material most tests need.
inline PipeRecord Pipe(const PipeEnd& a, const PipeEnd& b, float length, float velocity = 1000, qint32 material = 1)
{
    PipeRecord pipe;
    pipe.endA = a;
    pipe.endB = b;
    pipe.length = length;
    pipe.soundVelocity = velocity;
    pipe.materialId = material;
    return pipe;
}

inline CLoggerPair Pair(const char* a, const char* b)
{
    CLoggerPair pair;
    pair.loggerA = a;
    pair.loggerB = b;
    return pair;
}

}
