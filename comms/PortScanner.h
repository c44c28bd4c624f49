#pragma once

#include "comms/UsbPortEntry.h"
#include "platform/serial/PortMap.h"

#include <QString>
#include <array>
#include <span>
#include <vector>

// Which of COM1 to COM32 are there, and which of them are the USB serial
// ports of connected suitcases.
//
// The USB serial ports are found in the kernel's device tree: every terminal
// in <sysfs>/class/tty whose device is the first interface of a USB device
// with several interfaces (how a suitcase presents itself) and a four-digit
// vendor and product id. Its COM number is the port-map entry whose device
// file carries the terminal's name.
//
// Presence here never opens a port: the main frame counts the USB serial
// ports every second, and opening a terminal toggles DTR, which can reset the
// device behind it. A port is present when its device file exists, except a
// built-in UART slot that the kernel reports without hardware.
class CPortScanner
{
public:
    static constexpr int kPortCount = 32;

    CPortScanner();
    explicit CPortScanner(CPortMap portMap, QString sysfsRoot = QStringLiteral("/sys"));

    void SetPortMap(const CPortMap& portMap) { m_portMap = portMap; }
    const CPortMap& GetPortMap() const { return m_portMap; }
    // The folder that holds class/tty and the device folders; tests point it
    // at a tree of their own.
    void SetSysfsRoot(const QString& sysfsRoot) { m_sysfsRoot = sysfsRoot; }
    const QString& GetSysfsRoot() const { return m_sysfsRoot; }

    // Opens COM(index + 1) and closes it at once: PortOpened (present and
    // free), PortNotFound, PortAccessDenied (held by another program) or
    // PortFailed.
    int ProbePort(int index) const;

    // flags[i] becomes 1 for each present port among 0..flags.size()-1, 0
    // otherwise; returns how many are present. Opens nothing.
    int ScanPresence(std::span<int> flags) const;

    // The USB serial ports that have a COM number, by COM number.
    std::vector<UsbPortEntry> GetUsbPortList() const;

    // How many present ports are USB serial ports. The device tree is walked
    // again only when the presence of some port changed since the last call,
    // or when forced; otherwise the last count is returned.
    int CountUsbPorts(bool force);

private:
    bool IsPortPresent(int index) const;
    QString TtyNameOf(int portNumber) const;

    CPortMap m_portMap;
    QString m_sysfsRoot;
    std::array<int, kPortCount> m_presence {};
    int m_usbPortCount = 0;
};
