// Wall times of the correlation on whole generated jobs.
//
// PairJob: the recording times of one pair (2 loggers 300 m apart on a
// cast-iron main, 20 recording times of 120 s at 4800 Hz: N = 8192, 70
// segments, the main's 2 bands), correlated as the matrix's cells do it, one
// recording time after the other. Numpy times a plain numpy version of the
// same algorithm (bench/numpy_correlation.py, Debian's python3-numpy) on the
// very same samples and parameters in the same run; Ours times our engine
// (the recording times queued ahead, each whole on a thread, as the matrix
// does; OursOneRunAtATime each spread over the threads alone) and Fftw a
// straightforward version on FFTW (bench/FftwPairCorrelation),
// each on 1 and 8 correlation threads, FFTW's results checked against ours;
// Matrix the whole exhaustive window on that job, one cell at a time.
//
// LargeJob: the whole window as the unattended run opens it ("Use
// Multi-thread" off, the pairs one after the other) on the job that
// `make-demo-job --chain 16 --recordings 32 --seconds 120` writes: 16
// loggers along one main, 32 recording times of 120 s, the 23 pairs that
// cover every pipe twice x 32 = 736 cells, about 590 MB. Made once per run of the program, before the first
// timed run. At 1, N - 1 and N correlation threads (N the machine's cores),
// each run's CPU time (every thread, user and system) as cpuMs, its system
// time as sysMs and its page faults as minorFaults, and the window's own
// thread's CPU time as windowCpuMs; jobOpenMs is the job's open and
// md5sumMs one md5sum pass over its file, once per program run; BusyCore
// the same on N threads while another program spins on one core, to be set
// against N - 1 threads of a quiet machine.
//
// ExhaustiveCorrelation: the whole window on 4, 8 and 16 loggers along one
// main (the pairs that cover every pipe twice: 5, 11 and 23, two recording
// times of 120 s each) with "Use Multi-thread" on, at 1, 2, 4 and 8
// correlation threads, after one untimed run on the threads. allCpuMs is the
// CPU time of every thread per run.
//
// Run offscreen: QT_QPA_PLATFORM is set to offscreen when not given.

#include "JobBenchProgram.h"

#include "common/AppSettings.h"
#include "correlation/CorrelationLookAhead.h"
#include "correlation/CorrelationThreadPool.h"
#include "correlation/CorrelationWorker.h"
#include "correlation/ui/CorrelationInputs.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ui/BellvaneDoc.h"

#ifdef TW_BENCH_WITH_FFTW
#include "FftwPairCorrelation.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The chains of loggers by their number, made once for every thread count:
// generating 120 s of every logger takes longer than correlating them.
std::map<int, std::unique_ptr<CBellvaneDoc>> g_chainJobs;

// The correlation of a pair as a matrix cell sets it up.
struct PairRun
{
    std::shared_ptr<CRecording> first;
    std::shared_ptr<CRecording> second;
};

struct PairJob
{
    std::unique_ptr<CBellvaneDoc> document;
    std::vector<PairRun> runs;
    float length = 0.0f;
    float velocity = 0.0f;
    CFrequencyBandArray bands;
    QString error;
};

// The job written in the bench's folder under `name`; its path, empty when
// it could not be written.
QString WriteJob(const CDemoJobMaker::Options& options, const QString& name, QString& error)
{
    const QString path = JobBenchProgram::FilePath(name);
    return CDemoJobMaker(options).Write(path, &error) ? path : QString();
}

std::unique_ptr<CBellvaneDoc> OpenWrittenJob(const QString& path, QString& error)
{
    auto document = std::make_unique<CBellvaneDoc>();
    if (!document->OnOpenDocument(path)) {
        error = QStringLiteral("the job cannot be opened");
        return nullptr;
    }
    return document;
}

std::unique_ptr<CBellvaneDoc> OpenJob(const CDemoJobMaker::Options& options, const QString& name, QString& error)
{
    const QString path = WriteJob(options, name, error);
    return path.isEmpty() ? nullptr : OpenWrittenJob(path, error);
}

std::unique_ptr<PairJob> g_pairJob;

