// Path searches between two loggers on street grids of n x n joins 10 m
// apart, with a logger at two opposite corners, and on fully meshed
// networks whose pipes have no length: the simple paths across grow very
// fast with n, and the search must not. The covering pair list of a chain
// of n pipes must grow with n alone, and so must the whole making of the
// pair list (duplicates, dead ends, covering pairs) on a chain and on two
// loggers whose join carries a spur of n pipes leading nowhere. So must the
// placing of a leak result at the far end of a chain.

#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"

#include <benchmark/benchmark.h>

#include <vector>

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

// n joins each joined to every other by pipes of 0 m, the loggers at joins
// 0 and n - 1 by pipes of 0 m too: nothing bounds the paths by length.
void PathSearchAcrossAMeshWithoutLengths(benchmark::State& state)
{
    const int n = int(state.range(0));
    CPipeNetwork network;
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b)
            network.AddPipe(Pipe(PipeEnd(qint16(a)), PipeEnd(qint16(b)), 0.0f));
    }
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(0)), 0.0f));
    network.AddPipe(Pipe(PipeEnd(QByteArray("2")), PipeEnd(qint16(n - 1)), 0.0f));
    CLoggerPair pair;
    pair.loggerA = "1";
    pair.loggerB = "2";
    for (auto _ : state)
        benchmark::DoNotOptimize(network.FindPaths(pair).GetPathCount());
}

// Logger 1, a chain of n - 1 joins, logger 2: every pipe tree of the
// covering pairs spans the whole chain.
void AddChain(CPipeNetwork& network, int pipes)
{
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(0)), 10.0f));
    for (int join = 0; join + 2 < pipes; ++join)
        network.AddPipe(Pipe(PipeEnd(qint16(join)), PipeEnd(qint16(join + 1)), 10.0f));
    network.AddPipe(Pipe(PipeEnd(qint16(pipes - 2)), PipeEnd(QByteArray("2")), 10.0f));
}

void CoveringPairsOfAChain(benchmark::State& state)
{
    const int pipes = int(state.range(0));
    CPipeNetwork network;
    AddChain(network, pipes);
    for (auto _ : state) {
        network.BuildCoveringPairs();
        benchmark::DoNotOptimize(network.pairList.size());
    }
    state.SetComplexityN(pipes);
}

// The pair list made as a correlation makes it, from the network as the job
// holds it: the pipes that the making disables are enabled again between
// the runs. No logger is placed, so none is passed through.
void MakeCorrelationPairs(benchmark::State& state, CPipeNetwork& network, int pipes)
{
    const CLoggerMap loggers;
    for (auto _ : state) {
        network.BuildCorrelationPairs(loggers, true);
        benchmark::DoNotOptimize(network.pairList.size());
        state.PauseTiming();
        for (PipeRecord& pipe : network.pipes)
            pipe.enabled = 1;
        state.ResumeTiming();
    }
    state.counters["pruned"] = network.prunedPipeCount;
    state.SetComplexityN(pipes);
}

// Loggers 1 and 2 joined through join 0, which carries a chain of n pipes
// leading nowhere: every pipe of it is pruned, one layer a pass.
void CorrelationPairsBesideASpur(benchmark::State& state)
{
    const int spur = int(state.range(0));
    CPipeNetwork network;
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(0)), 10.0f));
    network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(QByteArray("2")), 10.0f));
    for (int join = 0; join < spur; ++join)
        network.AddPipe(Pipe(PipeEnd(qint16(join)), PipeEnd(qint16(join + 1)), 10.0f));
    MakeCorrelationPairs(state, network, spur);
}

// Logger 1, a chain of n - 1 joins, logger 2: nothing to prune.
void CorrelationPairsOfAChain(benchmark::State& state)
{
    const int pipes = int(state.range(0));
    CPipeNetwork network;
    AddChain(network, pipes);
    MakeCorrelationPairs(state, network, pipes);
}

// A peak near logger 2's end of the chain is placed from logger 1's side,
// so the walk to its pipe crosses nearly every pipe.
void LeakResultAtTheFarEndOfAChain(benchmark::State& state)
{
    const int pipes = int(state.range(0));
    CPipeNetwork network;
    AddChain(network, pipes);
    CLoggerPair pair;
    pair.loggerA = "1";
    pair.loggerB = "2";
    const PathSearchResult search = network.FindPaths(pair);
    const std::vector<float> samples(CPipeNetwork::kCurveWidth, 0.5f);
    const float distance = search.GetChosenLength() - 15.0f;
    for (auto _ : state) {
        network.AddLeakResult(search, distance, 0, "key", 90.0f, nullptr, samples.data(), int(samples.size()), false);
        state.PauseTiming();
        network.ClearResults();
        state.ResumeTiming();
    }
    state.SetComplexityN(pipes);
}

}

BENCHMARK(LeakResultAtTheFarEndOfAChain)
    ->RangeMultiplier(2)
    ->Range(4096, 32768)
    ->ArgName("pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(CorrelationPairsBesideASpur)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->ArgName("spur pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(CorrelationPairsOfAChain)
    ->RangeMultiplier(2)
    ->Range(4096, 32768)
    ->ArgName("pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(PathSearchAcrossAMeshWithoutLengths)->DenseRange(8, 16, 4)->ArgName("joins")->Unit(benchmark::kMillisecond);
BENCHMARK(CoveringPairsOfAChain)
    ->RangeMultiplier(4)
    ->Range(512, 32768)
    ->ArgName("pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(PathSearchAcrossAGrid)->DenseRange(3, 12, 3)->ArgName("joins per side")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
