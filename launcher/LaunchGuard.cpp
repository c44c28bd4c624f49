/*
 * Measures each launch request against the time of the last allowed one.
 */
#include "launcher/LaunchGuard.h"

#include <utility>

CLaunchGuard::CLaunchGuard(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
}

bool CLaunchGuard::AllowLaunch()
{
    const std::chrono::milliseconds now = m_clock();
    // At 3000 ms a click is still refused, at 3001 allowed; refusals do not restart the wait.
    if (m_lastLaunch && now - *m_lastLaunch <= kGuardTime)
        return false;
    m_lastLaunch = now;
    return true;
}
