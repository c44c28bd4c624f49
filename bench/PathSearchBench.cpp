// Path searches between two loggers on street grids of n x n joins 10 m
// apart, with a logger at two opposite corners, and on fully meshed
// networks whose pipes have no length: the simple paths across grow very
// fast with n, and the search must not. The covering pair list of a chain
// of n pipes must grow with n alone, and so must the whole making of the
// pair list (duplicates, dead ends, covering pairs) on a chain and on two
// loggers whose join carries a spur of n pipes leading nowhere. So must the
// placing of a leak result at the far end of a chain. A chain with a loop
// at its far end, and a ring with a logger on each side, keep both the pair
// list and the path search in proportion to their pipes; the whole
// unattended correlate-and-export run of the program on a looped chain of
// 8000 pipes between two loggers takes a couple of seconds at most. Meshed
// networks as towns lay them (ladders, diamonds in series, chains with
// loops on and beside the way, grids) keep the search in proportion to
// their pipes up to 32000 of them, and a whole run through a ladder of
// 24000 pipes searches its pair's paths once, not at every recording time.
//
// Run offscreen: QT_QPA_PLATFORM is set to offscreen when not given.

#include "JobBenchProgram.h"

#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "document/ui/BellvaneDoc.h"
#include "tools/demojob/MeshShape.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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

// The pair list of the network of n pipes that `add` lays out.
void CorrelationPairsOf(benchmark::State& state, void (*add)(CPipeNetwork&, int))
{
    const int pipes = int(state.range(0));
    CPipeNetwork network;
    add(network, pipes);
    MakeCorrelationPairs(state, network, pipes);
}

// Logger 1, a chain of n - 1 joins, logger 2: nothing to prune.
void CorrelationPairsOfAChain(benchmark::State& state)
{
    CorrelationPairsOf(state, AddChain);
}

// Logger 1, a chain of joins, and at its far end a triangle of joins with
// logger 2 at one corner: two routes to logger 2, one of them the chain's
// last pipe, and pipe trees that cross the whole chain. All but two of the
// pipes lie on the shortest path.
void AddLoopedChain(CPipeNetwork& network, int pipes, const QByteArray& first = "1", const QByteArray& second = "2",
                    float length = 10.0f)
{
    const int chain = pipes - 5;
    network.AddPipe(Pipe(PipeEnd(first), PipeEnd(qint16(0)), length));
    for (int join = 0; join < chain; ++join)
        network.AddPipe(Pipe(PipeEnd(qint16(join)), PipeEnd(qint16(join + 1)), length));
    const auto corner = [chain](int i) { return PipeEnd(qint16(chain + i)); };
    network.AddPipe(Pipe(corner(0), corner(1), length));
    network.AddPipe(Pipe(corner(1), corner(2), length));
    network.AddPipe(Pipe(corner(2), corner(0), length));
    network.AddPipe(Pipe(corner(1), PipeEnd(second), length));
}

// A ring of n - 2 joins, logger 1 at the first and logger 2 halfway round:
// two parallel paths of joins between the loggers.
void AddRing(CPipeNetwork& network, int pipes)
{
    const int ring = pipes - 2;
    for (int join = 0; join < ring; ++join)
        network.AddPipe(Pipe(PipeEnd(qint16(join)), PipeEnd(qint16((join + 1) % ring)), 10.0f));
    network.AddPipe(Pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(0)), 10.0f));
    network.AddPipe(Pipe(PipeEnd(qint16(ring / 2)), PipeEnd(QByteArray("2")), 10.0f));
}

void CorrelationPairsOfALoopedChain(benchmark::State& state)
{
    CorrelationPairsOf(state, [](CPipeNetwork& network, int pipes) { AddLoopedChain(network, pipes); });
}

void CorrelationPairsOfARing(benchmark::State& state)
{
    CorrelationPairsOf(state, AddRing);
}

