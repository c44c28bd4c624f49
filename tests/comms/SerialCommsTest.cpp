/*
 * Drives the link engine and the command layer above it without a port or real time. The fixture
 * hands the engine a clock, a timer and a device that the test controls. A test queues the
 * logger's bytes on the device, moves the clock by one timer period, calls Tick, and then compares
 * what was written, the current step and the result. The engine and the tests read the same clock,
 * so time limits are checked to the millisecond. Writes pile up on the device until a test clears
 * them, which is why several tests drop the command before they look at the answers.
 */
#include "comms/SerialComms.h"

#include "FrameBytes.h"
#include "ScriptedDevice.h"
#include "comms/CommandFrame.h"
#include "comms/FrameCodec.h"
#include "comms/LoggerProtocol.h"
#include "comms/RecordFile.h"
#include "fixtures/TempFolder.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using tw::test::TempFolder;

// An engine whose owner counts the completions and, when told, leaves the
// engine running afterwards, as a careless owner might.
template <class Engine>
class Observed : public Engine
{
public:
    using Engine::Engine;
    // Not reset by a new transaction. A test that runs the same engine to its end twice must set
    // it back to zero first.
    int completions = 0;
    bool stopOnCompletion = true;

protected:
    bool OnTransactionComplete() override
    {
        ++completions;
        return stopOnCompletion ? Engine::OnTransactionComplete() : true;
    }
};

// Runs through 26 successive characters from `first` and starts over, so data that is shifted or
// out of order shows up in a comparison. dataOf(5, 'k') is "klmno".
QByteArray dataOf(int size, char first = 'a')
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(first + i % 26));
    return data;
}

QByteArray block(std::uint32_t address, int size, char first = 'a')
{
    return BuildBlock(BlockType::Data, address, dataOf(size, first));
}

QByteArray finalBlock(std::uint32_t address)
{
    return BuildBlock(BlockType::Final, address, {});
}

// Flips the lowest bit of the last byte. The body is unescaped first and escaped again afterwards,
// because the changed byte may itself need an escape; the damage then lies in the content and not
// in the framing. The leading SYN is left out of both steps and put back as it is.
QByteArray withWrongCheckByte(const QByteArray& frame)
{
    QByteArray body = Unescape(frame.mid(1));
    body[body.size() - 1] = char(body[body.size() - 1] ^ 0x01);
    QByteArray damaged(1, char(FrameControl::SYN));
    AppendEscaped(damaged, body);
    return damaged;
}

// The five seconds set here are the silence limit behind each 5000 ms expected below. 'W' is the
// prompt that the upload tests send.
TransactionArgs transaction(int type, int leadingPauseMs = 0)
{
    TransactionArgs args;
    args.command = "CMD\r";
    args.acknowledgeMode = 1;
    args.acknowledgeFlag = 1;
    args.spec.type = std::uint8_t(type);
    args.spec.prompt = 'W';
    args.timeoutSeconds = 5;
    args.leadingPauseMs = leadingPauseMs;
    return args;
}

class LinkEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { attach(engine); }

    // The target takes ownership of the timer while the fixture keeps a plain pointer to it, so
    // `timer` follows the engine attached last and may be used only while that engine lives.
    void attach(CSerialComms& target)
    {
        target.SetClock(clock);
        auto host = std::make_unique<ManualTimer>();
        timer = host.get();
        target.SetTimerHost(std::move(host));
        target.AttachDevice(&device, 0, true);
    }

    // One timer event after the period the engine asked for.
    void tick(CSerialComms& target)
    {
        // A stopped timer has period 0. The engine's own tick period then stands in, so time still
        // passes for an engine that has finished.
        clock.now += timer->period > 0 ? timer->period : target.GetTickPeriod();
        target.Tick();
    }

    // Ticks until the transaction ends; returns the clock time it took.
    template <class Engine>
    qint64 runToEnd(Observed<Engine>& target, qint64 boundMs = 4000000)
    {
        // Returns 0 at once if a completion has already been counted. The default bound of
        // 4,000,000 ms lies above the fixture engine's overall limit of 3600 seconds, so an engine
        // that never ends fails its test instead of hanging it.
        const qint64 start = clock.now;
        while (target.completions == 0 && clock.now - start < boundMs)
            tick(target);
        return clock.now - start;
    }

    QByteArray recordData(int size)
    {
        std::vector<std::uint8_t> bytes(std::size_t(size), 0);
        EXPECT_EQ(engine.ReadBlockData(bytes, true, {}, false), 0);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), size);
    }

    // Closes the record file first and then divides its size by the length of one short record, so
    // it belongs at the end of a test.
    qint64 recordCount() { return QFileInfo(engine.CloseRecordFile()).size() / BlockRecord::kShortSize; }

    TempFolder folder {true};
    // The clock stands before the device, which holds a reference to it, and both stand before the
    // engine, so the engine is destroyed first.
    SteppedClock clock;
    ScriptedDevice device {clock};
    Observed<CSerialComms> engine {3600};
    ManualTimer* timer = nullptr;
};

