/*
 * Checks when a kept path search may be used again and when it must be made anew. Each case
 * searches a small looped network through the cache, edits or reads the pipes, and searches again.
 * The pipe list's change count tells whether an edit happened, and the address of the returned
 * result tells whether the earlier search was kept. The other cases cover copying of the pipe
 * list, several networks sharing one cache, and several pairs in one network.
 */
#include "PipeRecords.h"

#include "document/PathSearchCache.h"
#include "document/PipeNetwork.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using tw::test::Pair;
using tw::test::Pipe;

namespace {

// Loggers 1 and 2 round a loop: 30 through join 0, 40 through join 1; a
// spur to an unconnected end, which equals no other end.
void AddLoop(CPipeNetwork& network)
{
    // The order of adding matters: the cases below edit pipes by index, and found paths are lists
    // of these indexes. Pipes 0 and 1 form the short route, 2 and 3 the long one.
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(0)), 10));
    network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(QByteArray("2")), 20));
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(1)), 20));
    network.AddPipe(Pipe(PipeEnd(qint16(1)), PipeEnd(QByteArray("2")), 20));
    network.AddPipe(Pipe(PipeEnd(qint16(1)), PipeEnd(), 5));
}

// A search is made once, however often it is asked for, until the pipes
// may have changed: reading them changes nothing, and any edit, even one
// that leaves them as they were, has the next search made afresh.
TEST(PathSearchCache, KeepsASearchUntilThePipesChange)
{
    struct Row {
        const char* name;
        std::function<void(CPipeNetwork&)> edit;
        bool searchedAgain;
        float length;
    };
    // The lengths follow from the two routes. With pipe 1 at 35 the short route is 10 + 35 = 45,
    // so the other, at 40, is chosen. With pipe 1 not a number only the 10 of pipe 0 counts.
    const Row rows[] = {
        {"nothing done", [](CPipeNetwork&) {}, false, 30},
        {"the pipes read",
         [](CPipeNetwork& network) {
             // Reading goes through a const reference, because non-const access to the pipes
             // counts as a possible change even when nothing is written.
             const CPipeNetwork& reader = network;
             float total = reader.pipes[0].length + reader.pipes.at(1).length;
             for (const PipeRecord& pipe : reader.pipes)
                 total += pipe.length;
             // Pipes 0 and 1 give 10 + 20 = 30, and the loop adds all five, 75.
             EXPECT_EQ(total, 105.0f);
             EXPECT_EQ(reader.FindPaths(Pair("1", "2")).GetChosenLength(), 30.0f);
         },
         false, 30},
        {"a velocity changed", [](CPipeNetwork& network) { network.pipes[0].soundVelocity = 900; }, true, 30},
        {"a length changed", [](CPipeNetwork& network) { network.pipes[1].length = 35; }, true, 40},
        {"a length that is no number",
         [](CPipeNetwork& network) { network.pipes[1].length = std::numeric_limits<float>::quiet_NaN(); }, true,
         10},
        {"a pipe disabled", [](CPipeNetwork& network) { network.pipes[1].enabled = 0; }, true, 40},
        {"an end moved", [](CPipeNetwork& network) { network.pipes[1].endB = PipeEnd(qint16(1)); }, true, 40},
        {"a length changed while walking the pipes",
         [](CPipeNetwork& network) {
             // The three pipes of 20 become 21, so the routes measure 10 + 21 = 31 and 21 + 21 =
             // 42.
             for (PipeRecord& pipe : network.pipes)
                 pipe.length = pipe.length == 20 ? 21 : pipe.length;
         },
         true, 31},
        {"a pipe added",
         [](CPipeNetwork& network) {
             network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(QByteArray("2")), 5));
         },
         true, 5},
        {"every pipe replaced by the same",
         [](CPipeNetwork& network) {
             network.RemoveAllPipes();
             AddLoop(network);
         },
         true, 30},
    };
    for (const Row& row : rows) {
        CPipeNetwork network;
        AddLoop(network);
        PathSearchCache cache;
        // The address is kept for comparison. The old result is not read after the edit, since a
        // new search may replace it.
        const PathSearchResult* first = &cache.FindPaths(network, Pair("1", "2"));
        EXPECT_EQ(first->GetChosenLength(), 30.0f);
        // Taken after the first search, so only the row's edit can move the count.
        const quint64 count = network.pipes.ChangeCount();
        row.edit(network);
        EXPECT_EQ(network.pipes.ChangeCount() != count, row.searchedAgain) << row.name;
        const PathSearchResult* second = &cache.FindPaths(network, Pair("1", "2"));
        EXPECT_EQ(second->GetChosenLength(), row.length) << row.name;
        // The uncached search of the same network is the reference: the cache must give the same
        // path as well as the same length.
        EXPECT_EQ(second->pair.path, network.FindPaths(Pair("1", "2")).pair.path) << row.name;
        if (!row.searchedAgain) {
            EXPECT_EQ(second, first) << row.name << ": the search kept";
        }
    }
}

