// Bytes per second of long block transfers through the link engine against
// the logger simulator on a pseudo-terminal, next to what the configured line
// rate could carry at most (8 data bits, a start and a stop bit per byte).
// A pseudo-terminal has no line rate of its own, so the figure shows what the
// engine's ticks, acknowledgements and pacing leave of the line.
#include "comms/CommsTimer.h"
#include "comms/FrameCodec.h"
#include "comms/LoggerProtocol.h"
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr quint32 kBaudRate = 115200;
constexpr double kBitsPerByte = 10.0;

class BenchEngine : public CLoggerProtocol
{
public:
    using CLoggerProtocol::CLoggerProtocol;
    QEventLoop* loop = nullptr;

protected:
    bool OnTransactionComplete() override
    {
        CLoggerProtocol::OnTransactionComplete();
        if (loop)
            loop->quit();
        return true;
    }
};

// One suitcase of loggers on a fresh line, the engine's port open on it.
struct Line
{
    Line(LinkMode mode, std::uint8_t blockType, int blockSize)
        : simulator(SimOptions {mode, blockType, blockSize})
    {
        QDir::setCurrent(folder.path());
        const HeaderLayout layout = mode == LinkMode::Usb ? HeaderLayout::StoredV3 : HeaderLayout::StoredLong;
        simulator.AddSuitcase(SimSuitcase::Example(1, 2, layout));
        terminal.Open();
        simulator.Start(terminal.MasterFd());
        engine.SetPortMap(CPortMap({{1, terminal.SlavePath()}}));
        engine.SetTimerHost(std::make_unique<CCommsTimer>(engine));
        opened = engine.Open(0, kBaudRate, true, false, true) == PortOpened;
    }

    ~Line()
    {
        engine.Close();
        simulator.Stop();
    }

    // Runs the command to its end; true when it succeeded.
    bool Transfer(const CommandArgs& args, bool usb)
    {
        QEventLoop loop;
        engine.loop = &loop;
        if (!(usb ? engine.SendUsbCommand(args) : engine.SendCommand(args)))
            return false;
        loop.exec();
        engine.loop = nullptr;
        return engine.GetResult() == CommsNoError;
    }

    QTemporaryDir folder;
    CPseudoTerminal terminal;
    CLoggerSimulator simulator;
    BenchEngine engine;
    bool opened = false;
};

// The temperature record over loggers chained on a serial port (100 ms
// ticks), or a whole logger's memory from a suitcase on USB (10 ms ticks).
void LongTransfer(benchmark::State& state, LinkMode mode, std::uint8_t blockType, int blockSize)
{
    Line line(mode, blockType, blockSize);
    if (!line.opened) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const bool usb = mode == LinkMode::Usb;
    CommandArgs args;
    args.letter = usb ? 'D' : 'T';
    args.address = usb ? 0 : 0x0101;
    args.data = usb ? QByteArray("\x01\x01", 2) : QByteArray();
    const SimLogger logger = *line.simulator.Logger(1, 1);
    const qint64 dataBytes = usb ? logger.MemoryImage().size() : logger.TemperatureBytes().size();
    qint64 transferred = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!line.Transfer(args, usb)) {
            state.SkipWithError("transfer failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        transferred += dataBytes;
    }
    const double lineLimit = kBaudRate / kBitsPerByte;
    const double bytesPerSecond = double(transferred) / seconds;
    state.counters["bytes_per_second"] = bytesPerSecond;
    state.counters["line_limit"] = lineLimit;
    state.counters["ratio"] = bytesPerSecond / lineLimit;
}

BENCHMARK_CAPTURE(LongTransfer, chained_255_byte_blocks, LinkMode::Chained, BlockType::Data, 255)
    ->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongTransfer, chained_8192_byte_blocks, LinkMode::Chained, BlockType::Data24, 8192)
    ->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongTransfer, usb_255_byte_blocks, LinkMode::Usb, BlockType::Data, 255)
    ->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(LongTransfer, usb_8192_byte_blocks, LinkMode::Usb, BlockType::Data24, 8192)
    ->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

}