TEST_F(LinkEngineTest, CommandWithoutReplyGoesOutAfterItsLeadingPauseAndEndsAtOnce)
{
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::NoReply, 50)));
    EXPECT_EQ(timer->period, 50);
    EXPECT_TRUE(device.writes.empty());

    tick(engine);
    EXPECT_EQ(device.Written(), "CMD\r");
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_EQ(timer->period, 0) << "the timer stops with the engine";
}

TEST_F(LinkEngineTest, UnknownTransactionTypeIsRefused)
{
    EXPECT_FALSE(engine.StartTransaction(transaction(7)));
    EXPECT_TRUE(engine.IsIdle());
    EXPECT_TRUE(device.writes.empty());
}

TEST_F(LinkEngineTest, BlocksAreAcknowledgedWithTheNextAddressAndKept)
{
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Blocks)));
    // Without a leading pause the command goes out inside StartTransaction, before the first tick.
    EXPECT_EQ(device.Written(), "CMD\r");
    device.writes.clear();

    // Each answer names the block's address plus its data length: 0 + 10 = 10, then 10 + 5 = 15.
    // The final block carries no data, so its answer is 15 again.
    const std::pair<QByteArray, QByteArray> exchanges[] = {
        {block(0, 10), BuildAcknowledgeFrame(AckCode::Accept, 10)},
        {block(10, 5, 'k'), BuildAcknowledgeFrame(AckCode::Accept, 15)},
        {finalBlock(15), BuildAcknowledgeFrame(AckCode::Accept, 15)},
    };
    for (const auto& [input, answer] : exchanges) {
        device.Send(input);
        tick(engine);
        EXPECT_EQ(device.Written(), answer);
        device.writes.clear();
    }
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
    EXPECT_EQ(recordData(15), dataOf(10) + dataOf(5, 'k'));
}

TEST_F(LinkEngineTest, BlockSplitInsideAnEscapeOverTwoReadsIsOneBlock)
{
    // 0x16 in the data goes out as DLE 0x36; the split falls between them.
    const QByteArray frame = BuildBlock(BlockType::Data, 0, bytesOf({0x41, 0x16, 0x42}));
    // The first part ends with the DLE itself, so the parser has to remember across two ticks that
    // an escape is open.
    const int split = int(frame.indexOf(char(FrameControl::DLE), 1)) + 1;
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Blocks)));
    device.Send(frame.left(split));
    tick(engine);
    device.Send(frame.mid(split));
    tick(engine);
    // Addresses count data bytes before escaping: three here, although the escape put an
    // additional byte on the line.
    device.Send(finalBlock(3));
    tick(engine);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
    EXPECT_EQ(recordData(3), bytesOf({0x41, 0x16, 0x42}));
}

