/*
 * Checks how CPipeNetwork turns pipes and loggers into a list of logger pairs to correlate.
 * Duplicate pipes are disabled first, then the pass-through loggers are collected, then dead ends
 * are pruned, and the pairs and their paths are built from what is left. Tables give hand-worked
 * results for small networks. For duplicates, dead ends and the check for loggers on both sides,
 * slow restatements of the rule are also run on random networks and must agree with the class. The
 * fixture supplies the settings, the loggers and a network to fill before building.
 */
#include "StreetNetworks.h"
#include "fixtures/TempFolder.h"

#include "common/AppSettings.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "platform/settings/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

namespace {

PipeEnd L(const char* name) { return PipeEnd(QByteArray(name)); }
PipeEnd J(qint16 id) { return PipeEnd(id); }

// The enabled flag keeps its default, which the tests rely on being 1.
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

// Pipes taken out of use are disabled and stay in the list, so position i here is the i-th pipe
// added, and the pipe indices in paths and use counts remain valid.
QList<int> Enabled(const CPipeNetwork& network)
{
    QList<int> enabled;
    for (const PipeRecord& pipe : network.pipes)
        enabled.append(pipe.enabled);
    return enabled;
}

// Gives each test its own settings, loggers and network. The survey sweep values set here are the
// ones the sweep test finds again in the pipes it builds. The destructor body runs before the
// members are destroyed, so the application settings are reset while the settings object still
// exists.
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
        // A failed ASSERT leaves this helper but not the calling test; here it keeps the null
        // pointer from being used below.
        ASSERT_TRUE(loggers.GetOrAddLogger(id, logger));
        logger->onLayout = placed ? 1 : 0;
        // A logger placed on the layout without a recording is a candidate for the pass-through
        // loggers, which paths may cross but which form no pairs.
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
    // Must be declared before the settings: members are initialised in this order and destroyed in
    // reverse, so the registry exists when CreateAppSettings takes it and outlives the settings.
    tw::settings::MemoryRegistry registry;
    std::unique_ptr<CAppSettings> settings = CreateAppSettings(registry);
    CLoggerMap loggers;
    CPipeNetwork network;
};

TEST_F(PipeNetworkPairs, SurveySweepChainAndStar)
{
    // Added out of order on purpose of the check: the sweep sorts the names as numbers, 3, 7, 12,
    // where a sort as text would put 12 first.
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
    // The second build replaces the pipes of the first: three pipes are expected, not two plus
    // three.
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
    // The pair 3 and 12 runs over pipe 0, from logger 3 to the centre, and pipe 2, from the centre
    // to logger 12.
    EXPECT_EQ(network.pairList[1].path, QList<qint16>({0, 2}));
}

TEST_F(PipeNetworkPairs, AllPairsKeepsOnlyJoinedPairs)
{
    AddLogger("1");
    AddLogger("2");
    AddLogger("3");
    // Logger 3 has no pipe, so the pairs 1-3 and 2-3 have no path and are left out.
    Add({Pipe(L("1"), L("2"))});
    EXPECT_TRUE(network.BuildAllPairs(loggers));
    EXPECT_EQ(PairNames(network), (QList<QList<QByteArray>>{{"1", "2"}}));
}

TEST_F(PipeNetworkPairs, NoPairListWithoutPipesOrWithOneLogger)
{
    AddLogger("1");
    EXPECT_FALSE(network.BuildCorrelationPairs(loggers, true));
    EXPECT_TRUE(network.pairList.isEmpty());
    // Now there is a pipe, so it is the lack of a second logger that makes the building fail.
    Add({Pipe(L("1"), J(0))});
    EXPECT_FALSE(network.BuildAllPairs(loggers)) << "one logger";
}

TEST_F(PipeNetworkPairs, DuplicatePipesLeaveTheLaterOne)
{
    // The second pipe holds both ends of the first, in the other order, and so disables it. The
    // third shares just logger 1 with the others and disables neither.
    Add({Pipe(L("1"), L("2")), Pipe(L("2"), L("1")), Pipe(L("1"), L("3"))});
    network.RemoveDuplicatePipes();
    EXPECT_EQ(Enabled(network), QList<int>({0, 1, 1}));
}

