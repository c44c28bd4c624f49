/*
 * Checks how a pipe network finds the paths between two loggers, what it derives from the chosen
 * path, and where it places leak peaks along it. FindPaths yields a PathSearchResult whose path
 * lists pipe indices from logger A to logger B; GetPathVelocity and AddLeakResult build on such a
 * search. Expected paths are written as indices, so the order in which a test adds its pipes is
 * part of what it expects. Larger networks are compared with EveryPath, a plain exhaustive
 * listing, while meshes too big to list have expectations worked out by hand. The last test covers
 * the reduction of a correlation curve to bytes.
 */
#include "PipeDatabaseFixture.h"
#include "PipeRecords.h"
#include "StreetNetworks.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include "document/FrequencyBandArray.h"
#include "document/PipeDatabaseVelocities.h"
#include "document/PipeNetwork.h"
#include "tools/demojob/MeshShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using tw::test::Pair;
using tw::test::Pipe;

namespace {

// Shorthands for the two kinds of pipe end used throughout: a logger known by its name and a join
// known by its number.
PipeEnd L(const char* name) { return PipeEnd(QByteArray(name)); }
PipeEnd J(qint16 id) { return PipeEnd(id); }

class PipeNetworkPaths : public ::testing::Test
{
protected:
    // Pipes are appended in list order, so on an empty network the position in the list is the
    // index that the expected paths refer to.
    void Add(std::initializer_list<PipeRecord> list)
    {
        for (const PipeRecord& pipe : list)
            network.AddPipe(pipe);
    }

    CPipeNetwork network;
};

TEST_F(PipeNetworkPaths, OnePipeBetweenTheLoggers)
{
    Add({Pipe(L("1"), L("2"), 75, 1320)});
    const PathSearchResult search = network.FindPaths(Pair("1", "2"));
    EXPECT_EQ(search.GetPathCount(), 1);
    EXPECT_EQ(search.pair.path, QList<qint16>({0}));
    EXPECT_EQ(search.GetChosenLength(), 75.0f);

    float length = 0;
    EXPECT_TRUE(network.GetPathLength(Pair("1", "2"), length));
    EXPECT_EQ(length, 75.0f);
    EXPECT_FALSE(network.GetPathLength(Pair("1", "3"), length)) << "no path to a logger not on the layout";
    // A failed lookup leaves the caller's length as it was, here the 75 of the call before.
    EXPECT_EQ(length, 75.0f);
}

// Two routes around a loop, 120 through join 0 and 80 through join 1.
TEST_F(PipeNetworkPaths, ShortestOfTwoRoutesWeightsItsVelocities)
{
    // Pipe 3 is stored from logger 2 towards the join, against the direction of the path, so the
    // expected {2, 3} also shows that the stored direction of a pipe does not matter.
    Add({Pipe(L("1"), J(0), 50, 400), Pipe(J(0), L("2"), 70, 400), Pipe(L("1"), J(1), 30, 1000),
         Pipe(L("2"), J(1), 50, 1400)});
    // Must live across GetPathVelocity, which reads the bands of the pipe materials from the
    // database.
    const tw::test::ScopedPipeDatabase database;
    PathSearchResult search;
    float length = 0;
    float velocity = 0;
    CFrequencyBandArray bands;
    ASSERT_TRUE(network.GetPathVelocity(Pair("1", "2"), length, velocity, bands, &search));
    EXPECT_EQ(search.GetPathCount(), 2);
    EXPECT_EQ(search.pair.path, QList<qint16>({2, 3})) << "pipes listed from logger A to logger B";
    EXPECT_EQ(length, 80.0f);
    // Each velocity counts by its pipe's share of the length: 0.375 * 1000 + 0.625 * 1400 = 1250.
    EXPECT_FLOAT_EQ(velocity, 30.0f / 80 * 1000 + 50.0f / 80 * 1400);
    EXPECT_EQ(bands.GetSize(), 2) << "the bands of steel, material 1";
}

TEST_F(PipeNetworkPaths, PathRules)
{
    struct Row {
        const char* name;
        std::vector<PipeRecord> pipes;
        CLoggerPair pair;
        int pathCount;
        QList<qint16> path;
    };
    // At 10 against the 80 of the way round, this pipe would win at once if the search looked at
    // it.
    PipeRecord disabled = Pipe(L("1"), L("2"), 10);
    disabled.enabled = 0;
    // Paths are told apart by the way they were walked but turned into indices by their ends. With
    // two pipes between the same ends the count is therefore 2, yet the step resolves to the
    // lowest index: path {0} of length 40 is expected, although pipe 1 is only 30 long.
    const Row rows[] = {
        {"equal routes: the first found from B wins",
         {Pipe(L("1"), J(0), 50), Pipe(J(0), L("2"), 50), Pipe(L("1"), J(1), 50), Pipe(J(1), L("2"), 50)},
         Pair("1", "2"), 2, {0, 1}},
        {"a disabled pipe is never on a path",
         {disabled, Pipe(L("1"), J(0), 40), Pipe(J(0), L("2"), 40)}, Pair("1", "2"), 1, {1, 2}},
        {"a route through a third logger",
         {Pipe(L("1"), L("3"), 40), Pipe(L("3"), L("2"), 40)}, Pair("1", "2"), 1, {0, 1}},
        {"a pipe from an end to itself is no neighbour",
         {Pipe(J(0), J(0), 5), Pipe(L("1"), J(0), 40), Pipe(J(0), L("2"), 40)}, Pair("1", "2"), 1, {1, 2}},
        {"two pipes between the same ends are two paths",
         {Pipe(L("1"), L("2"), 40), Pipe(L("2"), L("1"), 30)}, Pair("1", "2"), 2, {0}},
        {"without logger A every dead end from B is a path",
         {Pipe(L("2"), J(0), 10), Pipe(J(0), L("5"), 20), Pipe(J(0), J(1), 30)}, Pair("", "2"), 2, {}},
        {"no path", {Pipe(L("1"), J(0), 10), Pipe(J(1), L("2"), 10)}, Pair("1", "2"), 0, {}},
    };
    for (const Row& row : rows) {
        // A fresh network per row lets the indices start at 0 again.
        CPipeNetwork local;
        for (const PipeRecord& pipe : row.pipes)
            local.AddPipe(pipe);
        const PathSearchResult search = local.FindPaths(row.pair);
        EXPECT_EQ(search.GetPathCount(), row.pathCount) << row.name;
        // Without a logger A only the number of paths is checked, so the empty path in such a row
        // is a filler and no expectation.
        if (!row.pair.loggerA.isEmpty()) {
            EXPECT_EQ(search.pair.path, row.path) << row.name;
        }
    }
}

// A street grid of n × n joins, pipes of 10 between neighbours; logger 1 on
// one corner, loggers 2 and 3 on the opposite one, each by a pipe of 5.
void AddStreetGrid(CPipeNetwork& network, int n)
{
    // Joins are numbered row by row: with n = 5, row 2 and column 3 give join 13.
    auto join = [n](int row, int column) { return J(qint16(row * n + column)); };
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            // Linking only to the right and downwards gives each pair of neighbours exactly one
            // pipe, 2n(n - 1) in all, which is 40 for n = 5.
            if (column + 1 < n)
                network.AddPipe(Pipe(join(row, column), join(row, column + 1), 10));
            if (row + 1 < n)
                network.AddPipe(Pipe(join(row, column), join(row + 1, column), 10));
        }
    }
    network.AddPipe(Pipe(L("1"), join(0, 0), 5));
    network.AddPipe(Pipe(L("2"), join(n - 1, n - 1), 5));
    network.AddPipe(Pipe(L("3"), join(n - 1, n - 1), 5));
}