TEST_F(LinkEngineTest, UploadWaitsForThePromptPausesAndSendsOneChunkPerTick)
{
    TransactionArgs args = transaction(TransactionType::Upload);
    args.spec.data = dataOf(45);
    ASSERT_TRUE(engine.StartTransaction(args));
    device.writes.clear();

    device.Send("W");
    tick(engine);
    const qint64 prompted = clock.now;
    EXPECT_EQ(engine.GetCurrentStep(), CSerialComms::StepPause);
    EXPECT_EQ(timer->period, CSerialComms::kPauseTickMilliseconds);
    // The pause runs on its own tick period, and the first chunk leaves in the very tick that ends
    // it. The time from the prompt to that write is therefore exactly the prompt pause.
    while (device.writes.empty())
        tick(engine);
    EXPECT_EQ(clock.now - prompted, CSerialComms::kPromptPauseMilliseconds);
    EXPECT_EQ(timer->period, CSerialComms::kDefaultTickMilliseconds);

    // One chunk went out at the end of the pause and two more follow here: 45 bytes as 20, 20 and
    // 5.
    tick(engine);
    tick(engine);
    ASSERT_EQ(device.writes.size(), 3u);
    EXPECT_EQ(device.writes[0].bytes, dataOf(45).left(20));
    EXPECT_EQ(device.writes[1].bytes, dataOf(45).mid(20, 20));
    EXPECT_EQ(device.writes[2].bytes, dataOf(45).mid(40));

    // The step changes only on the tick after the last chunk, once nothing is left to send.
    tick(engine);
    EXPECT_EQ(engine.GetCurrentStep(), CSerialComms::StepWaitAcknowledge);
    device.Send(QByteArray(1, CSerialComms::kAcknowledge));
    tick(engine);
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
}

TEST_F(LinkEngineTest, PromptAfterOtherInputClearsTheWrongCharacter)
{
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Upload)));
    device.Send("X");
    tick(engine);
    // The wrong character is only a provisional result: the engine keeps waiting, and the prompt
    // clears it. If no prompt came, this code would be the final one.
    EXPECT_EQ(engine.GetResult(), CommsWrongCharacter);
    device.Send("W");
    tick(engine);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
    EXPECT_EQ(engine.GetCurrentStep(), CSerialComms::StepPause);
}

TEST_F(LinkEngineTest, DownloadAnnouncementIsAnsweredAndExtendsTheSilenceAllowed)
{
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Download)));
    device.writes.clear();
    // Four bytes hold the count, lowest byte first (300 is 2C 01 00 00), and the fifth holds the
    // seconds.
    QByteArray announcement(5, '\0');
    qToLittleEndian<std::uint32_t>(300, announcement.data());
    announcement[4] = 7;  // seconds the logger needs
    device.Send(BuildBlock(BlockType::Data, 0, announcement));
    tick(engine);
    EXPECT_EQ(device.Written(), BuildGoAheadFrame('D'));
    EXPECT_EQ(engine.GetAnnouncedValue(), 300u);
    EXPECT_EQ(engine.GetCurrentStep(), CSerialComms::StepReceiveBlocks);

    // Five seconds plus the logger's seven may pass before the first block...
    const qint64 announced = clock.now;
    // On 100 ms ticks this stops one tick short of the twelve seconds. The block sent next is read
    // by the tick at 12,000 ms and still counts.
    while (clock.now - announced < 11900)
        tick(engine);
    EXPECT_EQ(engine.completions, 0);
    device.Send(block(0, 20));
    tick(engine);
    // ...after it, the usual five again.
    EXPECT_EQ(runToEnd(engine), 5000);
    EXPECT_EQ(engine.GetResult(), CommsTimeoutError);
}

// A logger that has not heard the go-ahead yet announces again; the repeat
// reaches us after the go-ahead went out, once the step takes data blocks.
TEST_F(LinkEngineTest, AnnouncementSentAgainIsAnsweredAndNotKeptAsData)
{
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Download)));
    QByteArray announcement(5, '\0');
    qToLittleEndian<std::uint32_t>(20, announcement.data());
    device.Send(BuildBlock(BlockType::Data, 0, announcement));
    tick(engine);
    ASSERT_EQ(engine.GetCurrentStep(), CSerialComms::StepReceiveBlocks);
    device.writes.clear();

    // This is a data block at address 0, just like the first real one. Had it been kept, its five
    // bytes would stand before the expected data in the record file.
    device.Send(BuildBlock(BlockType::Data, 0, announcement));
    tick(engine);
    EXPECT_EQ(device.Written(), BuildGoAheadFrame('D'));
    device.Send(block(0, 20));
    tick(engine);
    device.Send(finalBlock(20));
    tick(engine);
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
    EXPECT_EQ(recordData(20), dataOf(20));
}

