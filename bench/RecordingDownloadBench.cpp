// Bytes per second of whole recording downloads by the logger job against
// the logger simulator on a pseudo-terminal: every recording of two chained
// loggers fetched one by one, or the whole memory of two USB suitcase
// loggers, unpacked and filed in the job. Next to it, what the configured
// line rate could carry at most (8 data bits, a start and a stop bit per
// byte); a pseudo-terminal has no line rate of its own, so the ratio shows
// what the job's steps, the engine's ticks and the unpacking leave of it.
#include "comms/FrameCodec.h"
#include "comms/LoggerJobEngine.h"
#include "comms/SlotMap.h"
#include "document/LoggerMap.h"
#include "platform/ui/MessageService.h"
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kBaudRate = 115200;
constexpr double kBitsPerByte = 10.0;
constexpr int kLoggers = 2;
constexpr int kRecordings = 2;
constexpr int kSamples = 100000;

// No window: the run's end leaves the loop; nobody answers questions.
class BenchHost : public CLoggerJobHost
{
public:
    QEventLoop loop;
    void OnStatusChanged() override {}
    void OnProgressChanged() override {}
    void OnRunEnded(int) override { loop.quit(); }
    int AskSuitcaseCount(const QString&) override { return tw::ui::IDNO; }
    int AskMoveConnector(const QString&, bool) override { return tw::ui::IDCANCEL; }
    int ChooseRecordingSets(const QByteArray&, bool, RecordingSetTable&) override { return tw::ui::IDCANCEL; }
};

int run(CLoggerJobEngine& engine, BenchHost& host)
{
    if (!engine.BeginRun())
        return engine.GetRunResult();
    engine.StartRun();
    if (!engine.HasEnded())
        host.loop.exec();
    return engine.GetRunResult();
}

void RecordingDownload(benchmark::State& state, LinkMode mode)
{
    const bool usb = mode == LinkMode::Usb;
    const HeaderLayout layout = usb ? HeaderLayout::StoredV3 : HeaderLayout::StoredLong;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    SimOptions options;
    options.mode = mode;
    options.blockType = BlockType::Data16;
    options.blockSize = 4096;
    CLoggerSimulator simulator(options);
    SimSuitcase suitcase = SimSuitcase::Example(1, kLoggers, layout);
    for (auto& [position, logger] : suitcase.loggers)
        logger = SimLogger::Example(logger.header.loggerId, layout, 16 + position, kRecordings, kSamples);
    simulator.AddSuitcase(suitcase);
    CPseudoTerminal terminal;
    if (!terminal.Open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    simulator.Start(terminal.MasterFd());

    CommsSettings settings;
    settings.sensorType = usb ? 3 : 2;
    settings.portNumber = 1;
    settings.baudRate = kBaudRate;
    settings.portMap = CPortMap({{1, terminal.SlavePath()}});
    qint64 downloaded = 0;
    double seconds = 0;
    for (auto _ : state) {
        CLoggerMap loggers;
        CSlotMap suitcaseSlots;
        LoggerJobContext context;
        context.loggers = &loggers;
        context.slotTable = &suitcaseSlots;
        context.silent = true;
        CLoggerJobEngine engine(settings, context);
        BenchHost host;
        engine.SetHost(&host);
        if (!engine.OpenConfiguredPort()) {
            state.SkipWithError("port not opened");
            break;
        }
        // Only the download counts: the identification runs first on its own.
        engine.QueueModeRequests();
        if (!usb)
            engine.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestParams));
        const bool identified = run(engine, host) == CLoggerJobEngine::kJobDone;
        engine.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDownloadAll));
        const auto start = std::chrono::steady_clock::now();
        const int result = identified ? run(engine, host) : CLoggerJobEngine::kJobFailed;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != CLoggerJobEngine::kJobDone || loggers.GetCount() != kLoggers) {
            state.SkipWithError("download failed");
            break;
        }
        for (const auto& [position, logger] : suitcase.loggers)
            downloaded += usb ? logger.MemoryImage().size() : qint64(kRecordings) * (kSamples * 3 / 2);
    }
    simulator.Stop();
    const double lineLimit = kBaudRate / kBitsPerByte;
    const double bytesPerSecond = seconds > 0 ? double(downloaded) / seconds : 0;
    state.counters["bytes_per_second"] = bytesPerSecond;
    state.counters["line_limit"] = lineLimit;
    state.counters["ratio"] = bytesPerSecond / lineLimit;
}

BENCHMARK_CAPTURE(RecordingDownload, chained_recordings, LinkMode::Chained)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(RecordingDownload, usb_memory_images, LinkMode::Usb)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}
