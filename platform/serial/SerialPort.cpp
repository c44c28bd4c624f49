/*
 * Drives one line at a time, either a terminal descriptor or an attached in-process device. Open
 * saves the line's settings and lets Configure edit a copy, and Close puts the saved ones back.
 * Purging, writing and the modem test all come down to ReadRaw and WriteRaw, which choose between
 * device and descriptor. Probe and ScanPorts work on this same object through Open, so they close
 * whatever port it had open.
 */
#include "platform/serial/SerialPort.h"

#include "platform/serial/LineSettings.h"

#include <chrono>
#include <ctime>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kSettlePauseMilliseconds = 200;
constexpr int kDtrPulseMilliseconds = 250;
constexpr quint32 kProbeBaudRate = 9600;

// The modem test: "ATZ" and CR, up to two times, each followed by up to 50
// single-byte reads 10 ms apart.
constexpr char kModemReset[] = "ATZ\r";
constexpr int kModemAttempts = 2;
constexpr int kModemReads = 50;
constexpr int kModemReadPauseMilliseconds = 10;

// Unix98 pseudo-terminal slaves use these major device numbers.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

}

CSerialPort::CSerialPort(CPortMap portMap)
    : m_portMap(std::move(portMap))
{
}

CSerialPort::~CSerialPort()
{
    Close();
}

int CSerialPort::Open(int portIndex, quint32 baudRate, bool crMode, bool /*noBufferSetup*/, bool noSettlePause)
{
    Close();
    m_portIndex = portIndex;
    m_baudRate = baudRate;
    m_resultFiles.SetPortIndex(portIndex);
    OnOpening();
    m_portName = QStringLiteral("COM%1").arg(portIndex + 1);
    const int result = m_handle.Open(m_portMap.GetDevicePath(portIndex + 1));
    if (result != PortOpened)
        return result;
    if (::tcgetattr(m_handle.GetDescriptor(), &m_savedSettings) != 0) {
        m_handle.Close();
        return PortFailed;
    }
    // Configure edits this copy only: flags it does not touch keep the values found at open, and
    // m_savedSettings stays intact for Close.
    m_lineSettings = m_savedSettings;
    if (Configure(baudRate, crMode, 0, false) != 0) {
        ::tcsetattr(m_handle.GetDescriptor(), TCSANOW, &m_savedSettings);
        m_handle.Close();
        return PortFailed;
    }
    OnPortOpened();
    if (!noSettlePause)
        Wait(0, kSettlePauseMilliseconds);
    return PortOpened;
}

void CSerialPort::AttachDevice(CSerialDevice* device, int portIndex, bool crMode)
{
    Close();
    m_portIndex = portIndex;
    m_crMode = crMode;
    m_resultFiles.SetPortIndex(portIndex);
    OnOpening();
    m_portName = QStringLiteral("COM%1").arg(portIndex + 1);
    m_device = device;
    OnPortOpened();
}

int CSerialPort::Close()
{
    if (!IsOpen())
        return 0;
    ClearBusy();
    // The purge has to run while the port still counts as open, because Read returns 0 on a closed
    // port and nothing would be discarded.
    PurgeInput();
    if (m_device) {
        m_device = nullptr;
        return 0;
    }
    ::tcsetattr(m_handle.GetDescriptor(), TCSANOW, &m_savedSettings);
    return m_handle.Close() ? 0 : -1;
}

int CSerialPort::Configure(quint32 baudRate, bool crMode, int frameType, bool pulseDtr)
{
    m_frameType = frameType;
    m_crMode = crMode;
    m_baudRate = baudRate;
    tw::serial::applyFrameType(m_lineSettings, frameType);
    const speed_t speed = tw::serial::standardSpeed(baudRate);
    // A rate without a constant leaves the old speed in the structure; ApplyLineSettings then
    // programs it by number.
    if (speed != B0) {
        ::cfsetispeed(&m_lineSettings, speed);
        ::cfsetospeed(&m_lineSettings, speed);
    }
    if (pulseDtr) {
        SetModemLines(TIOCM_DTR, false);
        ApplyLineSettings();
        Wait(0, kDtrPulseMilliseconds);
    }
    // This also ends the pulse above and undoes an earlier SwitchDtrOff.
    SetModemLines(TIOCM_DTR | TIOCM_RTS, true);
    const bool applied = ApplyLineSettings();
    OnBaudRate(baudRate);
    return applied ? 0 : -1;
}

void CSerialPort::SwitchDtrOff()
{
    SetModemLines(TIOCM_DTR, false);
    ApplyLineSettings();
}

bool CSerialPort::ApplyLineSettings()
{
    const int descriptor = m_handle.GetDescriptor();
    if (::tcsetattr(descriptor, TCSANOW, &m_lineSettings) != 0)
        return false;
    // The custom rate must follow tcsetattr, which programs the speed held in the structure and
    // would overwrite it. A rate of 19200 is done at this point, while 250000 has no constant and
    // goes on to applyCustomBaudRate.
    return tw::serial::standardSpeed(m_baudRate) != B0 || tw::serial::applyCustomBaudRate(descriptor, m_baudRate);
}

void CSerialPort::SetModemLines(int lines, bool raised)
{
    // Pseudo-terminals and some adapters have no modem lines and refuse the
    // request; the link works without them.
    ::ioctl(m_handle.GetDescriptor(), raised ? TIOCMBIS : TIOCMBIC, &lines);
}