TEST_F(LinkEngineTest, FinishedTransactionKeepsItsResultAndReportsOnce)
{
    engine.stopOnCompletion = false;
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Blocks)));
    device.Send(finalBlock(0));
    tick(engine);
    ASSERT_EQ(engine.completions, 1);
    // 200 ticks of 100 ms make 20 seconds, four times the silence limit, so a timeout or a second
    // report from the finished transaction would show.
    for (int i = 0; i < 200; ++i) {
        device.Send("noise");
        tick(engine);
    }
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
}

// Silence and the overall limit are clock times: the same at every period.
TEST_F(LinkEngineTest, SilenceTimeOutIsFiveSecondsAtEveryTickPeriod)
{
    for (int period : {100, 10}) {
        // Without this the second round would see the first round's completion, and runToEnd would
        // return 0 without a tick.
        engine.completions = 0;
        engine.SetTickPeriod(period);
        ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Blocks)));
        EXPECT_EQ(timer->period, period);
        EXPECT_EQ(runToEnd(engine), 5000) << period;
        EXPECT_EQ(engine.GetResult(), CommsTimeoutError);
    }
}

TEST_F(LinkEngineTest, OverallLimitIsTimedOnTheClock)
{
    Observed<CSerialComms> limited(20);
    // `timer` now belongs to the local engine. The fixture's own engine shares the device but is
    // never started, so it takes none of the input.
    attach(limited);
    limited.SetTickPeriod(10);
    ASSERT_TRUE(limited.StartTransaction(transaction(TransactionType::Upload)));
    // Input without the prompt keeps the step from falling silent.
    const qint64 start = clock.now;
    while (limited.completions == 0) {
        device.Send("X");
        tick(limited);
    }
    EXPECT_EQ(clock.now - start, 20000);
    // The limit ends the transaction without replacing the earlier code, so the result is the
    // wrong character and not a timeout.
    EXPECT_EQ(limited.GetResult(), CommsWrongCharacter);
}

TEST_F(LinkEngineTest, InputThatNeverFormsABlockEndsAfterFourTimeOuts)
{
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Blocks)));
    const qint64 start = clock.now;
    while (engine.completions == 0) {
        device.Send("line noise");
        tick(engine);
    }
    // Noise arrives on every tick, so the line is never silent. The end must come after four times
    // five seconds and at most 200 ms later, which is two ticks of 100 ms.
    EXPECT_GT(clock.now - start, 20000);
    EXPECT_LE(clock.now - start, 20200);
    EXPECT_EQ(engine.GetResult(), CommsTimeoutError);
}

TEST_F(LinkEngineTest, AbortedUploadIsNotAcknowledgedIntoSuccess)
{
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::Upload)));
    device.Send("W");
    // The upload has no data, so the step passes from the pause to the acknowledgement without a
    // chunk being written.
    while (engine.GetCurrentStep() != CSerialComms::StepWaitAcknowledge)
        tick(engine);
    const qint64 waitingSince = clock.now;
    EXPECT_TRUE(engine.Abort());
    // Neither the acknowledgement nor any character in the stream ends it.
    device.Send(QByteArray("t") + CSerialComms::kAcknowledge);
    tick(engine);
    EXPECT_EQ(engine.completions, 0);
    runToEnd(engine);
    // The count starts when the step was entered. The characters read after the abort did not
    // extend it, or the total would be more than 5000.
    EXPECT_EQ(clock.now - waitingSince, 5000);
    EXPECT_EQ(engine.GetResult(), CommsAborted);

    // The next transaction starts without the abort.
    ASSERT_TRUE(engine.StartTransaction(transaction(TransactionType::NoReply)));
    tick(engine);
    EXPECT_EQ(engine.GetResult(), CommsNoError);
}

// Every error a transaction can end with, from the logger's behaviour.
struct ErrorCase
{
    const char* name;
    int type;
    std::vector<QByteArray> inputs;  // one per tick
    CommsErrorCode expected;
    // Minus one leaves the count unchecked.
    int records = -1;                // blocks kept in the record file
    // Index into `inputs`; the abort comes just before that input is sent. It needs an entry at
    // that index to happen at all, and minus one means no abort.
    int abortAtTick = -1;
    bool deviceTakesWrites = true;
};