// CPU time of all the program's threads.
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// 2 loggers 300 m apart, 20 recording times of 120 s, made on first use.
PairJob& TheJob()
{
    if (g_pairJob)
        return *g_pairJob;
    g_pairJob = std::make_unique<PairJob>();
    PairJob& made = *g_pairJob;
    made.document = OpenJob(JobBenchProgram::PairJobOptions(), QStringLiteral("pair.twd"), made.error);
    if (!made.document)
        return made;
    const CLoggerMap& loggers = made.document->GetLoggerMap();
    const CLoggerData* first = loggers.FindLogger("101");
    const CLoggerData* second = loggers.FindLogger("102");
    for (const QByteArray& key : first->GetRecordingKeys())
        made.runs.push_back({first->FindRecording(key), second->FindRecording(key)});
    CLoggerPair pair;
    pair.loggerA = "101";
    pair.loggerB = "102";
    if (!made.document->GetPipeNetwork().GetPathVelocity(pair, made.length, made.velocity, made.bands))
        made.error = QStringLiteral("the pair has no path");
    return made;
}

void SetUpCell(CCorrelationWorker& worker, const PairJob& job, const PairRun& run)
{
    worker.SetRecordings(AlignedSamples(run.first), AlignedSamples(run.second), int(run.first->commonUsableLength),
                         float(run.first->params.sampleFrequency));
    worker.SetPipe(job.length, job.velocity, true, -1);
    worker.SetMidPeakSuppression(GetAppSettings()->midPeakSuppression != 0);
    CFrequencyBandArray bands = job.bands;
    worker.SetBands(bands);
    worker.SetMode(CExhaustiveCorrelationView::kHighResolution);
    worker.SetPeakSettings(PeakSettingsFromProgram());
}

// The parameters our worker settles on for the job, and its bands with
// their upper limits clamped to half the rate.
CorrelationParameters JobParameters(const PairJob& job, std::vector<FrequencyBand>& bands)
{
    CCorrelationWorker worker(1, 0, 0, 3, false);
    SetUpCell(worker, job, job.runs.front());
    CorrelationParameters parameters;
    parameters.fftHalfLength = worker.GetFftHalfLength();
    parameters.segmentCount = worker.GetSegmentCount();
    parameters.overlap = worker.GetOverlap();
    parameters.windowType = worker.GetWindowType();
    parameters.weighting = worker.GetWeighting();
    parameters.sampleRate = float(job.runs.front().first->params.sampleFrequency);
    parameters.pipeLength = job.length;
    parameters.soundVelocity = job.velocity;
    parameters.midPeakSuppression = GetAppSettings()->midPeakSuppression != 0;
    bands.clear();
    for (const FrequencyBand& band : job.bands)
        bands.emplace_back(band.low, std::min(band.high, std::int32_t(parameters.sampleRate / 2)));
    return parameters;
}

// Writes the pairs' samples and the parameters our worker settled on for
// the numpy version.
bool WriteNumpyJob(const PairJob& job, const QString& folder)
{
    std::vector<FrequencyBand> bandList;
    const CorrelationParameters settled = JobParameters(job, bandList);
    const PeakSettings peaks = PeakSettingsFromProgram();
    QJsonObject parameters{
        {"n", settled.fftHalfLength},
        {"segments", settled.segmentCount},
        {"overlap", settled.overlap},
        {"window", settled.windowType},
        {"weighting", settled.weighting},
        {"rate", double(settled.sampleRate)},
        {"length", double(settled.pipeLength)},
        {"velocity", double(settled.soundVelocity)},
        {"midPeak", settled.midPeakSuppression},
        {"midpeakWidth", double(peaks.midpeakWidthSecs)},
        {"peakWidth", double(peaks.normalPeakWidthSecs)},
        {"attenuation", 0},
        {"peakMethod", peaks.peakDetectionMethod},
        {"peakThreshold", peaks.peakDetectionThreshold},
        {"peakCount", peaks.peakDetectionNumberOfPeaks},
    };
    QJsonArray bands;
    for (const FrequencyBand& band : bandList)
        bands.append(QJsonArray{band.low, band.high});
    parameters["bands"] = bands;
    QJsonArray pairs;
    for (std::size_t i = 0; i < job.runs.size(); ++i) {
        QJsonArray names;
        for (const auto& recording : {job.runs[i].first, job.runs[i].second}) {
            const QString name = QStringLiteral("r%1-%2.raw").arg(i).arg(names.size());
            const std::span<const std::int16_t> samples =
                AlignedSamples(recording).First(recording->commonUsableLength);
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size_bytes()));
            names.append(name);
        }
        pairs.append(names);
    }
    parameters["pairs"] = pairs;
    QFile file(QDir(folder).filePath(QStringLiteral("job.json")));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(parameters).toJson()) > 0;
}

