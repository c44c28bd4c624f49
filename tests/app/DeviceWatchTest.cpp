/*
 * Feeds device counts to CDeviceWatch tick by tick and compares the reaction to each one, then
 * checks when the watch is armed. A higher count is reported at once, a lower one only when it has
 * lasted three ticks. The watch needs Start first, and afterwards it is armed while nobody holds
 * it suspended.
 */
#include "app/DeviceWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct WatchCase {
    const char* name;
    int startCount;
    std::vector<int> counts;
    std::vector<CDeviceWatch::Reaction> reactions;
};

class DeviceWatchTicks : public ::testing::TestWithParam<WatchCase>
{
};

TEST_P(DeviceWatchTicks, ReactsToRisesAtOnceAndToFallsOnTheThirdTick)
{
    const WatchCase& row = GetParam();
    CDeviceWatch watch;
    watch.Start(row.startCount);
    // The two lists are read by the same index below, so a row of unequal lengths must stop here.
    ASSERT_EQ(row.counts.size(), row.reactions.size());
    for (size_t tick = 0; tick < row.counts.size(); ++tick)
        EXPECT_EQ(watch.Tick(row.counts[tick]), row.reactions[tick]) << "tick " << tick;
}

using R = CDeviceWatch::Reaction;
INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceWatchTicks,
    ::testing::Values(
        WatchCase{"PluggedIn", 0, {0, 1, 1}, {R::kNoReaction, R::kDeviceFound, R::kNoReaction}},
        WatchCase{"LastOneRemoved", 1, {0, 0, 0, 0}, {R::kNoReaction, R::kNoReaction, R::kNoDeviceLeft, R::kNoReaction}},
        WatchCase{"OneOfTwoRemoved", 2, {1, 1, 1}, {R::kNoReaction, R::kNoReaction, R::kDeviceRemoved}},
        WatchCase{"DropForOneTick", 1, {0, 1, 0, 1, 0, 0}, std::vector<R>(6, R::kNoReaction)},
        WatchCase{"RiseDuringAFall", 2, {1, 3}, {R::kNoReaction, R::kDeviceFound}}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

TEST(DeviceWatch, RunsOnlyWhileNoHolderSuspendsIt)
{
    CDeviceWatch watch;
    // The values do not matter: each variable only lends its address as a distinct holder.
    // Playback suspends twice and resumes once, yet no longer counts as a holder.
    const int commsJob = 0, playback = 0, strayWindow = 0;
    EXPECT_FALSE(watch.IsArmed()) << "not armed before start-up ends";
    watch.Start(0);
    EXPECT_TRUE(watch.IsArmed());
    watch.Suspend(&commsJob);
    watch.Suspend(&playback);
    watch.Suspend(&playback);
    watch.Resume(&playback);
    EXPECT_FALSE(watch.IsArmed()) << "the comms job still holds it";
    watch.Resume(&strayWindow);
    EXPECT_FALSE(watch.IsArmed()) << "a resume without a suspend is ignored";
    watch.Resume(&commsJob);
    EXPECT_TRUE(watch.IsArmed()) << "the last holder's resume arms it again";
}

}
