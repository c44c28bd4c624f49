/*
 * Checks the rules behind the layout commands on plain data, with no window open. The fixture
 * holds a small network and a logger map, which the remove, clear and enable functions change in
 * place; the tests then look at what is left. Besides these, the tests cover which menu commands
 * are enabled for a given menu state, which leak mark a point hits and how a raw sample becomes a
 * playback sample.
 */
#include "layout/LayoutCommands.h"

#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ModelTestSupport.h"
#include "document/PipeNetwork.h"

#include <gtest/gtest.h>

namespace {

using namespace tw::layout;

PipeRecord Pipe(const PipeEnd& a, const PipeEnd& b, float length = 100)
{
    PipeRecord pipe;
    pipe.endA = a;
    pipe.endB = b;
    pipe.length = length;
    return pipe;
}

// Logger "5" at (100, 100), join 5 at (300, 100) and join 6 at (300, 300);
// pipes "5"-join 5, join 5-join 6, join 6-"5".
class LayoutCommandsTest : public ::testing::Test
{
protected:
    LayoutCommandsTest()
    {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger("5", logger);
        logger->onLayout = 1;
        logger->x = 100;
        logger->y = 100;
        // This join has the same number as the logger "5" on purpose: a comparison of pipe ends
        // that looked at the number and not at the kind would remove too much in the tests below.
        network.joins[5] = CLayoutPoint{300, 100};
        network.joins[6] = CLayoutPoint{300, 300};
        network.AddPipe(Pipe(PipeEnd(QByteArray("5")), PipeEnd(qint16(5)), 200));
        network.AddPipe(Pipe(PipeEnd(qint16(5)), PipeEnd(qint16(6)), 200));
        network.AddPipe(Pipe(PipeEnd(qint16(6)), PipeEnd(QByteArray("5"))));
    }

    LeakResult Leak(float offset, float confidence = 80)
    {
        LeakResult result;
        // Pipe 1 runs from join 5 to join 6 and is 200 long over 200 pixels, so an offset is also
        // the distance in pixels below y 100.
        result.pipe = network.pipes[1];
        result.offset = offset;
        result.confidence = confidence;
        result.shown = 1;
        result.pathLength = 400;
        result.distanceFromA = 200;
        return result;
    }