TEST_F(PipeNetworkPaths, StreetGridsAreSearchedWithoutKeepingEveryBranch)
{
    AddStreetGrid(network, 5);
    const PathSearchResult across = network.FindPaths(Pair("1", "2"));
    EXPECT_EQ(across.GetPathCount(), PathSearchResult::kPathsCounted) << "thousands of paths, counted to two";
    // Corner to corner takes 4 steps across and 4 down, 8 pipes of 10, plus the two logger pipes
    // of 5: a length of 90 over 10 pipes.
    EXPECT_EQ(across.GetChosenLength(), 90.0f);
    EXPECT_EQ(across.pair.path.size(), 10);

    // Millions of walks lead from logger 2 into a larger grid, and none of
    // them back to logger 3 beside it.
    CPipeNetwork large;
    AddStreetGrid(large, 6);
    const PathSearchResult beside = large.FindPaths(Pair("3", "2"));
    // Loggers 2 and 3 hang on the same corner join. A path may not pass an end twice, so a walk
    // that leaves this join into the grid can never come back to reach logger 3, and only the
    // direct way of 5 + 5 remains.
    EXPECT_EQ(beside.GetPathCount(), 1);
    EXPECT_EQ(beside.GetChosenLength(), 10.0f);
}

// Every simple path from B, listed and chosen the plain way: the
// reference the bounded search must agree with wherever this finishes.
class EveryPath
{
public:
    // The whole listing is done here and kept in m_found. The network is held by reference, so it
    // must outlive this object and stay unchanged until ChosenPath has been called, since lengths
    // and indices are looked up only then.
    EveryPath(const CPipeNetwork& network, const CLoggerPair& pair)
        : m_network(network), m_target(QByteArray(pair.loggerA))
    {
        std::vector<PipeEnd> branch{PipeEnd(QByteArray(pair.loggerB))};
        Expand(branch);
    }

    // Counts walks, not distinct sequences of ends: a doubled pipe lets the same ends be listed
    // twice.
    int Count() const { return int(m_found.size()); }

    // Picks the shortest path with a length above 0; among equals the first one listed stays.
    // Gives an empty list when there is no path.
    QList<qint16> ChosenPath() const
    {
        if (m_found.empty())
            return {};
        std::size_t best = 0;
        float bestLength = Length(m_found[0]);
        for (std::size_t i = 1; i < m_found.size(); ++i) {
            const float length = Length(m_found[i]);
            // A path of length 0 gives way to any path with a length and never replaces one.
            // Lengths of 0, 80, 0 and 60 end at the 60; if all are 0, or all sums are infinite,
            // the first path listed remains chosen.
            if (length > 0 && (bestLength == 0 || length < bestLength)) {
                best = i;
                bestLength = length;
            }
        }
        QList<qint16> path;
        const std::vector<PipeEnd>& ends = m_found[best];
        // Branches are stored from B to A, so walking one from its back yields the indices in the
        // order A to B that FindPaths uses.
        for (std::size_t i = ends.size(); i > 1; --i) {
            qint16 index = 0;
            if (!m_network.FindPipeIndex(ends[i - 1], ends[i - 2], index))
                break;
            path.append(index);
        }
        return path;
    }

private:
    // Lists depth first, taking neighbours in the order of the pipes. That order decides between
    // paths of equal length, so changing it changes which path ChosenPath gives. No end is entered
    // twice on a branch, which makes the recursion finish, but the work grows exponentially with
    // the meshing, so networks given to it must stay small.
    void Expand(std::vector<PipeEnd>& branch)
    {
        const PipeEnd node = branch.back();
        std::vector<PipeEnd> children;
        for (const PipeRecord& pipe : m_network.pipes) {
            if (!pipe.enabled)
                continue;
            // Both tests are made for one pipe, so a pipe from an end to itself adds the node
            // twice; the erase below drops it, as the node is already on the branch.
            if (pipe.endA == node)
                children.push_back(pipe.endB);
            if (pipe.endB == node)
                children.push_back(pipe.endA);
        }
        // Also settles a pair of the same logger twice: the target then stands at the start of the
        // branch, is removed here each time, and no path is ever listed.
        std::erase_if(children, [&](const PipeEnd& end) {
            return std::find(branch.begin(), branch.end(), end) != branch.end();
        });
        // Arrivals at the target are recorded before any child is walked further. A direct pipe
        // from B to A is thus listed ahead of a detour through a join, even if the detour's first
        // pipe has the lower index.
        for (const PipeEnd& child : children) {
            if (child == m_target) {
                branch.push_back(child);
                m_found.push_back(branch);
                branch.pop_back();
            }
        }
        // The target itself is expanded too, which adds nothing: it is then on the branch and
        // cannot be reached a second time.
        for (const PipeEnd& child : children) {
            branch.push_back(child);
            Expand(branch);
            branch.pop_back();
        }
    }

