// logger-sim: plays loggers and suitcases on a pseudo-terminal (its slave
// path is printed for the program to open as its port) or on a given line.
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The one thing the signal handler touches. A volatile sig_atomic_t can be written from a handler
// and is read afresh on each pass of the wait loop in main.
volatile std::sig_atomic_t g_stopRequested = 0;

void requestStop(int)
{
    g_stopRequested = 1;
}

// Splits the text at the colon and looks for an exact, case-sensitive name: "nak:3" gives Nak at
// block 3. A missing or non-numeric block counts as 0. For an unknown name `fault` keeps its
// value, though `blockIndex` has already been set.
bool parseFault(const QString& text, SimFault& fault, int& blockIndex)
{
    static const std::pair<const char*, SimFault> names[] = {
        {"bad-check", SimFault::BadCheckByte},     {"repeat", SimFault::RepeatedAddress},
        {"wrong-address", SimFault::WrongAddress}, {"silence", SimFault::Silence},
        {"wrong-prompt", SimFault::WrongPrompt},   {"nak", SimFault::Nak},
        {"no-final", SimFault::MissingFinalBlock}, {"split", SimFault::SplitBlock},
        {"short", SimFault::ShortReply},           {"short-image", SimFault::ShortImage},
    };
    const QStringList parts = text.split(':');
    blockIndex = parts.size() > 1 ? parts[1].toInt() : 0;
    for (const auto& [name, value] : names) {
        if (parts[0] == QLatin1String(name)) {
            fault = value;
            return true;
        }
    }
    return false;
}

// A bus has no suitcases of its own, so it becomes one suitcase numbered 0, and the suitcase and
// set counts are ignored. In the other modes numbers start at 1 and the link mode decides the
// header layout of every logger.
void addSuitcases(CLoggerSimulator& simulator, LinkMode mode, int suitcases, int loggers, int sets)
{
    if (mode == LinkMode::Bus) {
        simulator.AddSuitcase(SimSuitcase::Example(0, loggers, HeaderLayout::Device));
        return;
    }
    const HeaderLayout layout = mode == LinkMode::Usb ? HeaderLayout::StoredV3 : HeaderLayout::StoredLong;
    for (int number = 1; number <= suitcases; ++number)
        simulator.AddSuitcase(SimSuitcase::Example(static_cast<std::uint8_t>(number), loggers, layout, {0, 1, 1, 3}, sets));
}

}

// Sets up everything before serving starts: options, suitcases, faults, then the line. Returns 2
// for an unknown fault, 1 when the line cannot be opened, and 0 after a requested stop.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Plays sound loggers and suitcases on a serial line.");
    parser.addHelpOption();
    parser.addOption({"port", "Serve this line instead of a new pseudo-terminal.", "path"});
    parser.addOption({"mode", "bus, chained or usb (default chained).", "mode", "chained"});
    parser.addOption({"suitcases", "Number of suitcases (default 2).", "count", "2"});
    parser.addOption({"loggers", "Loggers per suitcase or on the bus (default 4).", "count", "4"});
    parser.addOption({"sets", "Recording sets each USB suitcase holds, a day apart, every logger recording in each "
                              "(default 1; with two or more the program asks which sets to download).", "count", "1"});
    parser.addOption({"block-type", "Data block type: 0, 64 or 128 (default 0).", "type", "0"});
    parser.addOption({"block-size", "Data bytes per block (default 255).", "bytes", "255"});
    parser.addOption({"fault", "Inject a fault once: bad-check, repeat, wrong-address, silence, wrong-prompt, "
                               "nak, no-final, split, short (a reply one byte short) or short-image (a memory "
                               "image one byte shorter than announced), optionally with ':block' (for "
                               "short-image ':image', counting the images sent from 0, so that a download fails "
                               "part way). May be repeated: each copy strikes once more.", "fault"});
    // Ends the program itself for --help or an unknown option, so the code below sees only
    // declared options.
    parser.process(application);

    SimOptions options;
    const QString mode = parser.value("mode");
    // Any text other than "bus" and "usb" selects the chained mode.
    options.mode = mode == "bus" ? LinkMode::Bus : mode == "usb" ? LinkMode::Usb : LinkMode::Chained;
    options.blockType = static_cast<std::uint8_t>(parser.value("block-type").toInt());
    options.blockSize = parser.value("block-size").toInt();
    CLoggerSimulator simulator(options);
    addSuitcases(simulator, options.mode, parser.value("suitcases").toInt(), parser.value("loggers").toInt(),
                 std::max(1, parser.value("sets").toInt()));
    // Runs over every --fault given, so a repeated option is injected once per copy. A bad name
    // ends the program before any line is opened.
    for (const QString& text : parser.values("fault")) {
        SimFault fault{};
        int blockIndex = 0;
        if (!parseFault(text, fault, blockIndex)) {
            std::fprintf(stderr, "logger-sim: unknown fault \"%s\"\n", qPrintable(text));
            return 2;
        }
        simulator.InjectFault(fault, blockIndex);
    }

    // Declared outside the branch so that it lives until the end of main, as its descriptor is in
    // use while the simulator runs.
    CPseudoTerminal terminal;
    int fd = -1;
    if (parser.isSet("port")) {
        // O_NOCTTY keeps the line from becoming the controlling terminal, where its input or a
        // hang-up could send signals to this process. MakeRaw runs only when the open succeeded.
        fd = ::open(parser.value("port").toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (fd < 0 || !CPseudoTerminal::MakeRaw(fd)) {
            std::fprintf(stderr, "logger-sim: cannot open %s\n", qPrintable(parser.value("port")));
            return 1;
        }
        std::printf("logger-sim: serving %s\n", qPrintable(parser.value("port")));
    } else {
        QString error;
        if (!terminal.Open(&error)) {
            std::fprintf(stderr, "logger-sim: no pseudo-terminal: %s\n", qPrintable(error));
            return 1;
        }
        fd = terminal.MasterFd();
        std::printf("logger-sim: serving %s\n", qPrintable(terminal.SlavePath()));
    }
    // Output to a pipe is buffered in full, so without the flush a program waiting to read the
    // path would get nothing while the loop below runs.
    std::fflush(stdout);

    // Installed before the start, so that a signal arriving from here on leads to an orderly stop
    // instead of ending the process at once.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    simulator.Start(fd);
    // Only waits: a stop request is noticed after at most about 50 ms.
    while (!g_stopRequested)
        ::usleep(50 * 1000);
    // The simulator must stop before the descriptor is closed, or it could go on using a closed or
    // reused number. Only a descriptor opened here is closed here; the other one came from
    // `terminal`.
    simulator.Stop();
    if (parser.isSet("port"))
        ::close(fd);
    return 0;
}
