#pragma once

#include "platform/serial/CommsResultFiles.h"
#include "platform/serial/SerialDevice.h"
#include "platform/serial/PortHandle.h"
#include "platform/serial/PortMap.h"
#include "platform/serial/PortProperties.h"

#include <QString>
#include <span>
#include <termios.h>

// The port side of the logger link: opens "COMn" by its 0-based index through
// the port map, sets the line up, reads without ever waiting, writes, drains
// pending input, pauses and closes; and the two checks that run without a
// transfer, Probe (is a port there, is a modem behind it) and ScanPorts.
//
// The link engine derives from this class and hears about port events through
// the protected hooks; on its own the class is a complete port for the
// dialogs that only probe. Everything runs on the user-interface thread.
class CSerialPort
{
public:
    // Largest single read of the engine's receive steps, in bytes.
    static constexpr int kReadChunkSize = 16384;
    // Consecutive writes that wrote nothing before the transfer gives up.
    static constexpr int kZeroWriteLimit = 50;
    // Progress kind reported after a notified write that wrote something.
    static constexpr int kProgressBytesWritten = 1;

    explicit CSerialPort(CPortMap portMap = CPortMap());
    // Closes the port; a derived engine closes it in its own destructor so
    // that its hooks still run.
    virtual ~CSerialPort();

    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    void SetPortMap(const CPortMap& portMap) { m_portMap = portMap; }

    // Serves reads and writes from `device` (not owned) instead of a terminal
    // until the port is closed; the port counts as open meanwhile. Result
    // files are named after `portIndex`.
    void AttachDevice(CSerialDevice* device, int portIndex, bool crMode);

    // Opens COM(portIndex + 1) in frame type 0 (8 data bits, no parity) at
    // the rate given and lets the line settle for 200 ms unless told not to.
    // Returns PortOpened, PortNotFound, PortAccessDenied or PortFailed; on
    // failure the port stays closed. Linux keeps driver queues of fixed size,
    // so the request to skip their set-up (third flag) has nothing to skip.
    int Open(int portIndex, quint32 baudRate, bool crMode, bool noBufferSetup, bool noSettlePause);

    // 0 when closed or already closed, -1 when the system reported an error
    // while closing (the port is released all the same). Puts back the line
    // settings found at open.
    int Close();

    // Records the three values and programs the line: the frame type's
    // parity and data bits, one stop bit, DTR and RTS raised. Every rate is
    // programmed as given. With pulseDtr, DTR is dropped for 250 ms first,
    // which resets the loggers' interface. Returns 0, or -1 when the driver
    // refuses or alters the settings (a pseudo-terminal cannot do parity, so
    // it answers -1 to the frame types with parity). Pseudo-terminals have no
    // modem lines: DTR and RTS requests they refuse are ignored.
    int Configure(quint32 baudRate, bool crMode, int frameType, bool pulseDtr);

    // Drops DTR and keeps it dropped until the next Configure: suitcases on
    // USB are talked to with DTR low.
    void SwitchDtrOff();

    // Reads what the driver holds, at most `capacity` bytes, and returns at
    // once: 0 when nothing is there or the port is closed. Driver errors read
    // as nothing.
    qint64 Read(char* buffer, qint64 capacity);

    // Returns the number of bytes written (0 when nothing could be written).
    // More than kZeroWriteLimit writes in a row that write nothing raise
    // OnWriteRetriesExhausted; a notified write that wrote something raises
    // OnProgress(kProgressBytesWritten).
    int Write(const char* bytes, int count, bool notify);

    // Reads and discards pending input until a read comes back empty or the
    // engine's purge time (whole seconds) has passed.
    void PurgeInput();

    // Returns when that much time has passed; nothing else runs meanwhile.
    static void Wait(int seconds, int milliseconds);

    // Opens the port at 9600 baud, reports its properties (may be null) and
    // closes it again. With `modem` given, a port that is not a modem by its
    // driver is asked "ATZ" (at most twice) and *modem becomes 1 when it
    // answers "OK" or "0"; only then is the 200 ms settle pause made. Without
    // `modem` nothing is written to the port. Returns the open result.
    int Probe(int portIndex, PortProperties* properties, int* modem);

    // flags[i] becomes 1 for each of the ports 0..flags.size()-1 that opens
    // or is held by another program, 0 otherwise; returns how many are 1.
    int ScanPorts(std::span<int> flags);

    bool IsOpen() const { return m_device != nullptr || m_handle.IsOpen(); }
    int GetPortIndex() const { return m_portIndex; }
    // "COM<n>" of the port last opened.
    QString GetPortName() const { return m_portName; }
    quint32 GetBaudRate() const { return m_baudRate; }
    int GetFrameType() const { return m_frameType; }
    bool IsCrMode() const { return m_crMode; }
    // Named after the port last opened.
    CCommsResultFiles& GetResultFiles() { return m_resultFiles; }

protected:
    // Hooks for the link engine; they do nothing here.
    // Before a port is opened (the engine resets its acknowledgement state).
    virtual void OnOpening() { }
    // After the port is open and configured.
    virtual int OnPortOpened() { return 0; }
    // After each Configure, with the rate programmed.
    virtual void OnBaudRate(quint32 baudRate) { Q_UNUSED(baudRate); }
    // Before a port is closed.
    virtual void ClearBusy() { }
    virtual void OnProgress(int kind) { Q_UNUSED(kind); }
    // Each write after more than kZeroWriteLimit in a row that wrote nothing.
    virtual void OnWriteRetriesExhausted() { }
    // How long a purge may keep reading a port that never falls silent.
    virtual qint64 GetPurgeTimeLimitMilliseconds() const { return 0; }

    // A new transfer starts counting writes that wrote nothing from 0.
    void ResetZeroWriteCount() { m_zeroWriteCount = 0; }

private:
    bool ApplyLineSettings();
    void SetModemLines(int lines, bool raised);
    bool TestForModem();
    PortProperties ReadProperties() const;
    qint64 ReadRaw(char* buffer, qint64 capacity);
    qint64 WriteRaw(const char* bytes, qint64 count);

    CPortMap m_portMap;
    CPortHandle m_handle;
    CSerialDevice* m_device = nullptr;
    int m_portIndex = 0;
    QString m_portName;
    termios m_savedSettings {};
    termios m_lineSettings {};
    quint32 m_baudRate = 0;
    int m_frameType = 0;
    bool m_crMode = false;
    int m_zeroWriteCount = 0;
    CCommsResultFiles m_resultFiles;
};
