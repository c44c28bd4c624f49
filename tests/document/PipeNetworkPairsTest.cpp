#include "fixtures/TempFolder.h"

#include "common/AppSettings.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "platform/settings/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <string>

namespace {

PipeEnd L(const char* name) { return PipeEnd(QByteArray(name)); }
PipeEnd J(qint16 id) { return PipeEnd(id); }

PipeRecord Pipe(const PipeEnd& a, const PipeEnd& b, float length = 10)
{
    PipeRecord pipe;
    pipe.endA = a;
    pipe.endB = b;
    pipe.length = length;
    return pipe;
}

QList<QByteArray> Names(const CLoggerPair& pair) { return {pair.loggerA, pair.loggerB}; }

QList<QList<QByteArray>> PairNames(const CPipeNetwork& network)
{
    QList<QList<QByteArray>> names;
    for (const CLoggerPair& pair : network.pairList)
        names.append(Names(pair));
    return names;
}

QList<int> Enabled(const CPipeNetwork& network)
{
    QList<int> enabled;
    for (const PipeRecord& pipe : network.pipes)
        enabled.append(pipe.enabled);
    return enabled;
}

class PipeNetworkPairs : public ::testing::Test
{
protected:
    PipeNetworkPairs()
    {
        settings->surveySweepPipeDiameter = 62;
        settings->surveySweepPipeMaterial = 2;
        settings->surveySweepPipeLength = 100;
        settings->surveySweepPipeSoundVelocity = 1250;
    }
    ~PipeNetworkPairs() override { SetAppSettings(nullptr); }

    // A logger, placed on the layout, with or without a recording.
    void AddLogger(const char* id, bool placed = true, bool withRecording = true)
    {
        CLoggerData* logger = nullptr;
        ASSERT_TRUE(loggers.GetOrAddLogger(id, logger));
        logger->onLayout = placed ? 1 : 0;
        if (withRecording) {
            std::shared_ptr<CRecording> recording;
            logger->GetOrAddRecording("Mar 05 2009, 02:15:00PM", recording);
        }
    }

    void Add(std::initializer_list<PipeRecord> list)
    {
        for (const PipeRecord& pipe : list)
            network.AddPipe(pipe);
    }

