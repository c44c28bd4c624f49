// Path searches between two loggers on street grids of n x n joins 10 m
// apart, with a logger at two opposite corners: the simple paths across grow
// very fast with n, and the search must not.

#include "document/PipeNetwork.h"

#include <benchmark/benchmark.h>

namespace {

PipeRecord Pipe(const PipeEnd& a, const PipeEnd& b, float length)
{
    PipeRecord pipe;
    pipe.endA = a;
    pipe.endB = b;
    pipe.length = length;
    pipe.soundVelocity = 1000.0f;
    pipe.materialId = 1;
    return pipe;
}

void AddStreetGrid(CPipeNetwork& network, int n)
{
    auto join = [n](int row, int column) { return PipeEnd(qint16(row * n + column)); };
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (column + 1 < n)
                network.AddPipe(Pipe(join(row, column), join(row, column + 1), 10.0f));
            if (row + 1 < n)
                network.AddPipe(Pipe(join(row, column), join(row + 1, column), 10.0f));
        }
    }
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), join(0, 0), 5.0f));
    network.AddPipe(Pipe(PipeEnd(QByteArray("2")), join(n - 1, n - 1), 5.0f));
}

void PathSearchAcrossAGrid(benchmark::State& state)
{
    CPipeNetwork network;
    AddStreetGrid(network, int(state.range(0)));
    CLoggerPair pair;
    pair.loggerA = "1";
    pair.loggerB = "2";
    int paths = 0;
    for (auto _ : state) {
        const PathSearchResult result = network.FindPaths(pair);
        paths = result.GetPathCount();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["paths"] = paths;
}

}

BENCHMARK(PathSearchAcrossAGrid)->DenseRange(3, 12, 3)->ArgName("joins per side")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