void Numpy(benchmark::State& state)
{
    PairJob& job = TheJob();
    if (!job.error.isEmpty()) {
        state.SkipWithError(job.error.toStdString().c_str());
        return;
    }
    const QString folder = JobBenchProgram::FilePath(QStringLiteral("numpy"));
    QDir().mkpath(folder);
    if (!WriteNumpyJob(job, folder)) {
        state.SkipWithError("cannot write the job for numpy");
        return;
    }
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(TW_SOURCE_DIR "/bench/numpy_correlation.py"), folder, QStringLiteral("1")});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError(("numpy run failed: " + python.readAllStandardError()).constData());
            return;
        }
        const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        state.SetIterationTime(result["seconds"].toDouble());
        const QJsonArray results = result["results"].toArray();
        if (!results.isEmpty()) {
            state.counters["position"] = results.first().toObject()["position"].toDouble();
            state.counters["confidence"] = results.first().toObject()["confidence"].toDouble();
        }
    }
    state.counters["recordings"] = double(job.runs.size());
}

// Our engine's results for every recording time, one after the other as a
// matrix row's cells run them: each recording time's run queued ahead on a
// look-ahead, as the matrix queues its cells, or (`ahead` false) each run
// spread over the threads alone.
std::vector<std::shared_ptr<const CCrossCorrelator>> CorrelateWithOurs(const PairJob& job, bool ahead = true)
{
    // Each ticket holds the look-ahead.
    std::vector<CCorrelationLookAhead::Ticket> tickets;
    if (ahead) {
        const auto lookAhead = std::make_shared<CCorrelationLookAhead>(CCorrelationThreadPool::Shared());
        for (const PairRun& run : job.runs) {
            CCorrelationWorker configured(1, 0, 0, 3, false);
            SetUpCell(configured, job, run);
            tickets.push_back(lookAhead->Add(configured));
        }
    }
    CCorrelationWorker worker(1, 0, 0, 3, false);
    std::mutex mutex;
    std::condition_variable ended;
    std::shared_ptr<const CCrossCorrelator> last;
    bool done = false;
    worker.SetNotifications(nullptr, [&](const CorrelationRunEnd& end) {
        std::lock_guard lock(mutex);
        last = end.correlator;
        done = true;
        ended.notify_all();
    });
    std::vector<std::shared_ptr<const CCrossCorrelator>> results;
    for (std::size_t i = 0; i < job.runs.size(); ++i) {
        SetUpCell(worker, job, job.runs[i]);
        worker.SetLookAhead(ahead ? tickets[i] : CCorrelationLookAhead::Ticket());
        {
            std::lock_guard lock(mutex);
            done = false;
        }
        worker.StartWork();
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done; });
        results.push_back(last);
    }
    return results;
}

void TimeOurs(benchmark::State& state, bool ahead)
{
    PairJob& job = TheJob();
    if (!job.error.isEmpty()) {
        state.SkipWithError(job.error.toStdString().c_str());
        return;
    }
    CCorrelationThreadPool::SetSharedThreadCount(int(state.range(0)));
    // Untimed: makes the pool's threads and touches their buffers.
    CorrelateWithOurs(job, ahead);
    std::vector<std::shared_ptr<const CCrossCorrelator>> results;
    for (auto _ : state)
        results = CorrelateWithOurs(job, ahead);
    CCorrelationThreadPool::SetSharedThreadCount(0);
    if (!results.empty() && results.front() && !results.front()->GetPeaks().empty()) {
        state.counters["position"] = results.front()->GetPeaks().front().position;
        state.counters["confidence"] = results.front()->GetFoundPeakConfidence(0);
    }
    state.counters["recordings"] = double(job.runs.size());
}

void Ours(benchmark::State& state)
{
    TimeOurs(state, true);
}

void OursOneRunAtATime(benchmark::State& state)
{
    TimeOurs(state, false);
}

