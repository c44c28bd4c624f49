/*
 * Runs the whole protocol engine against a simulated logger over a pseudo-terminal. Each test
 * calls start() to connect both ends, then run() to send one command and spin a Qt event loop
 * until the transaction completes, and then compares the result code, the data read back or the
 * simulator's state. The cases cover replies in both link modes, commands without a reply,
 * uploads, injected faults and a cancelled transfer. The simulator holds the expected contents, so
 * both sides must agree on every byte.
 */
#include "comms/LoggerProtocol.h"

#include "comms/CommsTimer.h"
#include "comms/FrameCodec.h"
#include "document/DataConvert.h"
#include "fixtures/TempFolder.h"
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using tw::test::TempFolder;

// Far beyond any transaction here; reached only when the engine hangs.
constexpr int kHangBoundMs = 60000;

// The engine as a logger job runs it: on the Qt timer host, taking each
// completion once and stopping there.
class JobEngine : public CLoggerProtocol
{
public:
    using CLoggerProtocol::CLoggerProtocol;
    int completions = 0;
    QEventLoop* loop = nullptr;

protected:
    // Counts the completion, lets the base class do its part and ends the event loop that run()
    // waits in. The pointer is null outside run(), so a completion arriving then is only counted.
    bool OnTransactionComplete() override
    {
        ++completions;
        CLoggerProtocol::OnTransactionComplete();
        if (loop)
            loop->quit();
        return true;
    }
};

class LoggerLinkTest : public ::testing::Test
{
protected:
    // The simulator is serving the master side before the engine opens the slave side, so the
    // first byte sent already has a listener. The link mode also picks the header layout of the
    // example suitcase, and it is remembered because run() needs it to choose the send call.
    void start(LinkMode mode, std::uint8_t blockType = BlockType::Data16, int blockSize = 1024)
    {
        SimOptions options;
        options.mode = mode;
        options.blockType = blockType;
        options.blockSize = blockSize;
        options.ackTimeoutMs = 300;
        m_mode = mode;
        m_simulator = std::make_unique<CLoggerSimulator>(options);
        const HeaderLayout layout = mode == LinkMode::Usb ? HeaderLayout::StoredV3 : HeaderLayout::StoredLong;
        m_simulator->AddSuitcase(SimSuitcase::Example(1, 2, layout));
        QString error;
        ASSERT_TRUE(m_terminal.Open(&error)) << error.toStdString();
        m_simulator->Start(m_terminal.MasterFd());
        m_protocol.SetPortMap(CPortMap({{1, m_terminal.SlavePath()}}));
        m_protocol.SetTimerHost(std::make_unique<CCommsTimer>(m_protocol));
        ASSERT_EQ(m_protocol.Open(0, 115200, true, false, true), PortOpened);
    }

    // The engine lets go of the terminal before the simulator stops. The simulator pointer is
    // still null when a test ends before start() has created it.
    void TearDown() override
    {
        m_protocol.Close();
        if (m_simulator)
            m_simulator->Stop();
    }

    // Sends the command the way the job does for the link mode and runs the
    // timer until the transaction ends.
    CommsErrorCode run(CommandArgs args, const std::function<void()>& whileRunning = {})
    {
        const bool usb = m_mode == LinkMode::Usb;
        const bool started = usb ? m_protocol.SendUsbCommand(args) : m_protocol.SendCommand(args);
        // A refused command is reported with EXPECT, since gtest's ASSERT macros cannot be used in
        // a function that returns a value. The loop is then skipped, because no completion would
        // ever end it.
        EXPECT_TRUE(started) << args.letter;
        QEventLoop loop;
        m_protocol.loop = &loop;
        // Read after sending, so the count below relies on the completion arriving while the loop
        // runs.
        const int before = m_protocol.completions;
        // With the loop as context object, a timer that has not fired by the end of the
        // transaction is dropped along with the loop and cannot call into a finished test.
        if (whileRunning)
            QTimer::singleShot(300, &loop, whileRunning);
        QTimer::singleShot(kHangBoundMs, &loop, &QEventLoop::quit);
        if (started)
            loop.exec();
        m_protocol.loop = nullptr;
        // Exactly one completion per started command. When the hang bound ends the loop instead,
        // the count has not moved and the test fails here rather than blocking.
        EXPECT_EQ(m_protocol.completions, before + (started ? 1 : 0)) << args.letter;
        return m_protocol.GetResult();
    }