void SearchPaths(benchmark::State& state, const CPipeNetwork& network)
{
    CLoggerPair pair;
    pair.loggerA = "1";
    pair.loggerB = "2";
    int paths = 0;
    for (auto _ : state) {
        paths = network.FindPaths(pair).GetPathCount();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["paths"] = paths;
    state.SetComplexityN(network.pipes.size());
}

void PathSearchAlongALoopedChain(benchmark::State& state)
{
    CPipeNetwork network;
    AddLoopedChain(network, int(state.range(0)));
    SearchPaths(state, network);
}

void PathSearchAroundARing(benchmark::State& state)
{
    CPipeNetwork network;
    AddRing(network, int(state.range(0)));
    SearchPaths(state, network);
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

// The pair job's two loggers, 300 m apart, joined by a looped chain of
// `pipes` pipes of the pair job's main in place of the main, its shortest
// path as long as the main; two recording times of 10 s. The joins are
// drawn in rows between the loggers. Empty, with the reason, when the job
// cannot be written.
QString WriteLoopedChainJob(int pipes, QString& error)
{
    CDemoJobMaker::Options options = JobBenchProgram::PairJobOptions();
    options.recordingCount = 2;
    options.seconds = 10.0;
    const CDemoJobMaker maker(options);
    const QString path = JobBenchProgram::FilePath(QStringLiteral("looped-chain-%1.twd").arg(pipes));
    if (!maker.Write(path, &error))
        return {};
    CBellvaneDoc document;
    if (!document.OnOpenDocument(path)) {
        error = QStringLiteral("the pair job cannot be opened");
        return {};
    }
    CPipeNetwork& network = document.GetPipeNetwork();
    const PipeRecord main = network.pipes.first();
    network.RemoveAllPipes();
    AddLoopedChain(network, pipes, maker.GetLoggerIds()[0], maker.GetLoggerIds()[1], main.length / float(pipes - 2));
    for (PipeRecord& pipe : network.pipes) {
        pipe.soundVelocity = main.soundVelocity;
        pipe.materialId = main.materialId;
        pipe.diameterRangeId = main.diameterRangeId;
        pipe.velocityFromDatabase = main.velocityFromDatabase;
    }
    for (qint16 join = 0; join < pipes - 2; ++join)
        network.joins[join] = CLayoutPoint{80 + join % 100, 220 + join / 100};
    if (!document.OnSaveDocument(path)) {
        error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    return path;
}

// A copy of the program and its files in a folder of the bench's own, as
// a user installs it: the run writes its settings beside it, not in the
// build's program folder.
QString InstallProgram(QString& error)
{
    const QString folder = JobBenchProgram::FilePath(QStringLiteral("program"));
    QDir().mkpath(folder);
    for (const char* name : {"Tidewhirl", "twhlword.eng", "PipeMaterials.db", "techsprt.txt"}) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(name);
        if (!QFile::exists(target) && !QFile::copy(QStringLiteral(TW_PROGRAM_DIR "/") + QLatin1String(name), target)) {
            error = QStringLiteral("cannot copy %1").arg(QLatin1String(name));
            return {};
        }
    }
    return folder + QStringLiteral("/Tidewhirl");
}

// The pair job with its main laid as a meshed network of the shape and
// `pipes` pipes, and `recordings` recording times of 10 s. Empty, with the
// reason, when the job cannot be written.
QString WriteShapedJob(CMeshShape::Kind kind, int pipes, int recordings, QString& error)
{
    CDemoJobMaker::Options options = JobBenchProgram::PairJobOptions();
    options.recordingCount = recordings;
    options.seconds = 10.0;
    options.shape = kind;
    options.shapePipes = pipes;
    const QString path = JobBenchProgram::FilePath(
        QStringLiteral("%1-%2-%3.twd").arg(CMeshShape::Name(kind)).arg(pipes).arg(recordings));
    return CDemoJobMaker(options).Write(path, &error) ? path : QString();
}

// `Tidewhirl CorrelateExportClose` on the job, offscreen: the program's
// whole run, from its start to its end with the export written.
void UnattendedRun(benchmark::State& state, const QString& job, QString error)
{
    const QString program = job.isEmpty() ? QString() : InstallProgram(error);
    if (program.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), JobBenchProgram::FilePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), JobBenchProgram::FilePath(QStringLiteral("config")));
    // Seconds of one run; below 0 after a run that failed, with the reason.
    auto runOnce = [&]() {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(QFileInfo(program).path());
        QElapsedTimer timer;
        timer.start();
        run.start(program, {QStringLiteral("CorrelateExportClose"), job});
        const bool finished = run.waitForFinished(120000);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
            return seconds;
        run.kill();
        error = QString::fromLocal8Bit("the run failed: " + run.readAllStandardError());
        return -1.0;
    };
    // The first run of a fresh home folder also builds the font cache.
    if (runOnce() < 0) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        const double seconds = runOnce();
        if (seconds < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["exportBytes"] = double(QFileInfo(job.left(job.size() - 4) + QStringLiteral(".twt")).size());
}

// The job is written once per size.
void UnattendedRunOnALoopedChain(benchmark::State& state)
{
    QString error;
    const QString job = WriteLoopedChainJob(int(state.range(0)), error);
    UnattendedRun(state, job, error);
}

// Between two loggers through a meshed network of range(0) pipes, with
// range(1) recording times.
void UnattendedRunThroughAShape(benchmark::State& state, CMeshShape::Kind kind)
{
    QString error;
    const QString job = WriteShapedJob(kind, int(state.range(0)), int(state.range(1)), error);
    UnattendedRun(state, job, error);
}

// Between loggers 2 and 1 through a meshed network of range(0) pipes 10 m
// long.
void PathSearchThroughAShape(benchmark::State& state, CMeshShape::Kind kind)
{
    CPipeNetwork network;
    CMeshShape::Add(network, kind, int(state.range(0)), "1", "2", 10.0f);
    SearchPaths(state, network);
}

// 2000 to 16000 pipes, each size twice the one before: each row may cost at
// most two and a half times the one before.
void DoublingFrom2000(benchmark::internal::Benchmark* benchmark)
{
    for (int pipes = 2000; pipes <= 16000; pipes *= 2)
        benchmark->Arg(pipes);
}

// The same on to 32000 pipes, nearly as many as a network holds.
void DoublingTo32000(benchmark::internal::Benchmark* benchmark)
{
    for (int pipes = 2000; pipes <= 32000; pipes *= 2)
        benchmark->Arg(pipes);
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
BENCHMARK(CorrelationPairsOfALoopedChain)
    ->Apply(DoublingFrom2000)
    ->ArgName("pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(PathSearchAlongALoopedChain)
    ->Apply(DoublingFrom2000)
    ->ArgName("pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(CorrelationPairsOfARing)
    ->Apply(DoublingFrom2000)
    ->ArgName("pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(PathSearchAroundARing)
    ->Apply(DoublingFrom2000)
    ->ArgName("pipes")
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
// A ladder of 24000 pipes is run in 2 s at most, and in 3 s with 32
// recording times: the paths are searched once, not once a recording time.
BENCHMARK_CAPTURE(UnattendedRunThroughAShape, ladder, CMeshShape::Kind::Ladder)
    ->Args({24000, 2})
    ->Args({24000, 32})
    ->ArgNames({"pipes", "recordings"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UnattendedRunOnALoopedChain)
    ->Arg(8000)
    ->ArgName("pipes")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (const QString& name : CMeshShape::Names()) {
        const CMeshShape::Kind kind = *CMeshShape::FromName(name);
        const std::string row = "PathSearchThroughAShape/" + name.toStdString();
        const auto search = [kind](benchmark::State& state) { PathSearchThroughAShape(state, kind); };
        benchmark::RegisterBenchmark(row.c_str(), search)
            ->Apply(DoublingTo32000)
            ->ArgName("pipes")
            ->Unit(benchmark::kMillisecond)
            ->Complexity();
    }
    return JobBenchProgram::Main(argc, argv);
}