#ifdef TW_BENCH_WITH_FFTW
// The same recording times on FFTW, each result checked against ours: the
// same peak position and confidences within 0.01 points.
void Fftw(benchmark::State& state)
{
    PairJob& job = TheJob();
    if (!job.error.isEmpty()) {
        state.SkipWithError(job.error.toStdString().c_str());
        return;
    }
    const int threads = int(state.range(0));
    std::vector<FrequencyBand> bands;
    const CorrelationParameters parameters = JobParameters(job, bands);
    CFftwPairCorrelation yardstick(parameters, bands, PeakSettingsFromProgram());
    std::vector<CFftwPairCorrelation::Recordings> pairs;
    for (const PairRun& run : job.runs) {
        const auto count = std::size_t(run.first->commonUsableLength);
        pairs.push_back({AlignedSamples(run.first).First(count), AlignedSamples(run.second).First(count)});
    }
    yardstick.Correlate(pairs, threads);
    std::vector<CFftwPairCorrelation::Result> results;
    for (auto _ : state)
        results = yardstick.Correlate(pairs, threads);

    const auto ours = CorrelateWithOurs(job);
    double worst = 0.0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (i >= results.size() || !ours[i] || ours[i]->GetPeaks().empty()
            || ours[i]->GetPeaks().front().position != results[i].position) {
            state.SkipWithError("FFTW and our engine place a peak differently");
            return;
        }
        worst = std::max(worst, std::fabs(double(ours[i]->GetFoundPeakConfidence(0)) - results[i].confidence));
    }
    if (worst > 0.01) {
        state.SkipWithError("FFTW and our engine differ in confidence by more than 0.01");
        return;
    }
    state.counters["position"] = results.front().position;
    state.counters["confidence"] = results.front().confidence;
    state.counters["worstConfidenceDifference"] = worst;
    state.counters["recordings"] = double(job.runs.size());
}
#endif

void RunWindow(CBellvaneDoc& document)
{
    CExhaustiveCorrelationFrame frame(&document, CExhaustiveCorrelationView::kHighResolution);
    CExhaustiveCorrelationView* view = frame.GetView();
    view->Start();
    while (!view->IsStopped())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Matrix(benchmark::State& state)
{
    PairJob& job = TheJob();
    if (!job.error.isEmpty()) {
        state.SkipWithError(job.error.toStdString().c_str());
        return;
    }
    GetAppSettings()->useMultiThread = 0;
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    for (auto _ : state)
        RunWindow(*job.document);
    state.counters["recordings"] = double(job.runs.size());
}

BENCHMARK(Numpy)->Name("PairJob/Numpy")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(Ours)->Name("PairJob/Ours")->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(OursOneRunAtATime)->Name("PairJob/OursOneRunAtATime")->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
#ifdef TW_BENCH_WITH_FFTW
BENCHMARK(Fftw)->Name("PairJob/Fftw")->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
#endif
BENCHMARK(Matrix)->Name("PairJob/Matrix")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ExhaustiveCorrelation(benchmark::State& state)
{
    const int loggers = int(state.range(0));
    const int threads = int(state.range(1));
    GetAppSettings()->useMultiThread = 1;
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;

    std::unique_ptr<CBellvaneDoc>& document = g_chainJobs[loggers];
    if (!document) {
        CDemoJobMaker::Options options;
        options.chainLoggers = loggers;
        options.leakPipe = 0;
        options.leakOffset = 60.0f;
        options.seconds = 120.0;
        QString error;
        document = OpenJob(options, QStringLiteral("chain%1.twd").arg(loggers), error);
        if (!document) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    CCorrelationThreadPool::SetSharedThreadCount(threads);
    // The program makes its correlation threads once and keeps them: a run
    // first, untimed, makes them and touches their buffers, as every run but
    // the program's first finds them.
    RunWindow(*document);
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state)
        RunWindow(*document);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    CCorrelationThreadPool::SetSharedThreadCount(0);
    state.counters["pairs"] = double(document->GetPipeNetwork().pairList.size());
    state.counters["threads"] = threads;
    // Every thread's CPU time per run, in milliseconds: set against the real
    // time of the threads it shows how much of the pool stood idle.
    state.counters["allCpuMs"] = benchmark::Counter(1000.0 * cpu, benchmark::Counter::kAvgIterations);
}

// What the process's threads have used so far.
struct ProcessUsage
{
    // User and system.
    double cpuSeconds = 0.0;
    double systemSeconds = 0.0;
    long minorFaults = 0;
};

ProcessUsage UsageSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + 1e-6 * double(time.tv_usec); };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), seconds(usage.ru_stime), usage.ru_minflt};
}

// CPU time of the calling thread so far.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

std::unique_ptr<CBellvaneDoc> g_largeJob;
QString g_largeJobError;
// The job's open, from the call to the loaded document, and one md5sum pass
// over its file, the page cache holding the file for both.
double g_largeJobOpenSeconds = 0.0;
double g_largeJobMd5sumSeconds = 0.0;

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool HashWithMd5sum(const QString& path)
{
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {path});
    return md5sum.waitForFinished(60000) && md5sum.exitStatus() == QProcess::NormalExit && md5sum.exitCode() == 0;
}