// A pipe from an end to itself is held by any later pipe at that end.
TEST_F(PipeNetworkPairs, ALoopBeforeAnotherPipeAtItsEndIsADuplicate)
{
    Add({Pipe(J(0), J(0)), Pipe(J(0), PipeEnd()), Pipe(J(1), J(1)), Pipe(L("1"), J(1)), Pipe(J(2), J(2)),
         Pipe(J(1), J(2))});
    // Just the earlier pipe's two ends are looked up in the later one. Both ends of the loop at
    // join 0 are found in the pipe after it, although that pipe's other end is unconnected; in the
    // reverse order the loop would not disable that pipe.
    network.RemoveDuplicatePipes();
    EXPECT_EQ(Enabled(network), QList<int>({0, 1, 0, 1, 0, 1}));
}

TEST_F(PipeNetworkPairs, DeadEndsArePruned)
{
    // The count is one of dead ends found, not of pipes. In the first row join 3 occurs once, so
    // the last pipe goes, which leaves join 2 occurring once and takes the pipe before it: 2. Join
    // 1 still has two pipes, so the cutting stops there. In the second row joins 5 and 6 are both
    // dead in one pass, so their single pipe adds 2.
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
        // A new network per row, because pruning changes the enabled flags and the count; just the
        // pass-through loggers are carried over from the fixture.
        CPipeNetwork local;
        local.passThroughLoggers = network.passThroughLoggers;
        for (const PipeRecord& pipe : row.pipes)
            local.AddPipe(pipe);
        local.PruneDeadEnds();
        EXPECT_EQ(Enabled(local), row.enabled) << row.name;
        EXPECT_EQ(local.prunedPipeCount, row.pruned) << row.name;
    }
}

// The dead-end rule pass by pass as it is stated, one list scan after the
// other: the yardstick of the pruning, which works from counts instead.
qint32 PruneByPasses(QList<PipeRecord>& pipes, const QList<QByteArray>& passThrough)
{
    // Returns the ends that occur exactly once in the list. The prefixes keep join 1 and logger
    // "1" from sharing a key. A pipe from a join to itself enters that join twice, so the loop
    // alone keeps it from being dead.
    auto endsOnce = [](const QList<PipeEnd>& ends) {
        QHash<QByteArray, int> occurrences;
        auto key = [](const PipeEnd& end) {
            return end.type == PipeEnd::kJoin ? "J" + QByteArray::number(end.joinId) : "L" + end.loggerName;
        };
        for (const PipeEnd& end : ends)
            ++occurrences[key(end)];
        QList<PipeEnd> once;
        for (const PipeEnd& end : ends) {
            if (occurrences[key(end)] == 1)
                once.append(end);
        }
        return once;
    };
    qint32 pruned = 0;
    // Each pass can expose new dead ends, so the passes go on until one disables nothing. They
    // must end, since a pass that continues the loop has disabled at least one pipe.
    for (bool disabledAny = true; disabledAny;) {
        disabledAny = false;
        QList<PipeEnd> joinEnds;
        QList<PipeEnd> loggerEnds;
        for (const PipeRecord& pipe : pipes) {
            for (const PipeEnd& end : {pipe.endA, pipe.endB}) {
                if (pipe.enabled && end.type == PipeEnd::kJoin)
                    joinEnds.append(end);
                // Loggers with recordings are left out, so a pipe to one of them is never cut on
                // that logger's account.
                if (pipe.enabled && end.type == PipeEnd::kLogger && passThrough.contains(end.loggerName))
                    loggerEnds.append(end);
            }
        }
        // Both lists are fixed before any pipe of this pass is disabled. A neighbour that becomes
        // a dead end through this pass is therefore cut in the next one, which matters for the
        // count: in a chain of three pipes the middle one is cut in the second pass, with both its
        // joins dead.
        const QList<PipeEnd> deadJoins = endsOnce(joinEnds);
        const QList<PipeEnd> deadLoggers = endsOnce(loggerEnds);
        for (PipeRecord& pipe : pipes) {
            if (!pipe.enabled)
                continue;
            for (const QList<PipeEnd>* dead : {&deadJoins, &deadLoggers}) {
                // Dead joins come first, and a pipe they disabled is not looked up among the dead
                // loggers. A pipe from dead join 7 to dead logger 9 thus counts once, while one
                // between two dead joins, or between two dead loggers, counts twice.
                if (dead == &deadLoggers && !pipe.enabled)
                    break;
                for (const PipeEnd& end : *dead) {
                    for (const PipeEnd& pipeEnd : {pipe.endA, pipe.endB}) {
                        if (end == pipeEnd) {
                            pipe.enabled = 0;
                            // Counts inside the loop over both ends, without leaving it after the
                            // first match, which is how one pipe can add 2.
                            ++pruned;
                            disabledAny = true;
                        }
                    }
                }
            }
        }
    }
    return pruned;
}

