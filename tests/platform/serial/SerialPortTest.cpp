/*
 * Drives the serial port against pseudo-terminals: the port opens the slave side by way of a port
 * map, while the test plays the device on the master side and reads the line's settings there. The
 * tests go from opening, locking and configuring through reading, writing and purging to probing
 * for modems and scanning. Most single-port tests share a fixture that supplies an unopened port,
 * so each opens it when it needs to. Failures are told apart by the code that Open or Probe
 * returns.
 */
#include "platform/serial/SerialPort.h"

#include "fixtures/PseudoTerminal.h"
#include "fixtures/TempFolder.h"
#include "platform/serial/KernelLineSpeed.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

using tw::test::PseudoTerminal;

// Bound for waits on data that is already on its way; never reached when
// the code works.
constexpr int kArrivalMilliseconds = 2000;

// Counted from zero, so this is COM5.
constexpr int kPortIndex = 4;

// The map is keyed by port number, one above the index that Open takes.
CPortMap mapPortTo(int portIndex, const QString& path)
{
    return CPortMap({{portIndex + 1, path}});
}

// Reads from the port until `size` bytes came or the bound is reached,
// `capacity` bytes at a time.
QByteArray readFromPort(CSerialPort& port, qsizetype size, qint64 capacity = CSerialPort::kReadChunkSize)
{
    QByteArray bytes;
    QByteArray buffer(capacity, '\0');
    const QDeadlineTimer deadline(kArrivalMilliseconds);
    // Read returns 0 when nothing has come yet, so this polls. At the deadline it returns what it
    // has, and the caller's comparison fails instead of the test hanging.
    while (bytes.size() < size && !deadline.hasExpired()) {
        const qint64 count = port.Read(buffer.data(), capacity);
        EXPECT_LE(count, capacity);
        bytes.append(buffer.data(), count);
        if (count == 0)
            std::this_thread::yield();
    }
    return bytes;
}

// Asking the master shows what the port programmed on the slave without opening the slave again,
// which a held port would refuse.
termios masterSettings(const PseudoTerminal& terminal)
{
    termios settings {};
    ::tcgetattr(terminal.masterDescriptor(), &settings);
    return settings;
}

// A port whose engine hooks only count their calls.
class RecordingPort : public CSerialPort
{
public:
    using CSerialPort::CSerialPort;
    int progressCalls = 0;
    int exhaustedCalls = 0;

protected:
    // Other kinds of progress are left uncounted.
    void OnProgress(int kind) override { progressCalls += kind == kProgressBytesWritten ? 1 : 0; }
    void OnWriteRetriesExhausted() override { ++exhaustedCalls; }
};

class SerialPortTest : public ::testing::Test
{
protected:
    int OpenPort(quint32 baudRate = 115200)
    {
        return port.Open(kPortIndex, baudRate, true, false, true);
    }

    // The terminal must stay declared before the port: the port's map needs its slave path, and
    // destruction in reverse order lets the port go while the terminal still exists.
    PseudoTerminal terminal;
    RecordingPort port {mapPortTo(kPortIndex, terminal.slavePath())};
};

}

