/*
 * Exercises the logger simulator from the host's end of the line: commands go out as frames,
 * replies come back as blocks that are stored in a record file and rebuilt from it. The fixture
 * starts the simulator with a link mode and a set of suitcases; start() has to run before send()
 * or exchange(), which use the objects it creates. Expected bytes come mostly from the simulator's
 * own logger model, while a few literal values pin the wire layout. The simulator answers on its
 * own thread, so a test waits for a reply, or for the command count, before it looks at changed
 * state.
 */
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include "ScriptedProgram.h"
#include "comms/CommandFrame.h"
#include "comms/FrameCodec.h"
#include "comms/RecordFile.h"
#include "fixtures/TempFolder.h"
#include "platform/serial/SerialPort.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <unistd.h>

using tw::test::TempFolder;

namespace {

// The simulator on the master side of a fresh pseudo-terminal, the scripted
// program on a handle of the slave side, as the suite opens its port.
class SimulatorLine : public ::testing::Test
{
protected:
    // Must stay void, because the ASSERT macros inside return from the function without a value.
    // The suitcases are in place and both ends of the terminal are open before Start, so the first
    // command already finds a complete setup.
    void start(SimOptions options, std::vector<SimSuitcase> suitcases)
    {
        // Replaces whatever timeout the caller's options carried, so every test runs with the same
        // one.
        options.ackTimeoutMs = 300;
        m_simulator = std::make_unique<CLoggerSimulator>(options);
        for (SimSuitcase& suitcase : suitcases)
            m_simulator->AddSuitcase(std::move(suitcase));
        QString error;
        ASSERT_TRUE(m_terminal.Open(&error)) << error.toStdString();
        // The fixture owns this descriptor and closes it in TearDown; ScriptedProgram is given the
        // same number to work with.
        m_programFd = m_terminal.OpenSlave();
        ASSERT_GE(m_programFd, 0);
        m_program = std::make_unique<ScriptedProgram>(m_programFd);
        m_simulator->Start(m_terminal.MasterFd());
    }

    void TearDown() override
    {
        // The simulator is stopped first, while the terminal whose master descriptor it uses still
        // exists. Both checks cover a test that ended before start() got that far.
        if (m_simulator)
            m_simulator->Stop();
        if (m_programFd >= 0)
            ::close(m_programFd);
    }

    void send(char letter, std::uint32_t address, QByteArray data = {}, std::uint8_t parameter = 0,
              CommandRoute route = CommandRoute::Serial)
    {
        CommandArgs args;
        args.letter = letter;
        args.address = address;
        args.data = data;
        args.parameter = parameter;
        args.wake = 1;
        // The frame is checked before it is dereferenced, so a command that cannot be built for
        // the route fails the test here and nothing is sent.
        const auto frame = BuildCommandFrame(args, route);
        ASSERT_TRUE(frame);
        m_program->Send(frame->bytes);
    }

    // Sends the command and reads its reply data from the record file.
    QByteArray exchange(char letter, std::uint32_t address, int size, bool skipPreamble, QByteArray data = {},
                        std::uint8_t parameter = 0, CommandRoute route = CommandRoute::Serial)
    {
        // `size` has to be exact. The read below is strict and refuses both a shorter and a longer
        // reply, and with skipPreamble the size counts only the bytes after the 12-byte preamble.
        // The checks are EXPECTs because a function that returns a value cannot use ASSERT.
        send(letter, address, data, parameter, route);
        const ScriptedProgram::Reply reply = m_program->ReceiveBlocks(recordPath());
        EXPECT_TRUE(reply.complete) << letter;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        EXPECT_EQ(ReadBlockData(bytes, true, recordPath(), skipPreamble), 0) << letter;
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), size);
    }

    // The simulator takes commands on its own thread; true once it has `count`.
    bool waitForCommands(std::size_t count) const
    {
        return m_simulator->WaitForCommands(count, std::chrono::minutes(1));
    }

    // All replies of a test share this path, so each one is read back before the next command is
    // sent.
    QString recordPath() const { return m_folder.filePath("coma0000.tmp"); }

    // Members are destroyed in reverse order, so the simulator goes before the terminal it runs
    // on, and the folder with the record file goes last.
    TempFolder m_folder;
    CPseudoTerminal m_terminal;
    std::unique_ptr<CLoggerSimulator> m_simulator;
    int m_programFd = -1;
    std::unique_ptr<ScriptedProgram> m_program;
};

