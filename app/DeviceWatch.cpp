/*
 * Compares each port count with the last accepted one, taking a rise at once but a fall only after
 * a run of lower ticks.
 */
#include "app/DeviceWatch.h"

CDeviceWatch::Reaction CDeviceWatch::Tick(int deviceCount)
{
    const bool fewer = deviceCount < m_lastCount;
    if (fewer)
        ++m_fallCount;
    if (deviceCount > m_lastCount || (fewer && m_fallCount > kFallTicks)) {
        m_fallCount = 0;
        m_lastCount = deviceCount;
        if (deviceCount <= 0)
            return kNoDeviceLeft;
        return fewer ? kDeviceRemoved : kDeviceFound;
    }
    // An equal count breaks the run.
    if (deviceCount == m_lastCount)
        m_fallCount = 0;
    return kNoReaction;
}