TEST_F(SerialPortTest, OpensRawAndPutsTheLineBackOnClose)
{
    // A new terminal starts in line mode. Without this check, finding that mode again after Close
    // would prove nothing about restoring it.
    ASSERT_TRUE(masterSettings(terminal).c_lflag & ICANON);

    ASSERT_EQ(OpenPort(), PortOpened);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetPortName(), "COM5");
    EXPECT_EQ(port.GetBaudRate(), 115200u);
    EXPECT_EQ(port.GetFrameType(), 0);
    EXPECT_EQ(QFileInfo(port.GetResultFiles().GetRecordFilePath()).fileName(), "coma0400.tmp");
    EXPECT_EQ(masterSettings(terminal).c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(kernelLineSpeed(terminal.masterDescriptor()), 115200u);

    EXPECT_EQ(port.Close(), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(masterSettings(terminal).c_lflag & ICANON);
    EXPECT_EQ(port.Close(), 0) << "closing a closed port";
}

TEST_F(SerialPortTest, PortsFromCom10UpOpenByTheSameName)
{
    port.SetPortMap(mapPortTo(9, terminal.slavePath()));
    ASSERT_EQ(port.Open(9, 9600, false, false, true), PortOpened);
    EXPECT_EQ(port.GetPortName(), "COM10");
}

TEST(SerialPort, OpenFailuresGiveTheirCodes)
{
    tw::test::TempFolder folder;
    folder.write("plain-file", "not a terminal");
    // The two bad indexes map to an existing file, yet numbers 41 and -1 lie outside the map's
    // range, so the override has no effect and the port is not found. The plain file on a valid
    // port gets further and fails for not being a terminal.
    const struct {
        const char* name;
        int portIndex;
        QString path;
        int result;
    } rows[] = {
        {"missing device file", kPortIndex, folder.filePath("ttyUSB9"), PortNotFound},
        {"port number beyond COM32", 40, folder.filePath("plain-file"), PortNotFound},
        {"negative port index", -2, folder.filePath("plain-file"), PortNotFound},
        {"file that is not a terminal", kPortIndex, folder.filePath("plain-file"), PortFailed},
    };
    for (const auto& row : rows) {
        CSerialPort port(mapPortTo(row.portIndex, row.path));
        EXPECT_EQ(port.Open(row.portIndex, 9600, true, false, true), row.result) << row.name;
        EXPECT_FALSE(port.IsOpen()) << row.name;
    }
}

TEST(SerialPort, PortHeldElsewhereIsAccessDeniedUntilReleased)
{
    const struct {
        const char* name;
        bool lock;
        bool exclusive;
    } rows[] = {
        {"another opener's lock", true, false},
        {"another opener's exclusive mode", false, true},
    };
    for (const auto& row : rows) {
        PseudoTerminal terminal;
        // A lock taken with flock belongs to the open file and not to the process, so this
        // descriptor can stand in for another program. O_NOCTTY keeps the terminal from becoming
        // the test's controlling one.
        const int holder = ::open(terminal.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(holder, 0);
        if (row.lock) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        if (row.exclusive) {
            ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
        }

        CSerialPort port(mapPortTo(kPortIndex, terminal.slavePath()));
        EXPECT_EQ(port.Open(kPortIndex, 9600, true, false, true), PortAccessDenied) << row.name;
        // A pseudo-terminal keeps exclusive mode while its master is open.
        ::ioctl(holder, TIOCNXCL);
        ::close(holder);
        // The same object is used again, so a refused Open must leave it able to open later.
        EXPECT_EQ(port.Open(kPortIndex, 9600, true, false, true), PortOpened) << row.name;
    }
}

TEST_F(SerialPortTest, SecondPortObjectOnTheSameDeviceIsRefused)
{
    ASSERT_EQ(OpenPort(), PortOpened);
    CSerialPort second(mapPortTo(kPortIndex, terminal.slavePath()));
    EXPECT_EQ(second.Open(kPortIndex, 9600, true, false, true), PortAccessDenied);
    port.Close();
    EXPECT_EQ(second.Open(kPortIndex, 9600, true, false, true), PortOpened);
}

TEST_F(SerialPortTest, ConfigureProgramsEveryRateAsGiven)
{
    ASSERT_EQ(OpenPort(), PortOpened);
    // 250000 has no termios constant, so it must reach the kernel as a plain number; the check
    // reads the number the kernel holds.
    for (const quint32 rate : {300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u, 230400u, 250000u}) {
        EXPECT_EQ(port.Configure(rate, false, 0, false), 0) << rate;
        EXPECT_EQ(kernelLineSpeed(terminal.masterDescriptor()), rate);
        EXPECT_EQ(port.GetBaudRate(), rate);
    }
    EXPECT_FALSE(port.IsCrMode());
}

TEST_F(SerialPortTest, ConfigureIgnoresModemLinesAPseudoTerminalLacks)
{
    ASSERT_EQ(OpenPort(), PortOpened);
    EXPECT_EQ(port.Configure(19200, true, 0, true), 0);
    EXPECT_EQ(kernelLineSpeed(terminal.masterDescriptor()), 19200u);
    EXPECT_EQ(masterSettings(terminal).c_lflag & ICANON, 0u);
}

TEST_F(SerialPortTest, ConfigureWithoutAnOpenPortFailsButRecordsTheValues)
{
    // The getters tell what was last asked for, even when no line runs at it.
    EXPECT_EQ(port.Configure(9600, true, 3, false), -1);
    EXPECT_EQ(port.GetBaudRate(), 9600u);
    EXPECT_EQ(port.GetFrameType(), 3);
    EXPECT_TRUE(port.IsCrMode());
}

TEST_F(SerialPortTest, ReadsReturnWhatIsThereWithoutWaiting)
{
    char buffer[16];
    ASSERT_EQ(OpenPort(), PortOpened);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0) << "nothing sent yet";

    terminal.write("hello logger");
    // Taken five at a time, the twelve bytes need at least three reads (5, 5 and 2), so what one
    // read leaves behind must be there for the next.
    EXPECT_EQ(readFromPort(port, 12, 5), QByteArray("hello logger"));
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0) << "everything was read";

    port.Close();
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0) << "closed port";
}

TEST_F(SerialPortTest, WritesReachTheLineAndReportProgressWhenAsked)
{
    ASSERT_EQ(OpenPort(), PortOpened);
    EXPECT_EQ(port.Write("ID?\r", 4, false), 4);
    EXPECT_EQ(port.Write("data", 4, true), 4);
    EXPECT_EQ(terminal.readUntil("data", kArrivalMilliseconds), QByteArray("ID?\rdata"));
    // Only the second write asked for progress, so two writes make one call.
    EXPECT_EQ(port.progressCalls, 1);
}