    // Reads the stored reply back through the engine into a buffer of zeros. With skipPreamble the
    // bytes that precede the actual contents are left out; the caller must know whether a reply
    // has them.
    QByteArray replyData(int size, bool skipPreamble)
    {
        std::vector<std::uint8_t> bytes(std::size_t(size), 0);
        EXPECT_EQ(m_protocol.ReadBlockData(bytes, true, {}, skipPreamble), 0);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), size);
    }

    // Returns a copy as of this moment, so call it after the command whose effect is to be seen.
    SimLogger logger(int position) const { return *m_simulator->Logger(1, position); }

    TempFolder m_folder {true};
    CPseudoTerminal m_terminal;
    std::unique_ptr<CLoggerSimulator> m_simulator;
    JobEngine m_protocol;
    LinkMode m_mode = LinkMode::Chained;
};

// The default address 0x0101 is position 1 of suitcase 1: the low byte is the position, the high
// byte the suitcase. 0x0102 therefore reaches Logger(1, 2).
CommandArgs command(char letter, std::uint32_t address = 0x0101, QByteArray data = {}, std::uint8_t parameter = 0)
{
    CommandArgs args;
    args.letter = letter;
    args.address = address;
    args.data = std::move(data);
    args.parameter = parameter;
    return args;
}

// Commands answered with data blocks, and what the data must be.
struct ReplyCase
{
    const char* name;
    LinkMode mode;
    CommandArgs args;
    bool preamble;
    // A function rather than a value, because the table is built before start() has created the
    // simulator that some of the contents come from.
    std::function<QByteArray(const CLoggerSimulator&)> expected;
};

class LoggerReplies : public LoggerLinkTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(LoggerReplies, ArriveWholeInTheRecordFile)
{
    const ReplyCase& row = GetParam();
    start(row.mode);
    ASSERT_EQ(run(row.args), CommsNoError);
    // The expected size also decides how much is read back. Erase expects nothing, so there the
    // result code carries the test.
    const QByteArray expected = row.expected(*m_simulator);
    EXPECT_EQ(replyData(int(expected.size()), row.preamble), expected);
}

QByteArray headerOf(const CLoggerSimulator& simulator) { return simulator.Logger(1, 1)->HeaderBytes(); }

