/*
 * Checks the waiting time between launches with a clock the tests supply themselves, so nothing
 * really waits.
 */
#include "launcher/LaunchGuard.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(LaunchGuard, RefusesLaunchesWithinThreeSecondsOfTheLastOne)
{
    std::chrono::milliseconds now = 5000ms;
    CLaunchGuard guard([&] { return now; });
    struct Step
    {
        std::chrono::milliseconds at;
        bool allowed;
    };
    // Refused launches do not move the guard: only an allowed one does.
    const Step steps[] = {{5000ms, true},  {5001ms, false}, {7000ms, false}, {8000ms, false},
                          {8001ms, true},  {9000ms, false}, {20000ms, true}};
    // The limit itself is still refused: 8000 is exactly 3000 ms after 5000, and 8001 is the first
    // reading allowed. That launch restarts the wait, so 9000 is refused.
    for (const Step& step : steps) {
        now = step.at;
        EXPECT_EQ(guard.AllowLaunch(), step.allowed) << step.at.count();
    }
}

TEST(LaunchGuard, AllowsTheFirstLaunchAtAnyClockReading)
{
    // A clock at zero must not look like a launch made moments ago.
    CLaunchGuard guard([] { return 0ms; });
    EXPECT_TRUE(guard.AllowLaunch());
    EXPECT_FALSE(guard.AllowLaunch());
}
