/*
 * These tests cover renaming a logger throughout a job, both in the logger map and in the pipe
 * network that refers to loggers by name. A typed ID is first brought into the form loggers keep.
 * The rename then either changes each of the tested references or is refused and leaves the pipe
 * as it was.
 */
#include "document/LoggerRename.h"

#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"

#include <gtest/gtest.h>

namespace {

TEST(LoggerRename, TypedIdsAreKeptAsTheLoggersKeepThem)
{
    // Leading zeros go first and the rest is cut to six characters, so 0012345678 becomes 123456.
    // Nothing but zeros gives an empty ID here, whereas CLoggerMap::NormaliseId keeps one zero.
    const QList<std::pair<QByteArray, QByteArray>> rows = {
        {"0471", "471"}, {"471", "471"}, {"000", ""}, {"", ""}, {"0012345678", "123456"}, {"A0", "A0"}};
    for (const auto& [typed, kept] : rows)
        EXPECT_EQ(tw::document::NormaliseTypedLoggerId(typed), kept) << typed.toStdString();
}

TEST(LoggerRename, TheLoggerIsRenamedWhereverTheJobNamesIt)
{
    CLoggerMap loggers;
    CPipeNetwork network;
    CLoggerData* logger = nullptr;
    loggers.GetOrAddLogger("7", logger);
    loggers.GetOrAddLogger("8", logger);
    PipeRecord pipe;
    pipe.endA = PipeEnd(QByteArray("7"));
    pipe.endB = PipeEnd(qint16(3));
    network.pipes.append(pipe);
    LeakResult leak;
    leak.pair.loggerA = "8";
    leak.pair.loggerB = "7";
    // The leak result holds its own copy of the pipe, so the rename has to reach that copy as well
    // as the pipe in the network.
    leak.pipe = pipe;
    network.leakResults.append(leak);
    CLoggerPair pair;
    pair.loggerA = "7";
    pair.loggerB = "8";
    network.pairList.append(pair);
    network.passThroughLoggers.append("7");

    // A refusal must come before the network is touched, or pipes would name a logger that does
    // not exist.
    EXPECT_FALSE(tw::document::RenameLoggerInJob(loggers, network, "7", "8")) << "8 is held by another logger";
    EXPECT_FALSE(tw::document::RenameLoggerInJob(loggers, network, "9", "10")) << "no logger 9";
    EXPECT_EQ(network.pipes[0].endA.loggerName, "7");

    ASSERT_TRUE(tw::document::RenameLoggerInJob(loggers, network, "7", "70"));
    EXPECT_EQ(loggers.FindLogger("7"), nullptr);
    ASSERT_NE(loggers.FindLogger("70"), nullptr);
    EXPECT_EQ(loggers.FindLogger("70")->header.loggerId, "70");
    EXPECT_EQ(network.pipes[0].endA.loggerName, "70");
    EXPECT_EQ(network.pipes[0].endB.joinId, 3);
    EXPECT_EQ(network.leakResults[0].pair.loggerA, "8");
    EXPECT_EQ(network.leakResults[0].pair.loggerB, "70");
    EXPECT_EQ(network.leakResults[0].pipe.endA.loggerName, "70");
    EXPECT_EQ(network.pairList[0].loggerA, "70");
    EXPECT_EQ(network.passThroughLoggers, QList<QByteArray>{"70"});
}

}
