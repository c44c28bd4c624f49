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
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(0)), 10));
    network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(QByteArray("2")), 20));
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(1)), 20));
    network.AddPipe(Pipe(PipeEnd(qint16(1)), PipeEnd(QByteArray("2")), 20));
    network.AddPipe(Pipe(PipeEnd(qint16(1)), PipeEnd(), 5));
}

// A search is made once, however often it is asked for, until the pipes
// change in a way a search can tell; touching them changes nothing.
TEST(PathSearchCache, KeepsASearchUntilThePipesChange)
{
    struct Row {
        const char* name;
        std::function<void(CPipeNetwork&)> edit;
        bool searchedAgain;
        float length;
    };
    const Row rows[] = {
        {"nothing done", [](CPipeNetwork&) {}, false, 30},
        {"the pipes touched, not changed", [](CPipeNetwork& network) { network.pipes[0].length = 10; }, false, 30},
        {"a velocity changed", [](CPipeNetwork& network) { network.pipes[0].soundVelocity = 900; }, false, 30},
        {"a length changed", [](CPipeNetwork& network) { network.pipes[1].length = 35; }, true, 40},
        {"a length that is no number",
         [](CPipeNetwork& network) { network.pipes[1].length = std::numeric_limits<float>::quiet_NaN(); }, true,
         10},
        {"a pipe disabled", [](CPipeNetwork& network) { network.pipes[1].enabled = 0; }, true, 40},
        {"an end moved", [](CPipeNetwork& network) { network.pipes[1].endB = PipeEnd(qint16(1)); }, true, 40},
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
         false, 30},
    };
    for (const Row& row : rows) {
        CPipeNetwork network;
        AddLoop(network);
        PathSearchCache cache;
        const PathSearchResult* first = &cache.FindPaths(network, Pair("1", "2"));
        EXPECT_EQ(first->GetChosenLength(), 30.0f);
        row.edit(network);
        const PathSearchResult* second = &cache.FindPaths(network, Pair("1", "2"));
        EXPECT_EQ(second->GetChosenLength(), row.length) << row.name;
        EXPECT_EQ(second->pair.path, network.FindPaths(Pair("1", "2")).pair.path) << row.name;
        if (!row.searchedAgain) {
            EXPECT_EQ(second, first) << row.name << ": the search kept";
        }
    }
}

TEST(PathSearchCache, KeepsEachPairsOwnSearch)
{
    CPipeNetwork network;
    AddLoop(network);
    PathSearchCache cache;
    CLoggerPair withPath = Pair("1", "2");
    withPath.path = {3, 2};
    const PathSearchResult& forward = cache.FindPaths(network, Pair("1", "2"));
    const PathSearchResult& backward = cache.FindPaths(network, Pair("2", "1"));
    EXPECT_EQ(forward.pair.path, QList<qint16>({0, 1}));
    EXPECT_EQ(backward.pair.path, QList<qint16>({1, 0}));
    EXPECT_EQ(&cache.FindPaths(network, withPath), &forward) << "a pair's own path is not what is searched";
    cache.Clear();
    EXPECT_EQ(cache.FindPaths(network, Pair("1", "3")).GetPathCount(), 0);
}

}