// By default replies travel in short blocks of 64 bytes, so a header takes many of them. The fault
// rows depend on that, as they strike blocks as late as the fourth.
SimOptions options(LinkMode mode, std::uint8_t blockType = BlockType::Data, int blockSize = 64)
{
    SimOptions result;
    result.mode = mode;
    result.blockType = blockType;
    result.blockSize = blockSize;
    return result;
}

// Unpacks the first 12-bit sample: byte 0 holds its low eight bits and the upper half of byte 1
// its top four. The bytes 34 12 give 1 * 256 + 0x34 = 308. The casts matter where char is signed,
// since a byte of 0xF0 would otherwise shift to -1 instead of 15.
std::uint16_t firstSample(const QByteArray& packed)
{
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(packed[1]) >> 4) * 256 + static_cast<std::uint8_t>(packed[0]));
}

}

TEST_F(SimulatorLine, ChainedSuitcasesAnswerEveryRead)
{
    start(options(LinkMode::Chained), {SimSuitcase::Example(1, 4, HeaderLayout::StoredLong),
                                       SimSuitcase::Example(2, 3, HeaderLayout::StoredLong)});
    // The data byte picks the suitcase by its place in the chain, counted from 1. In the answer
    // the first byte is the suitcase address and the third has one bit for each logger: 0x0f for
    // four, 0x07 for three.
    const QByteArray first = exchange('P', 0, 8, true, QByteArray(1, 1));
    EXPECT_EQ(first.toHex(' '), QByteArray("01 00 0f 00 00 01 01 03"));
    const QByteArray second = exchange('P', 0, 8, true, QByteArray(1, 2));
    EXPECT_EQ(second.left(3).toHex(' '), QByteArray("02 01 07"));

    // A copy, taken before the reads, so all rows are compared with one state of the logger.
    const SimLogger logger = *m_simulator->Logger(2, 3);
    struct Row { char letter; std::uint8_t parameter; QByteArray expected; };
    const Row rows[] = {
        {'H', 0, logger.HeaderBytes()},
        {'h', 0, logger.ParamsBytes()},
        {'T', 0, logger.TemperatureBytes()},
        {'U', 1, logger.RecordingBytes(1)},
    };
    for (const Row& row : rows) {
        // In a chained address the high byte is the suitcase and the low byte the logger, so
        // 0x0203 is the logger fetched above with Logger(2, 3). The parameter of 'U' counts
        // recordings from 0. The model's byte functions leave out the preamble, which is why it is
        // skipped here.
        const QByteArray payload = exchange(row.letter, 0x0203, static_cast<int>(row.expected.size()), true, {}, row.parameter);
        EXPECT_EQ(payload, row.expected) << row.letter;
    }
    EXPECT_EQ(logger.HeaderBytes().size(), 768);
    EXPECT_EQ(logger.HeaderBytes().mid(4, 5), logger.header.loggerId);
    // 1001 samples arrive as 12 + floor(1.5 * 1001) bytes.
    EXPECT_EQ(logger.RecordingBytes(1).size(), 1501);
    EXPECT_EQ(firstSample(logger.RecordingBytes(1)), logger.recordings[1][0]);
}

TEST_F(SimulatorLine, BusLoggersUseTheDeviceLayout)
{
    // On a bus the address is the bare logger number, so address 2 is matched with Logger(0, 2).
    // The device layout splits its data into a 710-byte header and 896 bytes of parameters, where
    // the long stored header above takes 768 bytes.
    start(options(LinkMode::Bus, BlockType::Data24, 8192), {SimSuitcase::Example(0, 3, HeaderLayout::Device)});
    const SimLogger logger = *m_simulator->Logger(0, 2);
    const QByteArray header = exchange('H', 2, 710, true);
    const QByteArray params = exchange('h', 2, 896, true);
    EXPECT_EQ(header, logger.HeaderBytes());
    EXPECT_EQ(params, logger.ParamsBytes());
    // What the program makes of them.
    CLoggerHeader decoded;
    // Both replies are unpacked into the same object, which is compared with the model only after
    // the second one.
    ASSERT_TRUE(decoded.UnpackDeviceHeader(header));
    ASSERT_TRUE(decoded.UnpackDeviceParams(params));
    EXPECT_EQ(decoded.loggerId, logger.header.loggerId);
    EXPECT_EQ(decoded.headerTime, logger.header.headerTime);
    EXPECT_EQ(decoded.recordingsHeld, 2);
    EXPECT_EQ(decoded.directory[1].countValue, logger.header.directory[1].countValue);
    EXPECT_EQ(decoded.schedule[1].startTime, logger.header.schedule[1].startTime);
    // An address where no logger answers stays silent.
    send('H', 9);
    EXPECT_FALSE(m_program->ReceiveBlocks(recordPath(), 600).complete);
}