// The outcome of a pruning, so that flags and count are compared in one expectation.
struct Pruned
{
    QList<int> enabled;
    qint32 count = 0;
    bool operator==(const Pruned&) const = default;
};

// Lets the test framework print a readable outcome when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Pruned& pruned)
{
    out << "enabled";
    for (int enabled : pruned.enabled)
        out << ' ' << enabled;
    return out << ", pruned " << pruned.count;
}

Pruned PrunedByNetwork(const std::vector<PipeRecord>& pipes, const QList<QByteArray>& passThrough)
{
    CPipeNetwork network;
    network.passThroughLoggers = passThrough;
    for (const PipeRecord& pipe : pipes)
        network.AddPipe(pipe);
    network.PruneDeadEnds();
    return {Enabled(network), network.prunedPipeCount};
}

// Works on a copy of the pipes, so the same row can then be given to the network.
Pruned PrunedByPasses(const std::vector<PipeRecord>& pipes, const QList<QByteArray>& passThrough)
{
    QList<PipeRecord> list(pipes.begin(), pipes.end());
    const qint32 count = PruneByPasses(list, passThrough);
    QList<int> enabled;
    for (const PipeRecord& pipe : list)
        enabled.append(pipe.enabled);
    return {enabled, count};
}

// Takes the pipe by value and returns the changed copy, which allows it to be used inside a row's
// pipe list.
PipeRecord Off(PipeRecord pipe)
{
    pipe.enabled = 0;
    return pipe;
}