qint64 CSerialPort::Read(char* buffer, qint64 capacity)
{
    if (!IsOpen() || capacity <= 0)
        return 0;
    // A failed read gives -1, which is turned into 0 so that callers can add up or compare the
    // result without a check for errors.
    return std::max<qint64>(0, ReadRaw(buffer, capacity));
}

qint64 CSerialPort::ReadRaw(char* buffer, qint64 capacity)
{
    if (m_device)
        return m_device->ReadAvailable(buffer, capacity);
    return ::read(m_handle.GetDescriptor(), buffer, size_t(capacity));
}

qint64 CSerialPort::WriteRaw(const char* bytes, qint64 count)
{
    if (m_device)
        return m_device->WriteSome(bytes, count);
    return ::write(m_handle.GetDescriptor(), bytes, size_t(count));
}

int CSerialPort::Write(const char* bytes, int count, bool notify)
{
    qint64 written = 0;
    if (IsOpen() && count > 0)
        written = std::max<qint64>(0, WriteRaw(bytes, count));
    // A closed port or a count of 0 also counts as a write that wrote nothing. With the limit at
    // 50, the 51st such write in a row raises the hook, and so does each one after it until a
    // write succeeds or the count is reset.
    if (written > 0)
        m_zeroWriteCount = 0;
    else if (++m_zeroWriteCount > kZeroWriteLimit)
        OnWriteRetriesExhausted();
    if (notify && written > 0)
        OnProgress(kProgressBytesWritten);
    // This can be less than count; the remaining bytes are not sent from here.
    return int(written);
}

void CSerialPort::PurgeInput()
{
    // The division drops part seconds, so 1500 ms becomes 1 s. As the loop runs while the clock is
    // at or before the deadline, a limit of 0 still lets it read until the current second ends.
    const std::time_t deadline = std::time(nullptr) + std::time_t(GetPurgeTimeLimitMilliseconds() / 1000);
    char discarded[kReadChunkSize];
    while (Read(discarded, sizeof discarded) > 0 && std::time(nullptr) <= deadline) {
    }
}

void CSerialPort::Wait(int seconds, int milliseconds)
{
    // A sleep rather than a spin: callers only rely on the pause being over
    // when this returns.
    std::this_thread::sleep_for(std::chrono::seconds(seconds) + std::chrono::milliseconds(milliseconds));
}

int CSerialPort::Probe(int portIndex, PortProperties* properties, int* modem)
{
    if (modem)
        *modem = 0;
    // Without a modem test to follow, the settle pause is skipped, which spares a scan 200 ms for
    // each port that opens.
    const int result = Open(portIndex, kProbeBaudRate, true, false, modem == nullptr);
    if (result != PortOpened)
        return result;
    // The properties come from the open descriptor, so they are read before Close.
    const PortProperties found = ReadProperties();
    if (properties)
        *properties = found;
    if (modem && found.providerSubType != PortProperties::ProviderSubType::Modem && TestForModem())
        *modem = 1;
    Close();
    return result;
}

bool CSerialPort::TestForModem()
{
    // A modem answers "OK" to a reset in word mode, or "0" in digit mode; the
    // letters may come apart and the echoed command comes first.
    bool sawLetterO = false;
    // The flag outlives the single byte, so "O" and "K" match even when they arrive in separate
    // reads. A "0" counts only while no letter O has been seen, and the echo "ATZ" matches neither
    // form.
    const auto isModemAnswer = [&sawLetterO](char byte) {
        if (byte == 'O' || byte == 'o')
            sawLetterO = true;
        return (byte == '0' && !sawLetterO) || ((byte == 'K' || byte == 'k') && sawLetterO);
    };
    for (int attempt = 0; attempt < kModemAttempts; ++attempt) {
        // The size includes the terminating null, which is left out: 5 - 1 = 4 bytes are sent.
        Write(kModemReset, int(sizeof kModemReset) - 1, false);
        // A silent port costs at least 50 x 10 ms per attempt, so about a second over both, and
        // the user-interface thread waits that long.
        for (int reads = 0; reads < kModemReads; ++reads) {
            Wait(0, kModemReadPauseMilliseconds);
            char byte = 0;
            if (Read(&byte, 1) == 1 && isModemAnswer(byte))
                return true;
        }
    }
    return false;
}

PortProperties CSerialPort::ReadProperties() const
{
    PortProperties properties;
    struct stat status {};
    if (::fstat(m_handle.GetDescriptor(), &status) != 0)
        return properties;
    // st_rdev identifies the device the node stands for, whereas st_dev would be the file system
    // holding the node.
    const unsigned deviceMajor = major(status.st_rdev);
    const bool isPseudoTerminal = deviceMajor >= kFirstPtyMajor && deviceMajor <= kLastPtyMajor;
    properties.providerSubType = isPseudoTerminal ? PortProperties::ProviderSubType::Unspecified
                                                  : PortProperties::ProviderSubType::Rs232;
    return properties;
}

int CSerialPort::ScanPorts(std::span<int> flags)
{
    int present = 0;
    for (std::size_t index = 0; index < flags.size(); ++index) {
        // Each probe goes through Open, so a scan leaves the port index, name and result file
        // paths at the last port tried: 32 flags end at index 31, COM32.
        const int result = Probe(int(index), nullptr, nullptr);
        // A refusal for access still shows that a device is there, so it counts as present.
        flags[index] = (result == PortOpened || result == PortAccessDenied) ? 1 : 0;
        present += flags[index];
    }
    return present;
}