TEST_F(SimulatorLine, UsbSuitcaseIdentityDirectoryAndMemoryDownload)
{
    SimSuitcase suitcase = SimSuitcase::Example(3, 2, HeaderLayout::StoredV3, {0, 1, 1, 3}, 2);
    // Suitcase 4 is set up as well but does not answer until ConnectSuitcase switches to it at the
    // end of the test.
    start(options(LinkMode::Usb, BlockType::Data16, 4000), {suitcase, SimSuitcase::Example(4, 1, HeaderLayout::StoredV3)});

    // The preamble is kept here, so the offsets below count from the very first byte of the reply.
    const QByteArray identity = exchange('P', 0, 160, false, QByteArray(1, 1));
    EXPECT_EQ(identity.left(3).toHex(' '), QByteArray("03 01 03"));
    EXPECT_EQ(identity[12], 2);  // two suitcases connected
    EXPECT_EQ(identity[13], 1);
    EXPECT_EQ(identity.mid(16, 5), "10049");
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(identity.constData() + 16 + 10), 2u);

    // The reply has room for 32 sets of 74 bytes, 32 * 74 = 2368. A set opens with ten bytes of
    // its own and its logger entries follow, so the first id is at 10 and the second set starts at
    // 74.
    const QByteArray directory = exchange('m', 0, 2368, false, {}, 0, CommandRoute::Usb);
    EXPECT_EQ(directory[0], 1);
    EXPECT_EQ(directory[74], 1);  // a second set
    EXPECT_EQ(directory.mid(10, 5), "10049");
    EXPECT_EQ(directory.mid(10 + 16, 8), QByteArray(8, '\xFF'));

    // The short form keeps just the ten opening bytes of each set and packs them together: 255 *
    // 10 = 2550. With two sets in use, 2550 - 20 = 2530 zero bytes remain.
    const QByteArray shortDirectory = exchange('M', 0, 2550, false, {}, 0, CommandRoute::Usb);
    EXPECT_EQ(shortDirectory.mid(0, 10), directory.mid(0, 10));
    EXPECT_EQ(shortDirectory.mid(10, 10), directory.mid(74, 10));
    EXPECT_EQ(shortDirectory.mid(20), QByteArray(2530, '\0'));

    // The two data bytes are the logger position and the set, both counted from 1. The explicit
    // length belongs to a binary literal and does not depend on a terminator.
    send('D', 0, QByteArray("\x02\x01", 2), 0, CommandRoute::Usb);
    std::uint32_t announced = 0;
    const ScriptedProgram::Reply reply = m_program->ReceiveDownload(recordPath(), announced);
    EXPECT_TRUE(reply.complete);
    const QByteArray image = m_simulator->Logger(3, 2)->MemoryImage();
    // ReceiveDownload fills in `announced`. It is compared with the model first, because the
    // buffer below is sized from it.
    ASSERT_EQ(announced, static_cast<std::uint32_t>(image.size()));
    std::vector<std::uint8_t> bytes(announced);
    // Loose mode, unlike exchange(): the read needs enough data but does not ask for a final
    // block.
    ASSERT_EQ(ReadBlockData(bytes, false, recordPath(), false), 0);
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(bytes.data()), image.size()) == image);
    CLoggerHeader imageHeader;
    // In the memory image the parameters lie at 0x4000 and the stored header at 0x5000, each
    // unpacked from its own slice.
    ASSERT_TRUE(imageHeader.UnpackStoredHeaderV3(image.mid(0x5000, 768)));
    EXPECT_EQ(imageHeader.loggerId, "10050");
    EXPECT_EQ(imageHeader.temperatureWriteAddress, m_simulator->Logger(3, 2)->header.temperatureWriteAddress);
    ASSERT_TRUE(imageHeader.UnpackShortParams(image.mid(0x4000, 1024)));
    EXPECT_EQ(imageHeader.directory[1].recordingSamples, 1001u);
    // Directory entries are 32 bytes long and hold the recording's start address at byte 28. For
    // the second recording that is 0x4000 + 32 + 28 = 0x403C, and the packed samples are then
    // looked up at the address found there.
    const std::uint32_t secondStart = qFromLittleEndian<std::uint32_t>(image.constData() + 0x4000 + 32 + 28);
    EXPECT_EQ(image.mid(static_cast<int>(secondStart), 1501), m_simulator->Logger(3, 2)->RecordingBytes(1));
    // This field, 0x2CC bytes into the stored header, equals the length of the whole image.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(image.constData() + 0x52CC), announced);

    // The second set: the same logger's memory as that set left it, its
    // recordings a day later and of other samples.
    send('D', 0, QByteArray("\x02\x02", 2), 0, CommandRoute::Usb);
    ASSERT_TRUE(m_program->ReceiveDownload(recordPath(), announced).complete);
    // LoggerInSet takes suitcase, logger and set, so 3, 2, 2 matches the request bytes 02 02 sent
    // to suitcase 3.
    const SimLogger later = *m_simulator->LoggerInSet(3, 2, 2);
    const QByteArray laterImage = later.MemoryImage();
    ASSERT_EQ(announced, static_cast<std::uint32_t>(laterImage.size()));
    ASSERT_EQ(ReadBlockData(bytes, false, recordPath(), false), 0);
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(bytes.data()), laterImage.size()) == laterImage);
    EXPECT_EQ(later.header.directory[0].softwareClockStart,
              m_simulator->Logger(3, 2)->header.directory[0].softwareClockStart.addDays(1));
    EXPECT_NE(later.RecordingBytes(1), m_simulator->Logger(3, 2)->RecordingBytes(1));
    EXPECT_EQ(directory.mid(74 + 7, 1), QByteArray(1, char(6)));  // the second set started on the 6th

    // The cable moved to the other suitcase.
    m_simulator->ConnectSuitcase(4);
    EXPECT_EQ(exchange('P', 0, 160, false, QByteArray(1, 1))[0], 4);
}