// Loggers 1 and 2 hold recordings; 8 and 9 are passed through.
TEST(DeadEndPruning, SmallNetworksAsPassByPass)
{
    // The rows are worked out by hand and checked against both implementations, so an error shared
    // by the two would still show. In the chain from join 1 to join 4, the first pass cuts the
    // outer pipes, adding 2, and the second finds joins 2 and 3 both dead on the middle pipe,
    // adding 2 more: 4 for three pipes.
    const QList<QByteArray> passed{"8", "9"};
    const struct {
        const char* name;
        std::vector<PipeRecord> pipes;
        Pruned expected;
    } rows[] = {
        {"a pipe between two dead-end joins counts twice", {Pipe(J(5), J(6))}, {{0}, 2}},
        {"a lone chain of joins is cut from both ends, its middle pipe counted twice",
         {Pipe(J(1), J(2)), Pipe(J(2), J(3)), Pipe(J(3), J(4))}, {{0, 0, 0}, 4}},
        {"spurs off spurs are cut back layer by layer",
         {Pipe(J(3), J(4)), Pipe(L("1"), J(0)), Pipe(J(1), J(3)), Pipe(J(0), L("2")), Pipe(J(0), J(1)),
          Pipe(J(1), J(2), 0)},
         {{0, 1, 0, 1, 0, 0}, 4}},
        {"a loop keeps its join from being a dead end",
         {Pipe(L("1"), J(0)), Pipe(J(0), L("2")), Pipe(J(0), J(1)), Pipe(J(1), J(1))}, {{1, 1, 1, 1}, 0}},
        {"pipes from a join or a passed logger to itself stay",
         {Pipe(J(3), J(3)), Pipe(L("9"), L("9"))}, {{1, 1}, 0}},
        {"a disabled pipe does not count at its ends",
         {Pipe(L("1"), J(0)), Pipe(J(0), L("2")), Off(Pipe(J(0), J(1))), Pipe(J(1), J(2))}, {{1, 1, 0, 0}, 2}},
        {"a dead join and a dead passed logger on one pipe count once",
         {Pipe(J(7), L("9"))}, {{0}, 1}},
        {"a pipe between two dead passed loggers counts twice", {Pipe(L("8"), L("9"))}, {{0}, 2}},
        {"a spur through a passed logger",
         {Pipe(L("1"), J(0)), Pipe(J(0), L("2")), Pipe(J(0), L("9")), Pipe(L("9"), J(1))}, {{1, 1, 0, 0}, 2}},
        {"loggers with recordings end no spur", {Pipe(L("1"), J(0)), Pipe(J(0), L("2")), Pipe(L("1"), L("2"))},
         {{1, 1, 1}, 0}},
        {"two pipes between the same two joins", {Pipe(L("1"), J(0)), Pipe(J(0), J(1)), Pipe(J(1), J(0))},
         {{1, 1, 1}, 0}},
        {"unconnected ends lead nowhere and equal nothing",
         {Pipe(PipeEnd(), J(4)), Pipe(PipeEnd(), PipeEnd()), Pipe(L("1"), PipeEnd())}, {{0, 1, 1}, 1}},
        {"a passed logger in the middle of a spur of joins",
         {Pipe(J(1), L("8")), Pipe(L("8"), J(2)), Pipe(J(2), L("1")), Pipe(J(2), L("2"))}, {{0, 0, 1, 1}, 2}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PrunedByPasses(row.pipes, passed), row.expected) << row.name << " (the yardstick)";
        EXPECT_EQ(PrunedByNetwork(row.pipes, passed), row.expected) << row.name;
    }
    // Logger 9 occurs once, but as it is not listed as passed through its pipe stays.
    EXPECT_EQ(PrunedByNetwork({Pipe(L("1"), J(0)), Pipe(J(0), L("9"))}, {}), (Pruned{{1, 1}, 0}))
        << "without passed loggers a logger ends no spur";
}

// A network of a few joins and loggers, with loops, twin pipes, disabled
// pipes and unconnected ends, drawn at random.
std::vector<PipeRecord> RandomNetwork(std::mt19937& random)
{
    // Gives a number from 0 to below - 1, so below must be at least 1.
    auto pick = [&random](int below) { return int(std::uniform_int_distribution<int>(0, below - 1)(random)); };
    // Of 20 equally likely draws, 0 gives an unconnected end, 1 to 11 a join from 0 to 5, and 12
    // to 19 one of the four loggers, two draws for each. With so few different ends, loops, twin
    // pipes and shared joins come up often.
    auto end = [&]() {
        const int draw = pick(20);
        if (draw == 0)
            return PipeEnd();
        if (draw < 12)
            return J(qint16(draw % 6));
        static const char* const names[] = {"1", "2", "8", "9"};
        return L(names[draw % 4]);
    };
    std::vector<PipeRecord> pipes;
    // Between 1 and 12 pipes, with lengths of 0, 1 or 2 and about one in ten disabled.
    for (int count = 1 + pick(12); count > 0; --count) {
        PipeRecord pipe = Pipe(end(), end(), float(pick(3)));
        pipe.enabled = pick(10) == 0 ? 0 : 1;
        pipes.push_back(pipe);
    }
    return pipes;
}

TEST(DeadEndPruning, RandomSmallNetworksAsPassByPass)
{
    // A fixed seed lets a failing trial be found again by its number.
    std::mt19937 random(55);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::vector<PipeRecord> pipes = RandomNetwork(random);
        // Odd trials pass loggers 8 and 9 through, even ones none, so both forms of the rule are
        // compared.
        const QList<QByteArray> passed = trial % 2 ? QList<QByteArray>{"8", "9"} : QList<QByteArray>{};
        ASSERT_EQ(PrunedByNetwork(pipes, passed), PrunedByPasses(pipes, passed)) << "trial " << trial;
    }
}