class LinkEngineErrors : public LinkEngineTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(LinkEngineErrors, EndWithTheirCode)
{
    const ErrorCase& row = GetParam();
    device.accepting = row.deviceTakesWrites;
    ASSERT_TRUE(engine.StartTransaction(transaction(row.type)));
    for (std::size_t i = 0; i < row.inputs.size() && engine.completions == 0; ++i) {
        if (int(i) == row.abortAtTick)
            engine.Abort();
        device.Send(row.inputs[i]);
        tick(engine);
    }
    // Once the inputs are used up, silence or the engine's retries must end the transaction. If it
    // has ended already, this returns at once.
    runToEnd(engine);
    EXPECT_EQ(engine.completions, 1);
    EXPECT_EQ(engine.GetResult(), row.expected);
    if (row.records >= 0) {
        EXPECT_EQ(recordCount(), row.records);
    }
}

// Sending this queues nothing, so its tick passes on a silent line.
const QByteArray kNone;

// Several rows stop without a final block. The transaction then ends by silence, yet the result
// must be the earlier, more telling code and not a timeout. Record counts include the final block:
// in the row that keeps an earlier rejection, two good data blocks and the final one make 3, and
// the damaged block is left out. In the negative acknowledgement row the empty inputs let the
// prompt pause run out, so that the answer arrives while the engine waits for it.
INSTANTIATE_TEST_SUITE_P(
    Codes, LinkEngineErrors,
    ::testing::Values(
        ErrorCase {"RepeatedBlockIsDroppedAndAcceptedAgain", TransactionType::Blocks,
                   {block(0, 10), block(10, 10), block(10, 10)}, CommsBlockRetryError, 2},
        ErrorCase {"DamagedBlockIsRejected", TransactionType::Blocks, {withWrongCheckByte(block(0, 10))},
                   CommsCrcError, 0},
        ErrorCase {"SilentLogger", TransactionType::Blocks, {}, CommsTimeoutError, 0},
        ErrorCase {"BlockOutOfLineIsRejected", TransactionType::Blocks,
                   {block(0, 10), block(10, 10), block(500, 10)}, CommsBlockAddressError, 2},
        ErrorCase {"FinalBlockKeepsAnEarlierRejection", TransactionType::Blocks,
                   {block(0, 10), block(10, 10), withWrongCheckByte(block(20, 10)), finalBlock(20)}, CommsCrcError,
                   3},
        ErrorCase {"AbortDuringBlocksEndsOnTheLoggersRepeats", TransactionType::Blocks,
                   {block(0, 10), block(10, 10), block(10, 10), block(10, 10), block(10, 10)}, CommsAborted, -1, 1},
        ErrorCase {"AbortEndsEvenWhenTheLoggerMovesOn", TransactionType::Blocks,
                   {block(0, 10), block(10, 10), block(20, 10), block(30, 10), finalBlock(40)}, CommsAborted, 3, 1},
        ErrorCase {"AbortWithoutReplyRunsToTheEnd", TransactionType::NoReply, {kNone}, CommsAborted, -1, 0},
        ErrorCase {"OtherInputInsteadOfThePrompt", TransactionType::Upload, {"X"}, CommsWrongCharacter},
        ErrorCase {"NegativeAcknowledgementOfTheUpload", TransactionType::Upload,
                   {"W", kNone, kNone, kNone, kNone, kNone, kNone, QByteArray(1, CSerialComms::kNegativeAcknowledge)},
                   CommsBinaryAckError},
        ErrorCase {"PortThatTakesNothing", TransactionType::NoReply, {}, CommsTxRetryError, -1, -1, false}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(CommsErrorText, EveryCodeHasItsTextAndOthersNone)
{
    const std::pair<int, const char*> texts[] = {
        {0, "No Error"},        {1, "Rx Block Retry Error"},   {2, "Rx CRC Error"},
        {3, "Timeout Error"},   {4, "Rx Block Address Error"}, {5, "Comms Aborted"},
        {6, "Framing Error"},   {7, "Overrun Error"},          {8, "Parity Error"},
        {9, "Read Wrong Character"}, {13, "Binary Ack Error"}, {15, "Tx Retry Error"},
        {16, "Record File Error"},
    };
    for (const auto& [code, text] : texts) {
        QString found;
        EXPECT_TRUE(GetCommsErrorText(std::int16_t(code), found)) << code;
        EXPECT_EQ(found, text);
    }
    // The gaps in the numbering have no text, and a failed lookup must leave the output alone. 256
    // has a zero low byte, so a comparison of one byte only would wrongly find "No Error".
    for (int code : {-1, 10, 11, 12, 14, 17, 256}) {
        QString found = "unchanged";
        EXPECT_FALSE(GetCommsErrorText(std::int16_t(code), found)) << code;
        EXPECT_EQ(found, "unchanged");
    }
}

// The command layer's pacing, seen by the logger.
class LoggerCommandTest : public LinkEngineTest
{
protected:
    // Replaces the base set-up, so `engine` has no device here. recordData and recordCount read
    // from `engine` and say nothing about `protocol`.
    void SetUp() override { attach(protocol); }

    Observed<CLoggerProtocol> protocol;
};

TEST_F(LoggerCommandTest, SerialCommandWakesTheLoggerWithSlowCharactersInOneTick)
{
    CommandArgs args;
    args.letter = 'T';
    args.address = 0x0201;
    ASSERT_TRUE(protocol.SendCommand(args));
    EXPECT_EQ(timer->period, 50);
    const qint64 start = clock.now;
    // The pauses between characters go through the clock's Wait, which moves the test's clock, so
    // the whole command fits in one tick. Six writes at 50 ms and fifteen at 10 ms end 450 ms
    // after the tick began.
    tick(protocol);
    EXPECT_EQ(device.Written(), QByteArray("....TVKBSC")
                                    + bytesOf({0x16, 0x02, 0x01, 0x02, 0x00, 0x02, 0x02, 0x54, 0x27, 0x7C, 0x04, 0x0D}));
    // Periods, 'T' and 'V' each after 50 ms; the rest after 10 ms; the
    // closing EOT CR as one write.
    ASSERT_EQ(device.writes.size(), 21u);
    EXPECT_EQ(device.writes[0].time - start, 50 + 50);
    for (std::size_t i = 1; i < device.writes.size(); ++i)
        EXPECT_EQ(device.writes[i].time - device.writes[i - 1].time, i <= 5 ? 50 : 10) << i;
    EXPECT_EQ(device.writes.back().bytes, "\x04\x0D");
    EXPECT_EQ(protocol.GetCurrentStep(), CSerialComms::StepReceiveBlocks);
    EXPECT_EQ(timer->period, 100);
}

TEST_F(LoggerCommandTest, UsbCommandRunsOnTenMillisecondTicksAndStillWaitsFiveSeconds)
{
    CommandArgs args;
    args.letter = 'M';
    ASSERT_TRUE(protocol.SendUsbCommand(args));
    EXPECT_EQ(timer->period, CLoggerProtocol::kUsbTickMilliseconds);
    // There is no leading pause on this path: the first character leaves inside SendUsbCommand and
    // the rest follows on the next tick.
    EXPECT_EQ(device.Written(), "T") << "one slow character per tick";
    tick(protocol);
    EXPECT_EQ(device.Written(), QByteArray(kCommandTag) + BuildFrame(FrameKind::Command, 0, 1, "\x02M") + "\x04\x0D");
    EXPECT_EQ(runToEnd(protocol), 5000);
    EXPECT_EQ(protocol.GetResult(), CommsTimeoutError);

    // Later serial commands keep the short tick.
    args.letter = 'I';
    ASSERT_TRUE(protocol.SendCommand(args));
    EXPECT_EQ(protocol.GetTickPeriod(), CLoggerProtocol::kUsbTickMilliseconds);
}

TEST_F(LoggerCommandTest, CommandsThatCannotBeBuiltStartNothing)
{
    CommandArgs unknown;
    unknown.letter = 'Q';
    CommandArgs tooLong;
    tooLong.letter = 'S';
    tooLong.data = QByteArray(254, '\1');
    for (const CommandArgs& args : {unknown, tooLong}) {
        EXPECT_FALSE(protocol.SendCommand(args)) << args.letter;
        EXPECT_FALSE(protocol.SendUsbCommand(args)) << args.letter;
    }
    EXPECT_TRUE(protocol.IsIdle());
    EXPECT_TRUE(device.writes.empty());
    // A refused USB command must not leave the short tick behind, since the period would stay for
    // later serial commands.
    EXPECT_EQ(protocol.GetTickPeriod(), CSerialComms::kDefaultTickMilliseconds);
}

}