TEST_F(SimulatorLine, ClockAndUploadsChangeTheLoggers)
{
    start(options(LinkMode::Chained), {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    // Six bytes from second up to year, the year counted from 1900: 05 04 03 02 01 7E is 03:04:05
    // on 2 January, and 0x7E = 126 makes it 2026.
    const QByteArray clock("\x05\x04\x03\x02\x01\x7E", 6);
    // Address 0 reaches every logger in the chain, so one command sets both clocks.
    send('S', 0, clock);
    EXPECT_TRUE(m_program->Read(200).isEmpty());
    // The clock command gets no answer, so the command count is the only sign that it has arrived.
    // Reading the loggers without this wait would race with the simulator's thread.
    ASSERT_TRUE(waitForCommands(1));
    for (int position : {1, 2})
        EXPECT_EQ(m_simulator->Logger(1, position)->header.stamps.syncTime, CDataConvert::MakeLocalTime(2026, 1, 2, 3, 4, 5));

    QByteArray records;
    // Each record is a tag byte and a field of fixed width. The id is padded to 8 bytes, and the
    // 11 characters of the site text are padded with 117 zeros to 128.
    records.append('\x12').append("NEWID").append(3, '\0');
    records.append('\x0D').append("Main Street").append(128 - 11, '\0');
    // Schedule record for index 2, low bytes first: 10 27 00 00 is 0x2710 = 10000 samples, then
    // the notch code FC, the low-pass code 09, and 80 01 is 0x180 = 384 for the divisor. The last
    // six bytes are the start time, second first: 14:30:00 on 5 March 2026. The length of 14 is
    // needed because the literal contains zero bytes.
    records.append('F').append('\x02').append(QByteArray("\x10\x27\x00\x00\xFC\x09\x80\x01\x00\x1E\x0E\x05\x03\x7E", 14));
    QByteArray buffer;
    int position = AllocFrameBuffer(buffer, 2000);
    int total = 0;
    int start = 0;
    int length = 0;
    EscapeInto(buffer, position, reinterpret_cast<const std::uint8_t*>(records.constData()), records.size(), total);
    // The finished frame need not begin at the front of the buffer. Its place comes back in
    // `start` and `length`, and only that slice may be sent.
    FinishDataFrame(buffer, position, total, start, length, false);

    send('W', 0x0102);
    // An upload takes three steps: the command, the prompt that repeats its letter, then the data
    // frame answered by one byte. The frame waits for the prompt.
    EXPECT_EQ(m_program->Read(2000), "W");
    m_program->SendInChunks(buffer.mid(start, length), 20);
    EXPECT_EQ(m_program->Read(2000), QByteArray(1, AckCode::Accept));

    // The accept byte has been read, so the upload counts as applied and no further wait is
    // needed.
    const SimLogger logger = *m_simulator->Logger(1, 2);
    EXPECT_EQ(logger.header.loggerId, "NEWID");
    EXPECT_EQ(logger.header.siteText, "Main Street");
    const ScheduleEntry& entry = logger.header.schedule[2];
    EXPECT_EQ(entry.samples, 10000u);
    EXPECT_EQ(entry.notchCode, 0xFC);
    EXPECT_EQ(entry.lowPassCode, 0x09);
    EXPECT_EQ(entry.divisor, 384);
    EXPECT_EQ(entry.startTime, CDataConvert::MakeLocalTime(2026, 3, 5, 14, 30, 0));
    // In the packed header the start time keeps the six-byte order it was uploaded in, here at 24
    // + 32 + 10 = 66.
    EXPECT_EQ(logger.HeaderBytes().mid(24 + 32 + 10, 6).toHex(' '), QByteArray("00 1e 0e 05 03 7e"));
    EXPECT_NE(m_simulator->Logger(1, 1)->header.loggerId, "NEWID");
}

TEST_F(SimulatorLine, CommandsWithoutTheTagAreIgnored)
{
    start(options(LinkMode::Chained), {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong)});
    // The frame itself is well formed and addressed to a logger that exists, so the text in front
    // of it is the only reason to ignore it. It must not even show up in the command list.
    m_program->Send(QByteArray("....TVKBSX") + BuildFrame(FrameKind::Command, 0x0101, 1, QByteArray("\x02H\x00", 3)));
    EXPECT_TRUE(m_program->Read(300).isEmpty());
    EXPECT_TRUE(m_simulator->Commands().empty());
}

TEST_F(SimulatorLine, InjectedFaultsInBlockReplies)
{
    // `block` is the block the fault strikes; `rejected` and `repeats` are what the receiving side
    // counted. A bad check byte or address costs one rejection and the reply still completes, a
    // repeat is counted without a rejection, and a split block goes unnoticed.
    struct Row { const char* name; SimFault fault; int block; bool complete; int rejected; int repeats; };
    const Row rows[] = {
        {"bad check byte", SimFault::BadCheckByte, 1, true, 1, 0},
        {"wrong address", SimFault::WrongAddress, 4, true, 1, 0},
        {"repeated block", SimFault::RepeatedAddress, 3, true, 0, 1},
        {"block split inside an escape", SimFault::SplitBlock, 2, true, 0, 0},
        {"missing final block", SimFault::MissingFinalBlock, 0, false, 0, 0},
    };
    start(options(LinkMode::Chained), {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong)});
    const QByteArray header = m_simulator->Logger(1, 1)->HeaderBytes();
    for (const Row& row : rows) {
        // A fault is used up by the reply it strikes, so each row arms its own just before
        // sending.
        m_simulator->InjectFault(row.fault, row.block);
        send('H', 0x0101);
        const ScriptedProgram::Reply reply = m_program->ReceiveBlocks(recordPath(), 700);
        EXPECT_EQ(reply.complete, row.complete) << row.name;
        EXPECT_EQ(reply.rejected, row.rejected) << row.name;
        EXPECT_EQ(reply.repeats, row.repeats) << row.name;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(header.size()));
        // The strict read fails exactly when the final block is missing. The loose read after it
        // shows that the data itself arrived whole in every row.
        EXPECT_EQ(ReadBlockData(bytes, true, recordPath(), true), row.complete ? 0 : 255) << row.name;
        ASSERT_EQ(ReadBlockData(bytes, false, recordPath(), true), 0) << row.name;
        EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(bytes.data()), header.size()) == header) << row.name;
    }
}