// Every two enabled pipes compared, the earlier disabled when the later
// one holds both its ends.
QList<int> DuplicatesByPairs(const std::vector<PipeRecord>& pipes)
{
    // Pipe i is compared with later pipes alone, and at that point their flags are still as drawn,
    // since the outer loop has not reached them. Of three identical enabled pipes, the first and
    // second are disabled and the third stays.
    QList<int> enabled;
    for (const PipeRecord& pipe : pipes)
        enabled.append(pipe.enabled);
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        for (std::size_t k = i + 1; k < pipes.size() && enabled[qsizetype(i)]; ++k) {
            const PipeRecord& first = pipes[i];
            const PipeRecord& second = pipes[k];
            if (enabled[qsizetype(k)] && (first.endA == second.endA || first.endA == second.endB) &&
                (first.endB == second.endA || first.endB == second.endB))
                enabled[qsizetype(i)] = 0;
        }
    }
    return enabled;
}

TEST(DuplicatePipes, RandomSmallNetworksAsPairByPair)
{
    std::mt19937 random(56);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::vector<PipeRecord> pipes = RandomNetwork(random);
        CPipeNetwork network;
        for (const PipeRecord& pipe : pipes)
            network.AddPipe(pipe);
        network.RemoveDuplicatePipes();
        ASSERT_EQ(Enabled(network), DuplicatesByPairs(pipes)) << "trial " << trial;
    }
}

// Whether every enabled pipe has loggers on both sides, worked out as it is
// stated: from each pipe a pipe tree in which each node claims, in index
// order, the enabled pipes adjacent to it that are not yet in the tree, and
// then grows them one after the other; a leaf (a pipe with a logger end)
// counts for each end of the root that the first pipe of its branch shares.
class PipeTreesByTheRule
{
public:
    // Keeps a reference, so the network must outlive this object.
    explicit PipeTreesByTheRule(const CPipeNetwork& network) : m_network(network) {}

    bool LoggersOnBothSides() const
    {
        // One enabled pipe lacking a logger on either side settles the answer as false; a network
        // without enabled pipes gives true.
        for (qsizetype root = 0; root < m_network.pipes.size(); ++root) {
            if (m_network.pipes[root].enabled && !BothSides(root))
                return false;
        }
        return true;
    }

private:
    static constexpr qsizetype kOutside = -1;

    bool BothSides(qsizetype root) const
    {
        // Per pipe in the tree: the root's child its branch starts with.
        std::vector<qsizetype> branch(std::size_t(m_network.pipes.size()), kOutside);
        // Marks the root as part of its own tree, so that no other pipe can claim it.
        branch[std::size_t(root)] = root;
        Grow(root, root, branch);
        const PipeRecord& pipe = m_network.pipes[root];
        // A logger at one of the root's own ends satisfies that side without any branch.
        bool sideA = pipe.endA.type == PipeEnd::kLogger;
        bool sideB = pipe.endB.type == PipeEnd::kLogger;
        for (qsizetype leaf = 0; leaf < m_network.pipes.size(); ++leaf) {
            const PipeRecord& leafPipe = m_network.pipes[leaf];
            const bool hasLogger = leafPipe.endA.type == PipeEnd::kLogger || leafPipe.endB.type == PipeEnd::kLogger;
            if (leaf == root || branch[std::size_t(leaf)] == kOutside || !hasLogger)
                continue;
            // It is the first pipe of the branch that tells which side the leaf lies on, however
            // deep the leaf is. If that pipe shares both ends with the root, as a twin does, a
            // single leaf satisfies both sides.
            const PipeRecord& first = m_network.pipes[branch[std::size_t(leaf)]];
            sideA = sideA || first.endA == pipe.endA || first.endB == pipe.endA;
            sideB = sideB || first.endA == pipe.endB || first.endB == pipe.endB;
        }
        return sideA && sideB;
    }

