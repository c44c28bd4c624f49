/*
 * Makes one plain name for each port up to the count, then overwrites those where a device was
 * found; both constructors share this build step and differ in where the devices come from.
 */
#include "translator/ComPortList.h"

#include "comms/PortScanner.h"
#include "comms/UsbPortEntry.h"

CComPortList::CComPortList(int count)
{
    build(count, CPortScanner().GetUsbPortList());
}

CComPortList::CComPortList(int count, const std::vector<UsbPortEntry>& devices)
{
    build(count, devices);
}

void CComPortList::build(int count, const std::vector<UsbPortEntry>& devices)
{
    m_names.clear();
    for (int number = 1; number <= count; ++number)
        m_names.append(QStringLiteral("COM%1").arg(number));
    for (const UsbPortEntry& device : devices) {
        // Port n sits at index n - 1. Devices outside 1 to `count` are dropped, and of two on one
        // port the later wins.
        if (device.portNumber >= 1 && device.portNumber <= count)
            m_names[device.portNumber - 1] = QStringLiteral("COM%1: %2").arg(device.portNumber).arg(device.location);
    }
}

QString CComPortList::GetName(int number) const
{
    return number >= 1 && number <= m_names.size() ? m_names[number - 1] : QString();
}