TEST_F(SimulatorLine, SilenceWrongPromptAndRefusedUpload)
{
    start(options(LinkMode::Chained), {SimSuitcase::Example(1, 1, HeaderLayout::StoredLong)});
    m_simulator->InjectFault(SimFault::Silence);
    send('H', 0x0101);
    EXPECT_TRUE(m_program->Read(400).isEmpty());

    m_simulator->InjectFault(SimFault::WrongPrompt);
    send('W', 0x0101);
    EXPECT_EQ(m_program->Read(2000), "X");

    m_simulator->InjectFault(SimFault::Nak);
    send('W', 0x0101);
    EXPECT_EQ(m_program->Read(2000), "W");
    QByteArray buffer;
    int position = AllocFrameBuffer(buffer, 64);
    int total = 0;
    int start = 0;
    int length = 0;
    // Nothing was escaped into the buffer, so this is an empty data frame. The injected refusal
    // decides the answer here.
    FinishDataFrame(buffer, position, total, start, length, true);
    m_program->SendInChunks(buffer.mid(start, length), 20);
    EXPECT_EQ(m_program->Read(2000), QByteArray(1, AckCode::Reject));

    // The faults were used up: the next read is answered in full.
    send('H', 0x0101);
    EXPECT_TRUE(m_program->ReceiveBlocks(recordPath()).complete);
    // H, W, W and H: commands that met a fault are recorded too, even the one that got no answer.
    ASSERT_EQ(m_simulator->Commands().size(), 4u);
    EXPECT_EQ(m_simulator->Commands()[3].letter, 'H');
    EXPECT_EQ(m_simulator->Commands()[3].address, 0x0101u);
}