    // Adds to the tree the pipes reached from a node. The claims are made for the whole node
    // before any child is grown, so a pipe adjacent to both a node and its child belongs to the
    // node. Growing a child at once would hand such pipes to another branch and could change the
    // side they count for.
    void Grow(qsizetype root, qsizetype node, std::vector<qsizetype>& branch) const
    {
        std::vector<qsizetype> children;
        for (qsizetype pipe = 0; pipe < m_network.pipes.size(); ++pipe) {
            if (m_network.pipes[pipe].enabled && branch[std::size_t(pipe)] == kOutside &&
                m_network.ArePipesAdjacent(qint16(node), qint16(pipe), false, nullptr)) {
                // A child of the root starts a branch and carries its own index; deeper pipes
                // inherit the index of the branch they grow from.
                branch[std::size_t(pipe)] = node == root ? pipe : branch[std::size_t(node)];
                children.push_back(pipe);
            }
        }
        for (qsizetype child : children)
            Grow(root, child, branch);
    }

    const CPipeNetwork& m_network;
};

// Networks drawn at random, as they come and as the pair list's making
// leaves them (without duplicates and dead ends).
TEST(PipesBetweenLoggers, RandomNetworksAsPipeTreeByPipeTree)
{
    std::mt19937 random(61);
    int between = 0;
    int notBetween = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        CPipeNetwork network;
        // Every third trial uses the wild networks drawn here, the others street networks. Odd
        // trials are cleaned up first, so both kinds occur with and without duplicates and dead
        // ends.
        for (const PipeRecord& pipe : trial % 3 == 0 ? RandomNetwork(random) : tw::test::RandomStreetNetwork(random))
            network.AddPipe(pipe);
        if (trial % 2 == 1) {
            network.RemoveDuplicatePipes();
            network.PruneDeadEnds();
        }
        const bool expected = PipeTreesByTheRule(network).LoggersOnBothSides();
        ASSERT_EQ(network.CheckPipesBetweenLoggers(), expected) << "trial " << trial;
        ++(expected ? between : notBetween);
    }
    // Guards the test itself: if nearly all networks gave the same answer, a check that returned a
    // constant could agree with almost every trial.
    EXPECT_GT(between, 1000);
    EXPECT_GT(notBetween, 1000);
}

// Loggers 1 and 2 joined through join 0, which carries a spur of joins
// leading nowhere, laid out far end first: the whole search for the pairs
// and their paths gives what it gives with the spur cut by the yardstick.
TEST_F(PipeNetworkPairs, ALongSpurIsCutAndLeavesThePairsAlone)
{
    constexpr int kSpur = 1000;
    AddLogger("1");
    AddLogger("2");
    // The pipe at the far end, between joins 999 and 1000, gets index 0. Just one join is dead at
    // a time, so the yardstick needs a pass of its own for each of the 1000 pipes.
    for (int join = kSpur; join > 0; --join)
        network.AddPipe(Pipe(J(qint16(join - 1)), J(qint16(join)), 5));
    Add({Pipe(L("1"), J(0), 40), Pipe(J(0), L("2"), 60)});
    // Selects the covering pairs, the rule the yardstick calls directly below.
    settings->allLoggerPairsIfPipeLayout = 0;

    // Copied before the network is processed, because building the pairs disables pipes. The steps
    // that follow are the ones BuildCorrelationPairs is expected to match, in the same order, with
    // the pruning done by passes.
    CPipeNetwork yardstick;
    for (const PipeRecord& pipe : network.pipes)
        yardstick.AddPipe(pipe);
    yardstick.RemoveDuplicatePipes();
    yardstick.CollectPassThroughLoggers(loggers);
    QList<PipeRecord> pruned = yardstick.pipes;
    yardstick.prunedPipeCount = PruneByPasses(pruned, yardstick.passThroughLoggers);
    yardstick.pipes = pruned;
    ASSERT_TRUE(yardstick.BuildCoveringPairs());

    ASSERT_TRUE(network.BuildCorrelationPairs(loggers, true));
    EXPECT_EQ(network.prunedPipeCount, kSpur);
    EXPECT_EQ(network.prunedPipeCount, yardstick.prunedPipeCount);
    EXPECT_EQ(Enabled(network), Enabled(yardstick));
    EXPECT_EQ(network.pipeUseCounts, yardstick.pipeUseCounts);
    ASSERT_EQ(PairNames(network), (QList<QList<QByteArray>>{{"1", "2"}}));
    EXPECT_EQ(network.pairList[0].path, yardstick.pairList[0].path);
    // The spur took indices 0 to 999, so logger 1's pipe is 1000 and logger 2's is 1001. The
    // disabled pipes keep their places, and the path indices do not shift.
    EXPECT_EQ(network.pairList[0].path, QList<qint16>({kSpur, kSpur + 1}));

    const PathSearchResult search = network.FindPaths(network.pairList[0]);
    EXPECT_EQ(search.GetPathCount(), 1);
    // The pipes of 40 and 60 make up the single path of 100.
    EXPECT_EQ(search.GetChosenLength(), 100.0f);
    EXPECT_EQ(search.pair.path, yardstick.FindPaths(yardstick.pairList[0]).pair.path);
}