    tw::test::TempFolder folder{true};
    tw::settings::MemoryRegistry registry;
    std::unique_ptr<CAppSettings> settings = CreateAppSettings(registry);
    CLoggerMap loggers;
    CPipeNetwork network;
};

TEST_F(PipeNetworkPairs, SurveySweepChainAndStar)
{
    AddLogger("12");
    AddLogger("3");
    AddLogger("7");

    settings->surveySweepStarLayout = 0;
    network.BuildSurveySweep(loggers);
    ASSERT_EQ(network.pipes.size(), 2);
    EXPECT_EQ(network.pipes[0].endA, L("3"));
    EXPECT_EQ(network.pipes[0].endB, L("7"));
    EXPECT_EQ(network.pipes[1].endA, L("7"));
    EXPECT_EQ(network.pipes[1].endB, L("12"));
    EXPECT_TRUE(network.joins.IsEmpty());
    const PipeRecord& pipe = network.pipes[0];
    EXPECT_EQ(pipe.length, 100.0f);
    EXPECT_EQ(pipe.soundVelocity, 1250.0f);
    EXPECT_EQ(pipe.materialId, 2);
    EXPECT_EQ(pipe.diameterRangeId, 62);
    EXPECT_EQ(pipe.velocityFromDatabase, 1);
    EXPECT_EQ(pipe.enabled, 1);

    settings->surveySweepStarLayout = 1;
    network.BuildSurveySweep(loggers);
    ASSERT_EQ(network.pipes.size(), 3);
    CLayoutPoint centre;
    ASSERT_TRUE(network.joins.Lookup(0, centre));
    EXPECT_EQ(centre, (CLayoutPoint{200, 175}));
    EXPECT_EQ(network.joins.GetCount(), 1);
    const char* order[] = {"3", "7", "12"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(network.pipes[i].endA, L(order[i]));
        EXPECT_EQ(network.pipes[i].endB, J(0));
    }

    EXPECT_TRUE(network.BuildAllPairs(loggers));
    EXPECT_EQ(PairNames(network),
              (QList<QList<QByteArray>>{{"3", "7"}, {"3", "12"}, {"7", "12"}}));
    EXPECT_EQ(network.pairList[1].path, QList<qint16>({0, 2}));
}

TEST_F(PipeNetworkPairs, AllPairsKeepsOnlyJoinedPairs)
{
    AddLogger("1");
    AddLogger("2");
    AddLogger("3");
    Add({Pipe(L("1"), L("2"))});
    EXPECT_TRUE(network.BuildAllPairs(loggers));
    EXPECT_EQ(PairNames(network), (QList<QList<QByteArray>>{{"1", "2"}}));
}

TEST_F(PipeNetworkPairs, NoPairListWithoutPipesOrWithOneLogger)
{
    AddLogger("1");
    EXPECT_FALSE(network.BuildCorrelationPairs(loggers, true));
    EXPECT_TRUE(network.pairList.isEmpty());
    Add({Pipe(L("1"), J(0))});
    EXPECT_FALSE(network.BuildAllPairs(loggers)) << "one logger";
}

TEST_F(PipeNetworkPairs, DuplicatePipesLeaveTheLaterOne)
{
    Add({Pipe(L("1"), L("2")), Pipe(L("2"), L("1")), Pipe(L("1"), L("3"))});
    network.RemoveDuplicatePipes();
    EXPECT_EQ(Enabled(network), QList<int>({0, 1, 1}));
}

TEST_F(PipeNetworkPairs, DeadEndsArePruned)
{
    struct Row {
        const char* name;
        std::vector<PipeRecord> pipes;
        QList<int> enabled;
        int pruned;
    } rows[] = {
        {"a spur of joins is cut back to the shared join",
         {Pipe(L("1"), J(1)), Pipe(J(1), L("2")), Pipe(J(1), J(2)), Pipe(J(2), J(3))}, {1, 1, 0, 0}, 2},
        {"a lone pipe between two dead-end joins counts twice",
         {Pipe(L("1"), L("2")), Pipe(J(5), J(6))}, {1, 0}, 2},
        {"the spur's pass-through logger is pruned too",
         {Pipe(L("1"), J(1)), Pipe(J(1), L("2")), Pipe(J(1), L("9"))}, {1, 1, 0}, 1},
    };
    AddLogger("1");
    AddLogger("2");
    AddLogger("9", true, false);
    network.CollectPassThroughLoggers(loggers);
    EXPECT_EQ(network.passThroughLoggers, QList<QByteArray>({"9"}));
    for (const Row& row : rows) {
        CPipeNetwork local;
        local.passThroughLoggers = network.passThroughLoggers;
        for (const PipeRecord& pipe : row.pipes)
            local.AddPipe(pipe);
        local.PruneDeadEnds();
        EXPECT_EQ(Enabled(local), row.enabled) << row.name;
        EXPECT_EQ(local.prunedPipeCount, row.pruned) << row.name;
    }
}

TEST_F(PipeNetworkPairs, NoPassThroughLoggersWhileNoPlacedLoggerHasRecordings)
{
    AddLogger("1", true, false);
    AddLogger("2", true, false);
    AddLogger("3", false, true); // has recordings but is not on the layout
    network.CollectPassThroughLoggers(loggers);
    EXPECT_TRUE(network.passThroughLoggers.isEmpty());
}

TEST_F(PipeNetworkPairs, CoveringPairsOfAChain)
{
    AddLogger("1");
    AddLogger("2");
    AddLogger("3");
    Add({Pipe(L("1"), J(1)), Pipe(J(1), L("2")), Pipe(L("2"), J(2)), Pipe(J(2), L("3"))});
    settings->allLoggerPairsIfPipeLayout = 0;
    EXPECT_TRUE(network.BuildCorrelationPairs(loggers, true));
    EXPECT_EQ(PairNames(network), (QList<QList<QByteArray>>{{"1", "2"}, {"1", "3"}, {"2", "3"}}));
    EXPECT_EQ(network.pipeUseCounts, QList<qint16>({2, 2, 2, 2}));

    settings->allLoggerPairsIfPipeLayout = 1;
    EXPECT_TRUE(network.BuildCorrelationPairs(loggers, true));
    EXPECT_EQ(network.pairList.size(), 3) << "every joined pair under the all-pairs rule";
}

// The pair list as "A-B:path" entries and the use counts, for a table.
std::string CoveringOf(CPipeNetwork& network)
{
    network.BuildCoveringPairs();
    QStringList pairs;
    for (const CLoggerPair& pair : network.pairList) {
        QStringList path;
        for (qint16 pipe : pair.path)
            path.append(QString::number(pipe));
        pairs.append(QStringLiteral("%1-%2:%3").arg(pair.loggerA, pair.loggerB, path.join(u',')));
    }
    QStringList uses;
    for (qint16 count : network.pipeUseCounts)
        uses.append(QString::number(count));
    return (pairs.join(QStringLiteral(" ")) + QStringLiteral(" | ") + uses.join(u',')).toStdString();
}

// Pair lists of small networks with the quirks of the pipe trees: each
// node claims the pipes adjacent to it, a logger shared at end A shuts
// out a pipe sharing its other end too.
TEST_F(PipeNetworkPairs, CoveringPairsOfSmallNetworks)
{
    PipeRecord off = Pipe(J(1), J(2));
    off.enabled = 0;
    const struct {
        const char* name;
        std::vector<PipeRecord> pipes;
        QList<QByteArray> passed;
        const char* covering;
    } rows[] = {
        {"a star",
         {Pipe(L("1"), J(0), 5), Pipe(L("2"), J(0), 7), Pipe(J(0), L("3"), 3), Pipe(L("4"), J(0), 5)},
         {},
         "1-3:0,2 1-4:0,3 2-3:1,2 2-1:1,0 4-3:3,2 | 3,2,3,2"},
        {"a ring of joins",
         {Pipe(J(0), J(1), 4), Pipe(J(1), J(2), 6), Pipe(J(2), J(3), 5), Pipe(J(3), J(0), 5), Pipe(L("1"), J(0)),
          Pipe(J(2), L("2")), Pipe(J(1), L("3"), 2)},
         {},
         "3-1:6,0,4 3-2:6,0,5,1 2-1:5,1,4,0 | 3,2,2,0,2,2,2"},
        {"a pass-through logger",
         {Pipe(L("1"), L("9")), Pipe(L("9"), J(0)), Pipe(J(0), L("2")), Pipe(L("9"), L("3"))},
         {"9"},
         "1-3:0,3 1-2:0,2,1 2-3:2,1,3 | 2,2,2,2"},
        {"pipes sharing both ends",
         {Pipe(L("1"), J(0)), Pipe(J(0), L("2")), Pipe(L("1"), J(0), 4), Pipe(J(0), J(1)), Pipe(J(1), L("3")),
          Pipe(J(1), L("1"))},
         {},
         "1-2:0,1 1-3:0,4,3 2-3:1,4,5,0 | 3,2,2,2,2,1"},
        {"a grid",
         {Pipe(J(0), J(1), 3), Pipe(J(1), J(2), 4), Pipe(J(3), J(4), 5), Pipe(J(4), J(5), 3), Pipe(J(0), J(3), 4),
          Pipe(J(1), J(4), 6), Pipe(J(2), J(5), 2), Pipe(L("1"), J(0), 1), Pipe(J(2), L("2"), 1),
          Pipe(L("3"), J(3), 1), Pipe(J(5), L("4"), 1)},
         {},
         "1-2:7,0,8,1 1-4:7,0,10,6,1 3-4:9,2,10,3 3-2:9,2,8,6,3 1-3:7,4,9 | 2,2,2,2,2,0,2,3,2,3,2"},
        {"odd pipes: an unconnected end, a pipe from a join to itself, a disabled pipe",
         {Pipe(PipeEnd(), J(0)), Pipe(L("1"), J(0)), Pipe(J(0), J(0)), off, Pipe(J(0), J(1)), Pipe(J(1), L("2")),
          Pipe(J(2), L("3")), Pipe(J(0), L("4"))},
         {},
         "1-4:1,0,7 1-2:1,0,5,4 4-2:7,2,5,4 | 2,2,2,2,2,2,0,2"},
    };
    for (const auto& row : rows) {
        CPipeNetwork local;
        local.passThroughLoggers = row.passed;
        for (const PipeRecord& pipe : row.pipes)
            local.AddPipe(pipe);
        EXPECT_EQ(CoveringOf(local), row.covering) << row.name;
    }
}

// A chain of joins as long as a network can be, a logger at each end: the
// pipe trees reach every pipe of it.
TEST_F(PipeNetworkPairs, CoveringPairsOfTheLongestChain)
{
    const int pipes = int(CPipeNetwork::kMaxPipes);
    network.AddPipe(Pipe(L("1"), J(0)));
    for (int join = 0; join + 2 < pipes; ++join)
        network.AddPipe(Pipe(J(qint16(join)), J(qint16(join + 1))));
    network.AddPipe(Pipe(J(qint16(pipes - 2)), L("2")));
    ASSERT_TRUE(network.IsFull());

    EXPECT_TRUE(network.BuildCoveringPairs());
    ASSERT_EQ(PairNames(network), (QList<QList<QByteArray>>{{"1", "2"}}));
    const QList<qint16>& path = network.pairList[0].path;
    ASSERT_EQ(path.size(), pipes);
    EXPECT_EQ(path[0], 0) << "logger 1's pipe, then the branch back from logger 2";
    EXPECT_EQ(path[1], pipes - 1);
    EXPECT_EQ(path.last(), 1);
    EXPECT_EQ(network.pipeUseCounts[0], 2);
    EXPECT_EQ(std::count(network.pipeUseCounts.begin(), network.pipeUseCounts.end(), 1), pipes - 1);

    const PathSearchResult search = network.FindPaths(network.pairList[0]);
    EXPECT_EQ(search.GetPathCount(), 1);
    EXPECT_EQ(search.pair.path.size(), pipes);
}

TEST_F(PipeNetworkPairs, NextPair)
{
    network.pairList = {CLoggerPair{"1", "2", {}}, CLoggerPair{"2", "3", {4}}, CLoggerPair{"3", "4", {}}};
    CLoggerPair next;
    EXPECT_TRUE(network.GetNextPair(next, CLoggerPair{"2", "1", {}}));
    EXPECT_EQ(Names(next), QList<QByteArray>({"2", "3"}));
    EXPECT_EQ(next.path, QList<qint16>({4}));
    EXPECT_FALSE(network.GetNextPair(next, CLoggerPair{"3", "4", {}})) << "the last pair";
    EXPECT_FALSE(network.GetNextPair(next, CLoggerPair{"1", "9", {}})) << "not listed";
}

}