TEST_F(SerialPortTest, MoreThanFiftyEmptyWritesInARowAreReported)
{
    // Closed, the port writes nothing; an open one resets the count.
    for (int write = 0; write < CSerialPort::kZeroWriteLimit; ++write)
        EXPECT_EQ(port.Write("x", 1, true), 0);
    EXPECT_EQ(port.exhaustedCalls, 0);
    // The limit itself is still allowed and the next empty write reports. None of them counts as
    // progress, although each asks for it.
    port.Write("x", 1, true);
    EXPECT_EQ(port.exhaustedCalls, 1);
    EXPECT_EQ(port.progressCalls, 0);

    ASSERT_EQ(OpenPort(), PortOpened);
    EXPECT_EQ(port.Write("x", 1, false), 1);
    port.Close();
    port.Write("x", 1, false);
    EXPECT_EQ(port.exhaustedCalls, 1) << "a write that wrote something starts the count again";
}

TEST_F(SerialPortTest, PurgeDiscardsPendingInputOnly)
{
    char byte = 0;
    ASSERT_EQ(OpenPort(), PortOpened);
    terminal.write("stale reply");
    // Reading one byte first makes sure the reply is in the input queue. A purge before it arrived
    // would discard nothing, and the old bytes would turn up afterwards.
    ASSERT_EQ(readFromPort(port, 1, 1), QByteArray("s")) << "the reply has arrived";
    port.PurgeInput();
    EXPECT_EQ(port.Read(&byte, 1), 0);

    terminal.write("fresh");
    EXPECT_EQ(readFromPort(port, 5), QByteArray("fresh"));
}

TEST_F(SerialPortTest, ProbeWithoutModemTestWritesNothing)
{
    PortProperties properties;
    // Set to a different value beforehand, so that Unspecified can only come from Probe.
    properties.providerSubType = PortProperties::ProviderSubType::Modem;
    EXPECT_EQ(port.Probe(kPortIndex, &properties, nullptr), PortOpened);
    EXPECT_EQ(properties.providerSubType, PortProperties::ProviderSubType::Unspecified);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(terminal.read(), QByteArray());
}

TEST_F(SerialPortTest, ProbeFindsModemsByTheirAnswerToAtz)
{
    // An answer may follow the echo of the request, be in either case or be the digit 0. After an
    // error or silence Probe sends ATZ a second time before it reports no modem, hence two resets.
    const struct {
        const char* name;
        QByteArray answer;
        int modem;
        int resets;
    } rows[] = {
        {"word answer", "ATZ\r\r\nOK\r\n", 1, 1},
        {"lower-case word answer", "ok\r\n", 1, 1},
        {"digit answer", "0\r", 1, 1},
        {"error answer", "ERROR\r\n", 0, 2},
        {"silence", "", 0, 2},
    };
    for (const auto& row : rows) {
        QByteArray firstRequest;
        // Probe waits for the answer on this thread, so the modem has to answer from another. The
        // request it stores is read only after the join.
        std::thread modem([&] {
            firstRequest = terminal.readUntil("ATZ\r", kArrivalMilliseconds);
            if (!row.answer.isEmpty())
                terminal.write(row.answer);
        });
        int answered = -1;
        EXPECT_EQ(port.Probe(kPortIndex, nullptr, &answered), PortOpened) << row.name;
        modem.join();

        EXPECT_EQ(answered, row.modem) << row.name;
        EXPECT_EQ(firstRequest, QByteArray("ATZ\r")) << row.name;
        // The thread takes just the first request. A repeated one is still waiting at the master,
        // so both parts are counted together.
        EXPECT_EQ((firstRequest + terminal.read()).count("ATZ\r"), row.resets) << row.name;
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(SerialPort, ProbeOfAMissingPortReportsItAndNoModem)
{
    tw::test::TempFolder folder;
    CSerialPort port(mapPortTo(kPortIndex, folder.filePath("ttyACM3")));
    int answered = -1;
    EXPECT_EQ(port.Probe(kPortIndex, nullptr, &answered), PortNotFound);
    // The answer starts at -1, so 0 shows that Probe sets it even when the port cannot be opened.
    EXPECT_EQ(answered, 0);
}

TEST(SerialPort, ScanCountsFreeAndHeldPortsAsPresent)
{
    tw::test::TempFolder folder;
    folder.write("plain-file", "");
    PseudoTerminal free;
    PseudoTerminal held;
    CSerialPort holder(mapPortTo(0, held.slavePath()));
    ASSERT_EQ(holder.Open(0, 9600, true, false, true), PortOpened);

    CSerialPort port(CPortMap({{1, free.slavePath()}, {2, held.slavePath()}, {3, folder.filePath("missing")},
        {4, folder.filePath("plain-file")}}));
    // Entry 0 stands for COM1. The -1 marks entries not yet written, so each 0 expected below must
    // come from the scan.
    std::vector<int> flags(4, -1);
    // The free and the held terminal count; the missing path and the plain file do not. A port in
    // use elsewhere is therefore present, though it could not be opened now.
    EXPECT_EQ(port.ScanPorts(flags), 2);
    EXPECT_EQ(flags, (std::vector<int> {1, 1, 0, 0}));
    EXPECT_FALSE(port.IsOpen());
    // The scan must not disturb the port that another object holds.
    EXPECT_TRUE(holder.IsOpen());
}