TEST_F(PipeNetworkPairs, NoPassThroughLoggersWhileNoPlacedLoggerHasRecordings)
{
    AddLogger("1", true, false);
    AddLogger("2", true, false);
    AddLogger("3", false, true); // has recordings but is not on the layout
    network.CollectPassThroughLoggers(loggers);
    // Loggers 1 and 2 are placed without recordings and would qualify if another placed logger had
    // one. Logger 3 does not count for that, as it is off the layout.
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
    // Pipes 0 and 1 lie on the paths of 1-2 and 1-3, pipes 2 and 3 on those of 1-3 and 2-3, which
    // gives 2 for each.
    EXPECT_EQ(network.pipeUseCounts, QList<qint16>({2, 2, 2, 2}));

    settings->allLoggerPairsIfPipeLayout = 1;
    EXPECT_TRUE(network.BuildCorrelationPairs(loggers, true));
    EXPECT_EQ(network.pairList.size(), 3) << "every joined pair under the all-pairs rule";
}

// The pair list as "A-B:path" entries and the use counts, for a table.
std::string CoveringOf(CPipeNetwork& network)
{
    // Rebuilds the pair list, so the network passed in is changed. The paths are written in the
    // order the class stores them, not the order of walking: the first logger's pipe, then the
    // branch back from the second logger.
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
    // The link between joins 1 and 2 in the last row. With it disabled nothing leads to logger 3,
    // so no pair names that logger and its own pipe, number 6, ends with a use count of 0.
    PipeRecord off = Pipe(J(1), J(2));
    off.enabled = 0;
    const struct {
        const char* name;
        std::vector<PipeRecord> pipes;
        QList<QByteArray> passed;
        // In the star, "1-3:0,2" is the pair of loggers 1 and 3 over pipes 0 and 2. Pipe 0 lies on
        // the paths of 1-3, 1-4 and 2-1, hence its count of 3. The pair 2-4 is missing, as the
        // list covers the pipes without naming every joined pair. The order of pairs, and of the
        // two names in one, is part of the expectation.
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
        {"a chain with a triangle at its far end, logger 2 at a corner",
         {Pipe(L("1"), J(0)), Pipe(J(0), J(1)), Pipe(J(1), J(2)), Pipe(J(2), J(3)), Pipe(J(3), J(4)),
          Pipe(J(4), J(2)), Pipe(J(3), L("2"))},
         {},
         "1-2:0,6,3,2,1 | 2,1,1,1,0,0,1"},
        {"a triangle hanging off a chain beside logger 2",
         {Pipe(L("1"), J(0)), Pipe(J(0), J(1)), Pipe(J(1), L("2")), Pipe(J(1), J(2)), Pipe(J(2), J(3)),
          Pipe(J(3), J(1))},
         {},
         "1-2:0,2,1 | 2,1,1,0,0,0"},
        {"a ring of joins with a logger on each side",
         {Pipe(J(0), J(1), 4), Pipe(J(1), J(2), 6), Pipe(J(2), J(3), 5), Pipe(J(3), J(4), 5), Pipe(J(4), J(5), 3),
          Pipe(J(5), J(0), 5), Pipe(L("1"), J(0)), Pipe(J(3), L("2"))},
         {},
         "1-2:6,0,7,2,1 | 2,1,1,0,0,0,1,1"},
        {"a ring through two loggers, with a spur to a third",
         {Pipe(J(0), L("1")), Pipe(L("1"), J(1)), Pipe(J(1), J(2)), Pipe(J(2), L("2")), Pipe(L("2"), J(3)),
          Pipe(J(3), J(0)), Pipe(J(1), J(4)), Pipe(J(4), L("3"))},
         {},
         "1-2:0,4,5 1-3:0,7,6,2,3,4,5 2-3:3,2,1,7,6 | 2,2,2,2,2,2,2,2"},
        {"two triangles sharing a join, a logger at each other corner",
         {Pipe(J(0), J(1), 3), Pipe(J(1), J(2), 4), Pipe(J(2), J(0), 5), Pipe(J(2), J(3), 3), Pipe(J(3), J(4), 4),
          Pipe(J(4), J(2), 5), Pipe(L("1"), J(0)), Pipe(L("2"), J(1)), Pipe(J(3), L("3")), Pipe(J(4), L("4"))},
         {},
         "1-2:6,0,7 1-3:6,0,8,3,1 2-3:7,1,8,3 1-4:6,2,9,4,3 2-4:7,0,2,9,4,3 4-3:9,5,8,3 | 3,2,3,5,2,2,3,3,3,3"},
        {"a loop through a third logger beside a chain",
         {Pipe(L("1"), J(0)), Pipe(J(0), L("3"), 4), Pipe(L("3"), J(1), 4), Pipe(J(0), J(1), 20), Pipe(J(1), L("2"))},
         {},
         "1-3:0,1 1-2:0,4,2,1 3-2:2,4 | 2,2,2,2,2"},
        {"odd pipes: an unconnected end, a pipe from a join to itself, a disabled pipe",
         {Pipe(PipeEnd(), J(0)), Pipe(L("1"), J(0)), Pipe(J(0), J(0)), off, Pipe(J(0), J(1)), Pipe(J(1), L("2")),
          Pipe(J(2), L("3")), Pipe(J(0), L("4"))},
         {},
         "1-4:1,0,7 1-2:1,0,5,4 4-2:7,2,5,4 | 2,2,2,2,2,2,0,2"},
    };
    for (const auto& row : rows) {
        CPipeNetwork local;
        // The pairs are built straight from the pipes as listed, without removing duplicates or
        // pruning, so twin pipes and triangles with no logger behind them are still there when the
        // trees grow.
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
    // One pipe at logger 1, pipes - 2 between the joins 0 to pipes - 2, and one at logger 2 add up
    // to exactly the limit, which IsFull confirms. With a limit of 5 the middle pipes would join
    // 0-1, 1-2 and 2-3.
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
    // With a single pair in the list, logger 1's pipe still has a count of 2 while the other pipes
    // have 1, as in the one-pair rows of the table above.
    EXPECT_EQ(network.pipeUseCounts[0], 2);
    EXPECT_EQ(std::count(network.pipeUseCounts.begin(), network.pipeUseCounts.end(), 1), pipes - 1);

    const PathSearchResult search = network.FindPaths(network.pairList[0]);
    EXPECT_EQ(search.GetPathCount(), 1);
    // The path search must also cope with the full length, and returns all the pipes.
    EXPECT_EQ(search.pair.path.size(), pipes);
}

TEST_F(PipeNetworkPairs, NextPair)
{
    network.pairList = {CLoggerPair{"1", "2", {}}, CLoggerPair{"2", "3", {4}}, CLoggerPair{"3", "4", {}}};
    CLoggerPair next;
    // The current pair is found whichever way round its loggers are given: 2-1 matches the listed
    // 1-2, and the answer is the entry after it, path included.
    EXPECT_TRUE(network.GetNextPair(next, CLoggerPair{"2", "1", {}}));
    EXPECT_EQ(Names(next), QList<QByteArray>({"2", "3"}));
    EXPECT_EQ(next.path, QList<qint16>({4}));
    EXPECT_FALSE(network.GetNextPair(next, CLoggerPair{"3", "4", {}})) << "the last pair";
    // Logger 1 is in the list, but not paired with 9; both names must match.
    EXPECT_FALSE(network.GetNextPair(next, CLoggerPair{"1", "9", {}})) << "not listed";
}

}