// Suitcase and directory replies over USB come without a preamble, the others with one. Where a
// row builds its own example suitcase, its arguments must match those in start(), or the two would
// differ.
INSTANTIATE_TEST_SUITE_P(
    Commands, LoggerReplies,
    ::testing::Values(
        ReplyCase {"Header", LinkMode::Chained, command('H', 0x0101, {}, 1), true, headerOf},
        ReplyCase {"Parameters", LinkMode::Chained, command('h', 0x0101, {}, 1), true,
                   [](const CLoggerSimulator& s) { return s.Logger(1, 1)->ParamsBytes(); }},
        ReplyCase {"Temperatures", LinkMode::Chained, command('T', 0x0102), true,
                   [](const CLoggerSimulator& s) { return s.Logger(1, 2)->TemperatureBytes(); }},
        ReplyCase {"Recording", LinkMode::Chained, command('U', 0x0101, {}, 1), true,
                   [](const CLoggerSimulator& s) { return s.Logger(1, 1)->RecordingBytes(1); }},
        ReplyCase {"ChainedSuitcase", LinkMode::Chained, command('P', 0, QByteArray(1, '\1')), true,
                   [](const CLoggerSimulator&) { return SimSuitcase::Example(1, 2, HeaderLayout::StoredLong).ChainedIdentity(true); }},
        ReplyCase {"Erase", LinkMode::Chained, command('X', 0x0101), true,
                   [](const CLoggerSimulator&) { return QByteArray(); }},
        ReplyCase {"UsbHeader", LinkMode::Usb, command('H', 0x0101, {}, 1), true, headerOf},
        ReplyCase {"UsbSuitcase", LinkMode::Usb, command('P', 0, QByteArray(1, '\1')), false,
                   [](const CLoggerSimulator&) { return SimSuitcase::Example(1, 2, HeaderLayout::StoredV3).UsbIdentity(1); }},
        ReplyCase {"UsbDirectory", LinkMode::Usb, command('M', 0), false,
                   [](const CLoggerSimulator&) { return SimSuitcase::Example(1, 2, HeaderLayout::StoredV3).Directory(false); }},
        ReplyCase {"UsbDirectoryWithNames", LinkMode::Usb, command('m', 0), false,
                   [](const CLoggerSimulator&) { return SimSuitcase::Example(1, 2, HeaderLayout::StoredV3).Directory(true); }}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(LoggerLinkTest, DownloadIsAnnouncedAndArrivesWhole)
{
    start(LinkMode::Usb);
    // The address is 0, and the logger is chosen by the data instead: position 2, set 1. That is
    // why the image is compared with logger(2).
    ASSERT_EQ(run(command('D', 0, QByteArray("\x02\x01", 2))), CommsNoError);
    const QByteArray image = logger(2).MemoryImage();
    // The size announced for the download must equal the image, as a caller could use it before
    // all data is there.
    EXPECT_EQ(m_protocol.GetAnnouncedValue(), std::uint32_t(image.size()));
    EXPECT_EQ(replyData(int(image.size()), false), image);
}

TEST_F(LoggerLinkTest, CommandsWithoutReplyReachTheLoggers)
{
    start(LinkMode::Chained);
    // Seconds, minutes, hours, day, month and year: 05 04 03 02 01 is 03:04:05 on 2 January, and
    // 0x7E is 126, counted from 1900, hence 2026.
    const QByteArray clock("\x05\x04\x03\x02\x01\x7E", 6);
    EXPECT_EQ(run(command('S', 0, clock)), CommsNoError);
    EXPECT_EQ(run(command('I', 0)), CommsNoError);
    EXPECT_EQ(run(command('R', 0)), CommsNoError);
    // The transaction ends when the command is out; the logger may still be
    // reading it.
    m_simulator->WaitForCommands(3, std::chrono::milliseconds(kHangBoundMs));
    EXPECT_EQ(logger(2).header.stamps.syncTime, CDataConvert::MakeLocalTime(2026, 1, 2, 3, 4, 5));
    const std::vector<SimCommand> received = m_simulator->Commands();
    // Stops before the list is indexed if a command is missing or was received twice.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].letter, 'I');
    EXPECT_EQ(received[2].letter, 'R');
}

// Returns a finished frame with header, escapes and check bytes, which the W command carries as
// its data. Only the stretch from start on is cut out, since the front of the buffer is room the
// header may not need.
QByteArray uploadFrame(const QByteArray& records)
{
    QByteArray buffer;
    int position = AllocFrameBuffer(buffer, 2000);
    int total = 0;
    int start = 0;
    int length = 0;
    EscapeInto(buffer, position, reinterpret_cast<const std::uint8_t*>(records.constData()), int(records.size()), total);
    FinishDataFrame(buffer, position, total, start, length, false);
    return buffer.mid(start, length);
}

TEST_F(LoggerLinkTest, UploadIsSentAfterThePromptAndAcknowledged)
{
    start(LinkMode::Chained);
    QByteArray records;
    // Each record is a tag byte and a field padded with zeros: 0x12 with 8 bytes for the
    // identifier (5 + 3), 0x0D with 128 bytes for the site text (11 + 117).
    records.append('\x12').append("NEWID").append(3, '\0');
    records.append('\x0D').append("Main Street").append(128 - 11, '\0');
    ASSERT_EQ(run(command('W', 0x0102, uploadFrame(records))), CommsNoError);
    EXPECT_EQ(logger(2).header.loggerId, "NEWID");
    EXPECT_EQ(logger(2).header.siteText, "Main Street");
    // The command was addressed to position 2, so its neighbour must keep its own identifier.
    EXPECT_NE(logger(1).header.loggerId, "NEWID");
}

// The simulator's faults: damaged, repeated, misplaced and split blocks are
// recovered; the others end the transaction with their code.
struct FaultCase
{
    const char* name;
    SimFault fault;
    int blockIndex;
    char letter;
    CommsErrorCode expected;
};

class SimulatedFaults : public LoggerLinkTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(SimulatedFaults, EndAsTheyShould)
{
    const FaultCase& row = GetParam();
    // Short blocks of 255 bytes cut the reply into more pieces than the default of 1024, so that a
    // fault at index 3 finds a block to hit.
    start(LinkMode::Chained, BlockType::Data, 255);
    m_simulator->InjectFault(row.fault, row.blockIndex);
    // The size is given because the text contains zeros, at which a plain literal would end: one
    // tag byte, five letters, three zeros.
    const QByteArray upload = uploadFrame(QByteArray("\x12NEWID\0\0\0", 9));
    const CommandArgs args = row.letter == 'W' ? command('W', 0x0101, upload) : command(row.letter, 0x0101);
    EXPECT_EQ(run(args), row.expected);
    // For a recovered fault the result code is not enough: the stored data must also be free of
    // the damaged, doubled or misplaced block. Failed transactions are judged by their code alone.
    if (row.expected == CommsNoError && row.letter == 'T') {
        EXPECT_EQ(replyData(SimLogger::kTemperatureCounts * 2, true), logger(1).TemperatureBytes());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimulatedFaults,
    ::testing::Values(FaultCase {"DamagedBlock", SimFault::BadCheckByte, 3, 'T', CommsNoError},
                      FaultCase {"RepeatedBlock", SimFault::RepeatedAddress, 3, 'T', CommsNoError},
                      FaultCase {"MisplacedBlock", SimFault::WrongAddress, 3, 'T', CommsNoError},
                      FaultCase {"SplitBlocks", SimFault::SplitBlock, -1, 'T', CommsNoError},
                      FaultCase {"NoFinalBlock", SimFault::MissingFinalBlock, 0, 'T', CommsTimeoutError},
                      FaultCase {"SilentLogger", SimFault::Silence, 0, 'H', CommsTimeoutError},
                      FaultCase {"WrongPrompt", SimFault::WrongPrompt, 0, 'W', CommsWrongCharacter},
                      FaultCase {"RefusedUpload", SimFault::Nak, 0, 'W', CommsBinaryAckError}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A logger sends its first block again when our acceptance reaches it late.
// Long blocks are not told apart from their repeats when read back, so the
// repeat must be dropped on arrival.
TEST_F(LoggerLinkTest, FirstLongBlockSentAgainIsKeptOnce)
{
    start(LinkMode::Chained, BlockType::Data16, 1024);
    // Index 0 is the first block, where the address rules are loosest: a second block at the same
    // address counts as new data unless its bytes equal the first one's.
    m_simulator->InjectFault(SimFault::RepeatedAddress, 0);
    ASSERT_EQ(run(command('h', 0x0101, {}, 1)), CommsNoError);
    EXPECT_EQ(replyData(int(logger(1).ParamsBytes().size()), true), logger(1).ParamsBytes());
}

TEST_F(LoggerLinkTest, CancelDuringATransferEndsItAsAborted)
{
    // Blocks of 64 bytes stretch the transfer, so that the abort 300 ms after the start meets it
    // half way. run() also checks that the cancelled transaction completes exactly once.
    start(LinkMode::Chained, BlockType::Data, 64);
    EXPECT_EQ(run(command('T', 0x0101), [this] { m_protocol.Abort(); }), CommsAborted);
}

}
