// Opening a whole job file against one md5sum pass over the same file.
//
// The job is the pair job of the correlation benchmark: 2 loggers 300 m
// apart, 20 recording times of 120 s at 4800 Hz (about 46 MB). Open times
// the document's open from the call to the loaded job; Md5sum times the
// md5sum program hashing the file, from its start to its end. Both read a
// file the page cache holds: an untimed md5sum pass reads it first. load1 is
// the machine's load (one-minute average) when a run ended, since other
// work on the machine slows both. A job's pages come fresh from the system
// (each open keeps its job until the runs end); an open that reuses a
// closed job's memory is quicker. SampleArrays times only filling fresh
// arrays with as many samples as the job holds, from a block in the cache:
// what any reader that gives each recording an array of its own must spend,
// whatever it reads. On a virtual machine the first touch of fresh memory can
// cost more than md5sum's whole pass.
//
// Run offscreen: QT_QPA_PLATFORM is set to offscreen when not given.

#include "JobBenchProgram.h"

#include "document/FreshMemory.h"
#include "document/LoggerMap.h"
#include "document/ui/BellvaneDoc.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QString g_job;

// The one-minute load average of the machine.
double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    return file.readLine().split(' ').value(0).toDouble();
}

// md5sum over the job; false when it did not run.
bool HashWithMd5sum(const QString& path)
{
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {path});
    return md5sum.waitForFinished(60000) && md5sum.exitStatus() == QProcess::NormalExit && md5sum.exitCode() == 0;
}

// The pair job, written once and read once by md5sum into the page cache.
const QString& TheJob(QString& error)
{
    if (!g_job.isEmpty())
        return g_job;
    const QString path = JobBenchProgram::FilePath(QStringLiteral("pair.twd"));
    if (CDemoJobMaker(JobBenchProgram::PairJobOptions()).Write(path, &error) && HashWithMd5sum(path))
        g_job = path;
    else if (error.isEmpty())
        error = QStringLiteral("md5sum cannot read the job");
    return g_job;
}

// Times `run` alone, after the untimed `prepare`.
template <typename Prepare, typename Run>
void TimeRuns(benchmark::State& state, Prepare prepare, Run run)
{
    QString error;
    const QString& job = TheJob(error);
    if (job.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        if (!run(job)) {
            state.SkipWithError("the run failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["MB"] = double(QFileInfo(job).size()) / 1e6;
    state.counters["load1"] = LoadAverage();
}

void Open(benchmark::State& state)
{
    // Every job opened stays open until the runs end, so that each open
    // takes fresh memory, as the first job a program opens does.
    std::vector<std::unique_ptr<CBellvaneDoc>> documents;
    TimeRuns(
        state, [&] { documents.push_back(std::make_unique<CBellvaneDoc>()); },
        [&](const QString& job) {
            return documents.back()->OnOpenDocument(job) && documents.back()->GetLoggerMap().FindLogger("102") != nullptr;
        });
}

void Md5sum(benchmark::State& state)
{
    TimeRuns(state, [] {}, HashWithMd5sum);
}

// The job's recordings: two loggers' recording times of so many samples.
void SampleArrays(benchmark::State& state)
{
    const CDemoJobMaker::Options options = JobBenchProgram::PairJobOptions();
    const size_t arrays = size_t(options.chainLoggers * options.recordingCount);
    const auto samples = size_t(options.seconds * options.sampleRate);
    const std::vector<qint16> block(2048, 1);
    std::vector<std::vector<qint16>> kept;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < arrays; ++i) {
            std::vector<qint16>& array = kept.emplace_back();
            array.reserve(samples);
            FreshMemory::PrepareForWriting(array.data(), samples * sizeof(qint16));
            while (array.size() < samples) {
                const size_t length = std::min(block.size(), samples - array.size());
                array.insert(array.end(), block.begin(), block.begin() + std::ptrdiff_t(length));
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["MB"] = double(arrays * samples * sizeof(qint16)) / 1e6;
    state.counters["load1"] = LoadAverage();
}

double Fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

// Five repetitions of five runs each, timed by hand; the fastest beside the mean.
void FiveTimedRuns(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5);
    benchmark->ComputeStatistics("min", Fastest);
}

BENCHMARK(Open)->Name("JobRead/Open")->Apply(FiveTimedRuns);
BENCHMARK(SampleArrays)->Name("JobRead/SampleArrays")->Apply(FiveTimedRuns);
BENCHMARK(Md5sum)->Name("JobRead/Md5sum")->Apply(FiveTimedRuns);

}

int main(int argc, char** argv)
{
    return JobBenchProgram::Main(argc, argv);
}