CBellvaneDoc* LargeJob()
{
    if (g_largeJob || !g_largeJobError.isEmpty())
        return g_largeJob.get();
    CDemoJobMaker::Options options;
    options.chainLoggers = 16;
    options.recordingCount = 32;
    options.seconds = 120.0;
    const QString path = WriteJob(options, QStringLiteral("large.twd"), g_largeJobError);
    if (path.isEmpty())
        return nullptr;
    // The first pass brings the file into the page cache for both timings.
    bool hashed = HashWithMd5sum(path);
    g_largeJobMd5sumSeconds = SecondsOf([&] { hashed = hashed && HashWithMd5sum(path); });
    if (!hashed) {
        g_largeJobError = QStringLiteral("md5sum cannot hash the job");
        return nullptr;
    }
    g_largeJobOpenSeconds = SecondsOf([&] { g_largeJob = OpenWrittenJob(path, g_largeJobError); });
    return g_largeJob.get();
}

// Another program that keeps one core busy until it is killed. It is a
// program of its own (a shell loop), not a fork of the bench: a fork would
// share the bench's memory copy-on-write, and every page the correlation
// then writes would be copied and flushed from every core's TLB, a cost no
// other program on the machine puts on it.
class SpinningProcess
{
public:
    SpinningProcess()
    {
        char shell[] = "sh";
        char command[] = "-c";
        char loop[] = "while :; do :; done";
        char* arguments[] = {shell, command, loop, nullptr};
        if (posix_spawn(&m_child, "/bin/sh", nullptr, nullptr, arguments, environ) != 0)
            m_child = -1;
    }
    ~SpinningProcess()
    {
        if (m_child <= 0)
            return;
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
    }
    SpinningProcess(const SpinningProcess&) = delete;
    SpinningProcess& operator=(const SpinningProcess&) = delete;

    bool IsRunning() const { return m_child > 0; }

private:
    pid_t m_child = -1;
};

void RunLargeJob(benchmark::State& state, int threads)
{
    CBellvaneDoc* document = LargeJob();
    if (!document) {
        state.SkipWithError(g_largeJobError.toStdString().c_str());
        return;
    }
    GetAppSettings()->useMultiThread = 0;
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    CCorrelationThreadPool::SetSharedThreadCount(threads);
    RunWindow(*document);
    const ProcessUsage before = UsageSoFar();
    const double windowBefore = ThreadCpuSeconds();
    for (auto _ : state)
        RunWindow(*document);
    const ProcessUsage after = UsageSoFar();
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    const double window = ThreadCpuSeconds() - windowBefore;
    CCorrelationThreadPool::SetSharedThreadCount(0);
    state.counters["threads"] = threads;
    state.counters["cpuMs"] = benchmark::Counter(1000.0 * cpu, benchmark::Counter::kAvgIterations);
    // Time in the kernel and pages first touched show memory the runs take
    // anew rather than reuse.
    state.counters["sysMs"] = benchmark::Counter(1000.0 * (after.systemSeconds - before.systemSeconds),
                                                 benchmark::Counter::kAvgIterations);
    state.counters["minorFaults"] = benchmark::Counter(double(after.minorFaults - before.minorFaults),
                                                       benchmark::Counter::kAvgIterations);
    // The window's own thread, which walks the cells one after the other.
    state.counters["windowCpuMs"] = benchmark::Counter(1000.0 * window, benchmark::Counter::kAvgIterations);
    state.counters["jobOpenMs"] = 1000.0 * g_largeJobOpenSeconds;
    state.counters["md5sumMs"] = 1000.0 * g_largeJobMd5sumSeconds;
}

void LargeJobRun(benchmark::State& state)
{
    RunLargeJob(state, int(state.range(0)));
}

void LargeJobBusyCore(benchmark::State& state)
{
    const SpinningProcess spinner;
    if (!spinner.IsRunning()) {
        state.SkipWithError("cannot start the spinning process");
        return;
    }
    RunLargeJob(state, int(state.range(0)));
}

int Cores()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

BENCHMARK(LargeJobRun)
    ->Name("LargeJob")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(std::max(1, Cores() - 1))
    ->Arg(Cores())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(LargeJobBusyCore)
    ->Name("LargeJob/BusyCore")
    ->ArgName("threads")
    ->Arg(Cores())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

BENCHMARK(ExhaustiveCorrelation)
    ->ArgsProduct({{4, 8, 16}, {1, 2, 4, 8}})
    ->ArgNames({"loggers", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}

int main(int argc, char** argv)
{
    return JobBenchProgram::Main(argc, argv, [] {
        g_pairJob.reset();
        g_chainJobs.clear();
        g_largeJob.reset();
    });
}