    // A length that is no length counts as none.
    float Length(const std::vector<PipeEnd>& ends) const
    {
        float total = 0;
        // Adds up from A to B, because float sums depend on their order and a tie can hinge on it.
        // Near 1e8 floats lie 8 apart: 1e8 + 5 + 5 ends at 1e8 + 16, while 5 + 5 + 1e8 ends at 1e8
        // + 8.
        for (std::size_t i = ends.size(); i > 1; --i) {
            float length = 0;
            // A step without a pipe makes the whole path count as having no length, not just that
            // step.
            if (!m_network.GetPipeLengthBetween(ends[i - 1], ends[i - 2], length))
                return 0;
            // Negative, infinite and NaN lengths add 0 while the other pipes still count: 10, -5
            // and 20 make 30.
            total += std::isfinite(length) && length >= 0 ? length : 0.0f;
        }
        return total;
    }

    const CPipeNetwork& m_network;
    const PipeEnd m_target;
    std::vector<std::vector<PipeEnd>> m_found;
};

// Compares the chosen pipes and not merely the length, so ties must be broken alike as well. The
// listing is passed in because callers also need its count, and making it is the costly part.
testing::AssertionResult SearchesAsListingEveryPath(const CPipeNetwork& network, const CLoggerPair& pair,
                                                    const EveryPath& every)
{
    const PathSearchResult search = network.FindPaths(pair);
    // The search stops counting at kPathsCounted, so the full count is cut to the same limit
    // before comparing.
    const int count = std::min(every.Count(), PathSearchResult::kPathsCounted);
    if (search.GetPathCount() != count)
        return testing::AssertionFailure() << pair.loggerB.constData() << " to " << pair.loggerA.constData()
                                           << ": " << search.GetPathCount() << " paths, listed " << count;
    if (search.pair.path != every.ChosenPath())
        return testing::AssertionFailure() << pair.loggerB.constData() << " to " << pair.loggerA.constData()
                                           << ": another path chosen";
    return testing::AssertionSuccess();
}

TEST_F(PipeNetworkPaths, TheBoundedSearchChoosesWhatListingEveryPathChooses)
{
    // Small networks of three loggers and five joins, with ties, pipes
    // without length, pipes from an end to itself, doubled and disabled
    // pipes, and now and then a length below 0 or one that is no number.
    std::mt19937 random(2024);
    // Drawing both ends from only eight values makes loops, doubled pipes and pipes from an end to
    // itself common.
    const std::vector<PipeEnd> ends = {L("1"), L("2"), L("3"), J(0), J(1), J(2), J(3), J(4)};
    // The repeated 10 produces ties; 1e8 swallows small lengths added to it, so sums that differ
    // on paper can come out equal as floats.
    const float lengths[] = {0, 5, 10, 10, 10, 15, 20, 0.1f, 1e8f, 33.3f};
    const CLoggerPair pairs[] = {Pair("1", "2"), Pair("2", "3"), Pair("3", "1"), Pair("1", "3")};
    int compared = 0;
    for (int network = 0; network < 1500; ++network) {
        CPipeNetwork local;
        const int pipeCount = 1 + int(random() % 14);
        for (int i = 0; i < pipeCount; ++i) {
            PipeRecord pipe = Pipe(ends[random() % ends.size()], ends[random() % ends.size()],
                                   lengths[random() % std::size(lengths)]);
            // The three draws are independent, so one pipe can be disabled and also have an odd
            // length; when both length draws hit, NaN replaces the -5.
            if (random() % 10 == 0)
                pipe.enabled = 0;
            if (random() % 40 == 0)
                pipe.length = -5;
            if (random() % 40 == 0)
                pipe.length = std::numeric_limits<float>::quiet_NaN();
            local.AddPipe(pipe);
        }
        for (const CLoggerPair& pair : pairs) {
            const EveryPath every(local, pair);
            ASSERT_TRUE(SearchesAsListingEveryPath(local, pair, every)) << "network " << network;
            compared += every.Count() > 1;
        }
    }
    // Keeps the comparison from passing on trivial cases: of the 1500 * 4 = 6000 searches, more
    // than 1000 must have found at least two paths.
    EXPECT_GT(compared, 1000) << "most searches had a choice to make";
}