TEST_F(SimulatorLine, AnswersThroughTheSerialPortLayer)
{
    start(options(LinkMode::Chained, BlockType::Data16, 300), {SimSuitcase::Example(1, 2, HeaderLayout::StoredLong)});
    // The port map counts from 1 but Open takes an index from 0, so index 0 is port 1. The
    // fixture's own handle on the slave stays open and must not read here, or it would take bytes
    // meant for this port.
    CSerialPort port(CPortMap({{1, m_terminal.SlavePath()}}));
    ASSERT_EQ(port.Open(0, 19200, true, false, true), 0);
    CommandArgs args;
    args.letter = 'T';
    args.address = 0x0102;
    args.alternativeKind = kAlternativeKindFlag;
    const auto command = BuildCommandFrame(args, CommandRoute::Serial);
    ASSERT_TRUE(command);
    ASSERT_EQ(port.Write(command->bytes.constData(), static_cast<int>(command->bytes.size()), false), command->bytes.size());

    // Acknowledge every block with the next address until the final one.
    CBlockParser parser(FrameDialect::LoggerBlocks());
    QByteArray data;
    bool final = false;
    char buffer[CSerialPort::kReadChunkSize];
    // Ends with the final block or after 200 empty reads in a row. At 10 ms a turn that is about
    // two seconds of silence, and any data starts the count again.
    for (int quietTicks = 0; !final && quietTicks < 200;) {
        const qint64 count = port.Read(buffer, sizeof buffer);
        quietTicks = count > 0 ? 0 : quietTicks + 1;
        for (const FrameEvent& block : parser.FeedAll(QByteArray(buffer, static_cast<int>(count)))) {
            ASSERT_TRUE(block.good());
            if (block.type != BlockType::Final)
                data.append(block.data);
            final = block.type == BlockType::Final;
            // The next address is the block's own plus its length: a block of 300 bytes at 300 is
            // acknowledged with 600. An empty final block is acknowledged with its own address.
            const QByteArray ack = BuildAcknowledgeFrame(AckCode::Accept, block.address + static_cast<std::uint32_t>(block.data.size()));
            port.Write(ack.constData(), static_cast<int>(ack.size()), false);
        }
        CSerialPort::Wait(0, 10);
    }
    EXPECT_TRUE(final);
    // The blocks were collected raw, so the 12-byte preamble is cut off here before comparing.
    EXPECT_EQ(data.mid(12), m_simulator->Logger(1, 2)->TemperatureBytes());
    EXPECT_EQ(m_simulator->Commands().at(0).kind, 4);
    EXPECT_EQ(port.Close(), 0);
}