// The cache keeps no share of the pipes: the network's next change writes
// to the pipes it has, with no copy of them made.
TEST(PathSearchCache, AChangeAfterASearchCopiesNoPipes)
{
    CPipeNetwork network;
    AddLoop(network);
    PathSearchCache cache;
    EXPECT_EQ(cache.FindPaths(network, Pair("1", "2")).GetChosenLength(), 30.0f);
    // QList shares its data between copies, so a copy held by the cache would leave this list
    // undetached and force the next write to duplicate it.
    EXPECT_TRUE(network.pipes.All().isDetached());
    // Read through constData, which does not detach the list and so cannot cause the move being
    // looked for.
    const PipeRecord* held = network.pipes.constData();
    network.pipes[1].length = 35;
    EXPECT_EQ(network.pipes.constData(), held) << "the pipes were copied";
    EXPECT_EQ(cache.FindPaths(network, Pair("1", "2")).GetChosenLength(), 40.0f);
}

// Two networks never share a change count, so a search kept for one is
// never taken for another's.
TEST(PathSearchCache, NeverTakesOneNetworksSearchForAnothers)
{
    CPipeNetwork looped;
    AddLoop(looped);
    CPipeNetwork direct;
    direct.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(QByteArray("2")), 7));
    EXPECT_NE(looped.pipes.ChangeCount(), direct.pipes.ChangeCount());
    PathSearchCache cache;
    // Both networks are asked for the same pair, so only the change count tells them apart.
    // Returning to the first must give 30 again, not the 7 just found.
    EXPECT_EQ(cache.FindPaths(looped, Pair("1", "2")).GetChosenLength(), 30.0f);
    EXPECT_EQ(cache.FindPaths(direct, Pair("1", "2")).GetChosenLength(), 7.0f);
    EXPECT_EQ(cache.FindPaths(looped, Pair("1", "2")).GetChosenLength(), 30.0f);
}

TEST(PathSearchCache, KeepsEachPairsOwnSearch)
{
    CPipeNetwork network;
    AddLoop(network);
    PathSearchCache cache;
    CLoggerPair withPath = Pair("1", "2");
    // This is the long route walked from the far end, unlike anything the search returns, so using
    // it as part of the key would show as a separate result.
    withPath.path = {3, 2};
    const PathSearchResult& forward = cache.FindPaths(network, Pair("1", "2"));
    // The first result is still read after this call, so adding another pair must leave earlier
    // results where they are.
    const PathSearchResult& backward = cache.FindPaths(network, Pair("2", "1"));
    EXPECT_EQ(forward.pair.path, QList<qint16>({0, 1}));
    EXPECT_EQ(backward.pair.path, QList<qint16>({1, 0}));
    EXPECT_EQ(&cache.FindPaths(network, withPath), &forward) << "a pair's own path is not what is searched";
    cache.Clear();
    // No pipe ends at logger 3, so the search after clearing finds no path.
    EXPECT_EQ(cache.FindPaths(network, Pair("1", "3")).GetPathCount(), 0);
}

}