TEST_F(PipeNetworkPaths, StreetNetworksAreSearchedAsListingEveryPath)
{
    std::mt19937 random(61);
    int compared = 0;
    for (int network = 0; network < 1500; ++network) {
        CPipeNetwork local;
        for (const PipeRecord& pipe : tw::test::RandomStreetNetwork(random))
            local.AddPipe(pipe);
        // All 25 pairs are tried, including a logger with itself, for which the listing holds no
        // path and the search must report none either.
        for (const char* a : {"1", "2", "3", "4", "5"}) {
            for (const char* b : {"1", "2", "3", "4", "5"}) {
                const CLoggerPair pair = Pair(a, b);
                const EveryPath every(local, pair);
                ASSERT_TRUE(SearchesAsListingEveryPath(local, pair, every)) << "network " << network;
                compared += every.Count() > 1;
            }
        }
    }
    EXPECT_GT(compared, 3000) << "many searches had a choice to make";
}

// Ladders, diamonds in series, chains with loops on and beside the way and
// grids, as towns lay their mains, small enough to list every path: with
// lengths that tie, that sum inexactly, or that are 0 now and then; pipes
// reversed, shuffled, doubled or disabled; a third logger set into the mesh.
TEST_F(PipeNetworkPaths, MeshesAreSearchedAsListingEveryPath)
{
    std::mt19937 random(66);
    const float lengths[] = {10, 10, 5, 15, 0.1f, 33.3f, 7.77f, 1e7f};
    int compared = 0;
    for (const QString& name : CMeshShape::Names()) {
        // Dereferenced unchecked, so FromName has to know each name that Names gives.
        const CMeshShape::Kind kind = *CMeshShape::FromName(name);
        for (int pipes : {10, 16, 24, 30}) {
            for (int variant = 0; variant < 40; ++variant) {
                CPipeNetwork local;
                const int shortest = CMeshShape::Add(local, kind, pipes, "1", "2", 10.0f);
                // Only variant 0 keeps the mesh exactly as built, so the number of pipes returned
                // by Add can be checked against the search only there.
                if (variant == 0) {
                    EXPECT_EQ(local.FindPaths(Pair("1", "2")).pair.path.size(), shortest) << name.toStdString();
                }
                for (PipeRecord& pipe : local.pipes) {
                    // The variant modulo 4 picks the lengths: 0 keeps them, 1 makes them all equal
                    // so that paths with the same number of pipes tie, 2 draws them at random, and
                    // 3 does so and then sets about half to 0. Odd variants also swap the ends of
                    // the pipes.
                    if (variant % 4 == 1)
                        pipe.length = 300.0f / float(shortest);
                    else if (variant % 4 >= 2)
                        pipe.length = lengths[random() % std::size(lengths)];
                    if (variant % 4 == 3 && random() % 2 == 0)
                        pipe.length = 0;
                    if (variant % 2 == 1)
                        std::swap(pipe.endA, pipe.endB);
                }
                // From variant 8 on one pipe is doubled, one is disabled with a chance of one in
                // three, and the order is shuffled. Shuffling changes the indices and with them
                // the order in which equal paths are found.
                if (variant >= 8) {
                    const PipeRecord doubled = local.pipes[qsizetype(random() % local.pipes.size())];
                    local.AddPipe(doubled);
                    local.pipes[qsizetype(random() % local.pipes.size())].enabled = random() % 3 != 0;
                    std::shuffle(local.pipes.begin(), local.pipes.end(), random);
                }
                // Moves one end of a pipe to logger 3, which may cut the way between loggers 1 and
                // 2; a search without a path is compared just the same.
                if (variant >= 20)
                    local.pipes[qsizetype(random() % local.pipes.size())].endA = L("3");
                for (const char* a : {"1", "2", "3"}) {
                    for (const char* b : {"1", "2", "3"}) {
                        const CLoggerPair pair = Pair(a, b);
                        const EveryPath every(local, pair);
                        ASSERT_TRUE(SearchesAsListingEveryPath(local, pair, every))
                            << name.toStdString() << " of " << pipes << " pipes, variant " << variant;
                        compared += every.Count() > 1;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 2000) << "most searches had a choice to make";
}

TEST_F(PipeNetworkPaths, AFullyMeshedNetworkIsSearchedAtOnce)
{
    // Fourteen joins each joined to every other: billions of simple paths.
    const int joins = 14;
    // Joins 0 to 13 give 14 * 13 / 2 = 91 pipes, indices 0 to 90, with lengths from 10 to 20. The
    // logger pipes follow as 91 and 92.
    for (int a = 0; a < joins; ++a) {
        for (int b = a + 1; b < joins; ++b)
            network.AddPipe(Pipe(J(qint16(a)), J(qint16(b)), float(10 + (a * 7 + b * 3) % 11)));
    }
    network.AddPipe(Pipe(L("1"), J(0), 5));
    network.AddPipe(Pipe(L("2"), J(13), 5));
    const PathSearchResult search = network.FindPaths(Pair("1", "2"));
    EXPECT_EQ(search.GetPathCount(), PathSearchResult::kPathsCounted);
    float direct = 0;
    ASSERT_TRUE(network.GetPipeLengthBetween(J(0), J(13), direct));
    // The pipe between joins 0 and 13 is 10 + 39 % 11 = 16 long, so the way over it takes 26,
    // which the chosen path may not exceed.
    EXPECT_LE(search.GetChosenLength(), 10 + direct);
    EXPECT_EQ(search.pair.path.first(), network.pipes.size() - 2);
    EXPECT_EQ(search.pair.path.last(), network.pipes.size() - 1);
}

// Fourteen joins each joined to every other by pipes of `length`.
void AddMesh(CPipeNetwork& network, float length, qint16 firstJoin = 0)
{
    // Adds 91 pipes, each stored from the lower join to the higher. Expected indices rely on this
    // order and on how many pipes the network held before.
    for (int a = 0; a < 14; ++a) {
        for (int b = a + 1; b < 14; ++b)
            network.AddPipe(Pipe(J(qint16(firstJoin + a)), J(qint16(firstJoin + b)), length));
    }
}

// Meshes where no length bounds the paths, or where pipes of 0 m lead the
// walk astray: each is searched at once and gives the path listing every
// path gives. (The pipe between joins a < b of a mesh is pipe
// 13a - a(a - 1)/2 + b - a - 1.)
TEST_F(PipeNetworkPaths, MeshesOfAnyLengthsAreSearchedAtOnce)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Logger 1 at join 0, logger 2 at join 13 (pipes 91 and 92).
    const auto plainMesh = [](float mesh, float loggers) {
        // The lengths are captured by value because the returned function runs only after
        // plainMesh has returned.
        return [mesh, loggers](CPipeNetwork& network) {
            AddMesh(network, mesh);
            network.AddPipe(Pipe(L("1"), J(0), loggers));
            network.AddPipe(Pipe(L("2"), J(13), loggers));
        };
    };
    // In the plain meshes the path {91, 12, 92} goes through pipe 12, between joins 0 and 13. From
    // join 13 it is the first pipe followed, and join 0 leads straight to logger 1, so this path
    // is found first and wins wherever the lengths tie, be it at 0, at 10 or at infinity.
    const struct {
        const char* name;
        std::function<void(CPipeNetwork&)> build;
        CLoggerPair pair;
        QList<qint16> path;
    } rows[] = {
        {"pipes of 0 m", plainMesh(0, 0), Pair("1", "2"), {91, 12, 92}},
        {"pipes of 0 m, the loggers 5 m away", plainMesh(0, 5), Pair("1", "2"), {91, 12, 92}},
        {"lengths that are no number", plainMesh(kNaN, 5), Pair("1", "2"), {91, 12, 92}},
        {"lengths below 0", plainMesh(-10, 0), Pair("1", "2"), {91, 12, 92}},
        {"infinite lengths", plainMesh(kInfinity, kNaN), Pair("1", "2"), {91, 12, 92}},
        {"lengths whose sums pass the float range", plainMesh(3e38f, 3e38f), Pair("1", "2"), {91, 12, 92}},
        {"0 m pipes into a mesh beside the shortest path",
         [](CPipeNetwork& network) {
             // From logger 2 over joins 20 and 21 to logger 1 costs 0 + 0 + 1, pipes 0, 2 and 3.
             // The mesh is entered from join 20 for 0 m as well, but leaving it at join 13 costs
             // 5, so nothing inside it can be shorter.
             network.AddPipe(Pipe(L("2"), J(20), 0));
             network.AddPipe(Pipe(J(20), J(0), 0));
             network.AddPipe(Pipe(J(20), J(21), 0));
             network.AddPipe(Pipe(J(21), L("1"), 1));
             AddMesh(network, 0);
             network.AddPipe(Pipe(J(13), L("1"), 5));
         },
         Pair("1", "2"), {3, 2, 0}},
        {"a mesh of 0 m pipes beside a route of 0 m and routes of 10 m and more",
         [](CPipeNetwork& network) {
             // The way 91, 12, 92 sums to 0 and so yields to any path with a length. The least
             // such length is 10, over pipe 93 at join 3. Many walks through the mesh reach it at
             // that length; the first found from logger 2 visits joins 13, 0, 1, 2 and 3, which
             // read from logger 1 is 93, 25, 13, 0, 12, 92.
             AddMesh(network, 0);
             network.AddPipe(Pipe(L("1"), J(0), 0));
             network.AddPipe(Pipe(L("2"), J(13), 0));
             network.AddPipe(Pipe(L("1"), J(3), 10));
             network.AddPipe(Pipe(J(5), J(20), 1));
             network.AddPipe(Pipe(J(20), L("1"), 100));
         },
         Pair("1", "2"), {93, 25, 13, 0, 12, 92}},
        {"every dead end of a mesh", plainMesh(10, 5), Pair("", "2"), {}},
    };
    for (const auto& row : rows) {
        CPipeNetwork local;
        row.build(local);
        const PathSearchResult search = local.FindPaths(row.pair);
        EXPECT_EQ(search.GetPathCount(), PathSearchResult::kPathsCounted) << row.name;
        if (!row.pair.loggerA.isEmpty()) {
            EXPECT_EQ(search.pair.path, row.path) << row.name;
        }
        // Pipes whose length is NaN must not leak it into the length of the chosen path.
        EXPECT_FALSE(std::isnan(search.GetChosenLength())) << row.name;
    }
}

TEST_F(PipeNetworkPaths, PathWithoutLengthGivesTheMeanVelocity)
{
    Add({Pipe(L("1"), J(0), 0, 400), Pipe(J(0), L("2"), 0, 1200)});
    const tw::test::ScopedPipeDatabase database;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    float length = -1;
    float velocity = -1;
    CFrequencyBandArray bands;
    ASSERT_TRUE(network.GetPathVelocity(Pair("1", "2"), length, velocity, bands));
    EXPECT_EQ(length, 0.0f);
    // With a total length of 0 there are no shares to weight by, so the plain mean is taken: (400
    // + 1200) / 2.
    EXPECT_EQ(velocity, 800.0f);
}

TEST_F(PipeNetworkPaths, MaterialsSharingABandGiveItOnce)
{
    Add({Pipe(L("1"), J(0), 10, 350, 6), Pipe(J(0), L("2"), 10, 400, 7)}); // MDPE and HDPE
    const tw::test::ScopedPipeDatabase database;
    float length = 0;
    float velocity = 0;
    CFrequencyBandArray bands;
    ASSERT_TRUE(network.GetPathVelocity(Pair("1", "2"), length, velocity, bands));
    EXPECT_EQ(bands.GetSize(), 2);
}

// A run over many paths reads each material's bands once: known materials
// need no data source at all, and the bands come out as a fresh read gives them.
TEST_F(PipeNetworkPaths, KnownMaterialBandsSpareTheDataSource)
{
    Add({Pipe(L("1"), J(0), 10, 350, 6), Pipe(J(0), L("2"), 10, 400, 7)}); // MDPE and HDPE
    float length = 0;
    float velocity = 0;
    CFrequencyBandArray fresh;
    // Owned by the caller and keyed by material; the first call that receives it fills it, and
    // later calls read from it.
    CPipeNetwork::MaterialBands known;
    {
        // Scoped so that this database is gone before the empty one is set up below.
        const tw::test::ScopedPipeDatabase database;
        ASSERT_TRUE(network.GetPathVelocity(Pair("1", "2"), length, velocity, fresh));
        CFrequencyBandArray first;
        ASSERT_TRUE(network.GetPathVelocity(Pair("1", "2"), length, velocity, first, nullptr, &known));
        EXPECT_EQ(first, fresh);
        EXPECT_EQ(known.size(), 2u) << "both materials read";
    }
    // The data source now holds no bands at all: a read would find none.
    const tw::test::TempFolder folder;
    const QString empty = folder.filePath(QStringLiteral("empty.db"));
    tw::test::MakeDatabase(empty, tw::test::kEmptyPipeTables);
    const tw::test::ScopedPipeDatabase emptyDatabase(empty);
    CFrequencyBandArray none;
    // The same call without the known bands succeeds and gives none, which proves that the bands
    // of the last call can only come from `known`.
    ASSERT_TRUE(network.GetPathVelocity(Pair("1", "2"), length, velocity, none));
    EXPECT_TRUE(none.IsEmpty());
    CFrequencyBandArray again;
    ASSERT_TRUE(network.GetPathVelocity(Pair("1", "2"), length, velocity, again, nullptr, &known));
    EXPECT_EQ(again, fresh);
}

// A path is refused, with the row named, where its pipes need a row the
// tables left out or lack: a band of their material, or the velocity of a
// pipe that takes it from the tables. Paths that need none of those rows
// are served as ever, also after the refusal.
TEST_F(PipeNetworkPaths, APathThatNeedsARowTheTablesLeftOutOrLackIsRefusedNamingIt)
{
    const tw::test::TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("user.db"));
    // Material 6 has one complete band and one without a lower limit, and the incomplete row alone
    // is enough to refuse it. For material 7, diameter range 62 leads to entry 125 and so to a
    // velocity of 1250; range 63 has no row.
    tw::test::MakeDatabase(file, tw::test::kEmptyPipeTables + QStringList {
        "INSERT INTO [Band Pass Filters] VALUES (6, NULL, 100), (6, 20, 200), (7, 10, 100)",
        "INSERT INTO [SoundVelocity] VALUES (7, 62, 125)",
        "INSERT INTO [Sound Velocity Lookup] VALUES (125, 1250, 4101)"});
    const tw::test::ScopedPipeDatabase database(file);
    tw::test::ScriptedMessages messages;
    messages.expectMessage(QStringLiteral("[Material] 6"));
    PipeRecord mdpe = Pipe(L("1"), J(0), 10, 350, 6);
    // Keeps its own 350, so this pipe can only fail through the bands of its material.
    mdpe.velocityFromDatabase = 0;
    PipeRecord fromTables = Pipe(J(0), L("2"), 10, 400, 7);
    fromTables.diameterRangeId = 62;
    PipeRecord withoutRow = Pipe(J(0), L("3"), 10, 400, 7);
    withoutRow.diameterRangeId = 63;
    Add({mdpe, fromTables, withoutRow});
    CPipeDatabaseVelocities velocities;
    network.SetVelocitySource(&velocities);
    // Succeeds although pipe 2 finds no row; the gap is reported only when a path over that pipe
    // asks for its velocity.
    ASSERT_TRUE(network.RefreshDatabaseVelocities());
    EXPECT_EQ(network.pipes[1].soundVelocity, 1250.0f);
    EXPECT_EQ(network.pipes[2].soundVelocity, 400.0f) << "kept, but no longer the tables' word";

    CPipeNetwork::MaterialBands known;
    // The paths share `known`, and the first is asked again at the end: a refused material must
    // not be remembered as one that simply has no bands, or the repeat would succeed.
    const struct
    {
        const char* first;
        const char* second;
        const char* fault;
    } paths[] = {
        {"1", "2",
         "table [Band Pass Filters] holds no value in column [Lower BPF] of the row of [Material] 6, which must hold "
         "a number"},
        {"2", "3", "table [SoundVelocity] holds no row of [ID] 7, [Diameter] 63"},
        {"1", "2",
         "table [Band Pass Filters] holds no value in column [Lower BPF] of the row of [Material] 6, which must hold "
         "a number"},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(std::string(path.first) + " -> " + path.second);
        float length = 0;
        float velocity = 0;
        CFrequencyBandArray bands;
        CPipeNetwork::TablesFault fault;
        EXPECT_FALSE(network.GetPathVelocity(Pair(path.first, path.second), length, velocity, bands, nullptr, &known,
                                             &fault));
        // The tables could be read and merely lack a value, which is a different fault from tables
        // that cannot be read.
        EXPECT_FALSE(fault.unreadable);
        EXPECT_EQ(fault.reason.toStdString(), path.fault);
    }
    // With range 62 the pipe finds its row, and the path refused above is served with the same
    // `known`.
    network.pipes[2].diameterRangeId = 62;
    ASSERT_TRUE(network.RefreshDatabaseVelocities());
    float length = 0;
    float velocity = 0;
    CFrequencyBandArray bands;
    EXPECT_TRUE(network.GetPathVelocity(Pair("2", "3"), length, velocity, bands, nullptr, &known));
    EXPECT_EQ(velocity, 1250.0f);
    EXPECT_EQ(bands.GetSize(), 1);
    // `velocities` is destroyed at the end of this body, before the fixture's network, so the
    // network must let go of its pointer first.
    network.SetVelocitySource(nullptr);
}

// Logger A "1", a pipe of 30 stored from the join towards A, then 50 to B.
class LeakPlacement : public PipeNetworkPaths
{
protected:
    LeakPlacement()
    {
        Add({Pipe(J(0), L("1"), 30), Pipe(J(0), L("2"), 50)});
        search = network.FindPaths(Pair("1", "2"));
    }

    // Gives back the curve the result uses: the one handed in, or a new one reduced from the
    // samples when none is given.
    std::shared_ptr<const QByteArray> Place(float distance, std::shared_ptr<const QByteArray> curve = nullptr)
    {
        return network.AddLeakResult(search, distance, 7, "Mar 05 2009, 02:15:00PM", 80.0f, curve, samples.data(),
                                     int(samples.size()), false);
    }

    PathSearchResult search;
    std::vector<float> samples = std::vector<float>(154, 0.5f);
};

TEST_F(LeakPlacement, PeaksLandOnThePipeOfTheirDistance)
{
    // The path is 30 + 50 long and the offset counts from the end nearer logger A. Distance 30
    // still belongs to the first pipe, 30.5 lies 0.5 into the second, and 80 is its very end.
    struct Row {
        float distance;
        qint16 pipeIndexOfEndB; // 0: the first pipe (ends 1, J0); 1: the second
        float offset;
    } rows[] = {{0, 0, 0}, {30, 0, 30}, {30.5f, 1, 0.5f}, {80, 1, 50}};
    for (const Row& row : rows) {
        // The network is shared by the rows, so old results must go for index 0 to be the new one.
        network.leakResults.clear();
        Place(row.distance);
        ASSERT_EQ(network.leakResults.size(), 1) << row.distance;
        const LeakResult& result = network.leakResults[0];
        EXPECT_EQ(result.offset, row.offset) << row.distance;
        EXPECT_EQ(result.distanceFromA, row.distance);
        EXPECT_EQ(result.pathLength, 80.0f);
        EXPECT_EQ(result.pair.loggerA, "1");
        EXPECT_EQ(result.pair.loggerB, "2");
        // The stored pair names the loggers but leaves out the path, whose indices would only hold
        // for the pipes as they were during the search.
        EXPECT_TRUE(result.pair.path.isEmpty());
        EXPECT_EQ(result.shown, 1);
        if (row.pipeIndexOfEndB == 0) {
            EXPECT_EQ(result.pipe.endA, L("1")) << "the copy's end A is the end nearer logger A";
            EXPECT_EQ(result.pipe.endB, J(0));
        } else {
            EXPECT_EQ(result.pipe.endA, J(0));
            EXPECT_EQ(result.pipe.endB, L("2"));
        }
    }
}

TEST_F(LeakPlacement, PeakBeyondThePathAddsNothing)
{
    // The path ends at 80. Beyond it no result is added and the curve comes back as it was given,
    // null included, so a caller can pass it on to its next peak.
    EXPECT_EQ(Place(80.5f), nullptr);
    const auto given = std::make_shared<const QByteArray>("curve");
    EXPECT_EQ(Place(200, given), given);
    EXPECT_TRUE(network.leakResults.isEmpty());
}

TEST_F(LeakPlacement, PeaksOfOneCorrelationShareTheirCurve)
{
    const auto curve = Place(10);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->size(), 154);
    // Comparing shared pointers compares addresses, so this demands the very same curve and not an
    // equal copy.
    EXPECT_EQ(Place(60, curve), curve);
    ASSERT_EQ(network.leakResults.size(), 2);
    EXPECT_EQ(network.leakResults[1].curve, network.leakResults[0].curve);
}

TEST_F(LeakPlacement, EachCorrelationPlacesWithItsOwnSearch)
{
    // Appended after the fixture's search, so the indices 0 and 1 in that search still name the
    // same pipes.
    network.AddPipe(Pipe(L("3"), L("4"), 500));
    const PathSearchResult other = network.FindPaths(Pair("3", "4"));
    Place(40); // with the search made first
    network.AddLeakResult(other, 400, 0, "key", 90, nullptr, samples.data(), int(samples.size()), false);
    ASSERT_EQ(network.leakResults.size(), 2);
    EXPECT_EQ(network.leakResults[0].pair.loggerA, "1");
    EXPECT_EQ(network.leakResults[1].pair.loggerA, "3");
    EXPECT_EQ(network.leakResults[1].offset, 400.0f);
}

// A peak lands on the first enabled pipe, in index order, between the two
// ends of its step, in either direction, among the pipes as they are when it
// is placed. Each pipe's velocity tells which one it landed on.
TEST_F(PipeNetworkPaths, PeaksLandOnTheFirstEnabledPipeBetweenTheirEnds)
{
    struct Row {
        const char* name;
        std::vector<PipeRecord> pipes;
        CLoggerPair pair;
        std::function<void(CPipeNetwork&)> afterSearch;
        float distance;
        float velocity;
        PipeEnd endA;
        PipeEnd endB;
        float offset;
    };
    PipeRecord disabled = Pipe(L("1"), L("2"), 40, 1);
    disabled.enabled = 0;
    // Run between search and placement, so the index found by the search no longer names a usable
    // pipe.
    auto disableFirst = [](CPipeNetwork& network) { network.pipes[0].enabled = 0; };
    // A step is matched by its two ends at the time of placing. When pipe 0 is disabled and pipe 1
    // joins the same ends, distance 20 lands on pipe 1. When no pipe is left, the step adds no
    // length, so distance 10 is measured from join 0 on the next pipe. The same holds for a step
    // to an unconnected end, even though its pipe is 20 long.
    const Row rows[] = {
        {"parallel pipes: the lowest index, stored from B to A",
         {Pipe(L("2"), L("1"), 40, 1), Pipe(L("1"), L("2"), 30, 2)}, Pair("1", "2"), nullptr, 10, 1, L("1"), L("2"),
         10},
        {"a disabled parallel pipe is passed over",
         {disabled, Pipe(L("2"), L("1"), 30, 2), Pipe(L("1"), L("2"), 20, 3)}, Pair("1", "2"), nullptr, 25, 2, L("1"),
         L("2"), 25},
        {"a pipe disabled after the search: the next one between the same ends",
         {Pipe(L("1"), J(0), 30, 1), Pipe(J(0), L("1"), 25, 2), Pipe(J(0), L("2"), 50, 3)}, Pair("1", "2"),
         disableFirst, 20, 2, L("1"), J(0), 20},
        {"a step left without a pipe after the search is skipped",
         {Pipe(L("1"), J(0), 30, 1), Pipe(J(0), L("2"), 50, 2)}, Pair("1", "2"), disableFirst, 10, 2, J(0), L("2"),
         10},
        {"a dead end at an unconnected end: its step has no pipe",
         {Pipe(L("2"), J(0), 10, 1), Pipe(J(0), PipeEnd(), 20, 2)}, Pair("", "2"), nullptr, 5, 1, J(0), L("2"), 5},
    };
    const std::vector<float> samples(154, 0.5f);
    for (const Row& row : rows) {
        CPipeNetwork local;
        for (const PipeRecord& pipe : row.pipes)
            local.AddPipe(pipe);
        const PathSearchResult search = local.FindPaths(row.pair);
        if (row.afterSearch)
            row.afterSearch(local);
        local.AddLeakResult(search, row.distance, 0, "key", 90, nullptr, samples.data(), int(samples.size()), false);
        ASSERT_EQ(local.leakResults.size(), 1) << row.name;
        const LeakResult& result = local.leakResults[0];
        EXPECT_EQ(result.pipe.soundVelocity, row.velocity) << row.name;
        EXPECT_EQ(result.pipe.endA, row.endA) << row.name;
        EXPECT_EQ(result.pipe.endB, row.endB) << row.name;
        EXPECT_EQ(result.offset, row.offset) << row.name;
    }
}

TEST_F(LeakPlacement, MarkingMatchesPairLabelAndDistance)
{
    Place(10);
    Place(20);
    // Both results share pair and label, so only the distance can tell them apart.
    EXPECT_TRUE(network.MarkResult(Pair("1", "2"), 20, "Mar 05 2009, 02:15:00PM", true));
    EXPECT_EQ(network.leakResults[0].marked, 0);
    EXPECT_EQ(network.leakResults[1].marked, 1);
    EXPECT_FALSE(network.MarkResult(Pair("2", "1"), 10, "Mar 05 2009, 02:15:00PM", false)) << "pair order counts";
    EXPECT_EQ(network.leakResults[1].marked, 1);
    network.ClearResultMarks();
    EXPECT_EQ(network.leakResults[1].marked, 0);
}

TEST(ReduceWaveform, OneBytePerSampleOrFourPerColumn)
{
    const std::vector<float> few(154, 1.0f);
    const QByteArray small = CPipeNetwork::ReduceWaveform(few.data(), int(few.size()), 154, 30);
    ASSERT_EQ(small.size(), 154);
    // The cast is needed because char may be signed, in which case 0x80 would compare as -128.
    for (char byte : small)
        EXPECT_EQ(quint8(byte), 0x80) << "every sample starts a column, at the top";

    // Far more samples than the 154 columns, about 260 to a column, so they are condensed to four
    // bytes per column, of which the first carries the 0x80 mark. The size may exceed 154 columns
    // by at most two.
    std::vector<float> many(40000, 0.0f);
    many[20000] = -2.0f; // squared: the largest value
    const QByteArray large = CPipeNetwork::ReduceWaveform(many.data(), int(many.size()), 154, 30);
    EXPECT_EQ(large.size() % 4, 0);
    EXPECT_GE(large.size(), 4 * 154);
    EXPECT_LE(large.size(), 4 * 154 + 8);
    int peakColumns = 0;
    for (qsizetype i = 0; i < large.size(); i += 4) {
        EXPECT_TRUE(quint8(large[i]) & 0x80);
        // The third byte gives the height of the column's largest value, counted from the top.
        // Only the column holding the squared peak of 4 reaches 0; the zeros elsewhere stay below.
        peakColumns += quint8(large[i + 2]) == 0 ? 1 : 0; // the column's largest value at the top
    }
    EXPECT_EQ(peakColumns, 1);

    const std::vector<float> zeros(10, 0.0f);
    const QByteArray flat = CPipeNetwork::ReduceWaveform(zeros.data(), 10, 154, 30);
    ASSERT_EQ(flat.size(), 10);
    // The largest value is 0 here, so there is nothing to scale by; the samples go to the lowest
    // position, 30, with the column mark set. Ten samples stay ten bytes and are not stretched to
    // the width.
    EXPECT_EQ(quint8(flat[3]), 0x80 | 30) << "a curve of zeros lies flat at the bottom";
}

}