    tw::test::ScopedModelSettings settings;
    CPipeNetwork network;
    CLoggerMap loggers;
    LayoutStyle style;
};

TEST(LayoutMenuState, EnableRules)
{
    LayoutMenuState nothing;
    LayoutMenuState everything;
    everything.logger = "5";
    everything.join = 5;
    everything.pipe = 1;
    // Index 0 is a real comment and, in the next line, a real leak. The rules must tell it from
    // the default state, which stands for no item.
    everything.comment = 0;
    everything.leak = 0;
    everything.anyResult = everything.anyMarked = everything.anyPipeDisabled = true;
    const struct { int command; bool withNothing; } rows[] = {
        {kCommandRemoveLogger, false}, {kCommandRemoveJoin, false},       {kCommandRemovePipe, false},
        {kCommandRemoveTextComment, false}, {kCommandDeleteLeakResult, false}, {kCommandClearLeakResults, false},
        {kCommandClearLeakMarks, false}, {kCommandClearLayout, true},         {kCommandRebuildLayout, true},
        {kCommandSaveTopography, true},  {kCommandLoadTopography, true},       {kCommandPastePicture, true},
        {kCommandCrossCheck, false},     {kCommandPlayRecording, false},       {kCommandLoggerIdentities, true},
        {kCommandProperties, false},     {kCommandTogglePipe, false},          {kCommandEnableAllPipes, false},
        {kCommandOpenLeakCorrelation, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(nothing.IsEnabled(row.command), row.withNothing) << row.command;
        EXPECT_TRUE(everything.IsEnabled(row.command)) << row.command;
    }
    LayoutMenuState comment;
    // A comment alone is enough for Properties; no logger or pipe has to be under the point.
    comment.comment = 2;
    EXPECT_TRUE(comment.IsEnabled(kCommandProperties));
    // The caption names what the command will do: word 30, to disable, for an enabled pipe, and
    // word 29 otherwise, also when there is no pipe.
    EXPECT_EQ(nothing.TogglePipeWord(), 29);
    everything.pipeEnabled = true;
    EXPECT_EQ(everything.TogglePipeWord(), 30);
}

TEST_F(LayoutCommandsTest, RemovingALoggerTakesItsPipesAtEitherEndButNotAJoinOfItsNumber)
{
    RemoveLogger(network, loggers, "5");
    // The logger stays in the map and merely leaves the layout. Its pipes 0 and 2 go, one holding
    // it at end A and the other at end B.
    EXPECT_FALSE(loggers.FindLogger("5")->onLayout);
    ASSERT_EQ(network.pipes.size(), 1);
    // The pipe between joins 5 and 6 stays: a join end never matches a logger.
    EXPECT_EQ(network.pipes[0].endA, PipeEnd(qint16(5)));
}

TEST_F(LayoutCommandsTest, RemovingAJoinTakesItsPipes)
{
    RemoveJoin(network, 5);
    CLayoutPoint point;
    EXPECT_FALSE(network.joins.Lookup(5, point));
    EXPECT_TRUE(network.joins.Lookup(6, point));
    ASSERT_EQ(network.pipes.size(), 1);
    // What stays is the pipe from join 6 to logger "5", though that end bears the number of the
    // removed join.
    EXPECT_EQ(network.pipes[0].endA, PipeEnd(qint16(6)));
}

TEST_F(LayoutCommandsTest, ClearLayoutEmptiesTheNetworkAndUnplacesTheLoggers)
{
    network.textComments.append(TextComment());
    network.leakResults.append(Leak(10));
    ClearLayout(network, loggers);
    EXPECT_TRUE(network.pipes.isEmpty());
    EXPECT_TRUE(network.joins.IsEmpty());
    EXPECT_TRUE(network.textComments.isEmpty());
    EXPECT_TRUE(network.leakResults.isEmpty());
    EXPECT_FALSE(loggers.FindLogger("5")->onLayout);
    EXPECT_EQ(loggers.GetCount(), 1);
}

TEST_F(LayoutCommandsTest, MarksAndDisabledPipes)
{
    network.leakResults = {Leak(10), Leak(20)};
    // The return value tells whether anything changed: false with no mark set, true once there was
    // one to clear. EnableAllPipes works the same way.
    EXPECT_FALSE(ClearLeakMarks(network));
    network.leakResults[1].marked = 1;
    EXPECT_TRUE(ClearLeakMarks(network));
    EXPECT_EQ(network.leakResults[1].marked, 0);
    EXPECT_FALSE(EnableAllPipes(network));
    network.pipes[2].enabled = 0;
    EXPECT_TRUE(EnableAllPipes(network));
    EXPECT_EQ(network.pipes[2].enabled, 1);
}

TEST_F(LayoutCommandsTest, TheNearestDrawnLeakMarkIsHit)
{
    // Pipe 1 runs down from (300, 100) to (300, 300): offsets 100 and 110
    // are at y 200 and 210.
    network.leakResults = {Leak(100), Leak(110), Leak(104, 10)};
    // The marks are at y 200 and 210. From 207 the second is 3 away and the first 7; from 203 it
    // is the other way round. The third result, at y 204, would be nearer to 203 than either.
    EXPECT_EQ(HitLeakMark(network, loggers, style, {300, 207}), 1);
    EXPECT_EQ(HitLeakMark(network, loggers, style, {300, 203}), 0);
    // The result of 10 % is outside the leak range, so never hit.
    EXPECT_EQ(HitLeakMark(network, loggers, style, {300, 250}), -1);
    network.leakResults[0].shown = 0;
    network.leakResults[1].shown = 0;
    EXPECT_EQ(HitLeakMark(network, loggers, style, {300, 203}), -1);
    // A result that is not shown can be hit again once it is marked.
    network.leakResults[0].marked = 1;
    EXPECT_EQ(HitLeakMark(network, loggers, style, {300, 203}), 0);
}

TEST(PlaybackSample, CentredLouderAndSaturated)
{
    // 2047 is the middle and maps to itself, while other values have their distance from it
    // multiplied by 16: (0 - 2047) * 16 + 2047 = -30705. For -1000 the sum is -46705, which is
    // held at the lowest 16-bit value.
    EXPECT_EQ(PlaybackSample(2047), 2047);
    EXPECT_EQ(PlaybackSample(0), -30705);
    // (4095 - 2047) * 16 + 2047 = 34815 does not fit: held at the top.
    EXPECT_EQ(PlaybackSample(4095), 32767);
    EXPECT_EQ(PlaybackSample(-1000), -32768);
}

}
