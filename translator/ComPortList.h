#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct UsbPortEntry;

// The names of the serial ports COM1 to COMn as the logger suite lists them:
// "COM5" alone, or "COM5: <device>" when a suitcase's USB serial port sits
// there. Devices are found by the port discovery of the main program, which
// gives each its port number, so a name never goes to a port whose number
// merely begins alike (COM1 and COM12).
class CComPortList
{
public:
    // Names the ports 1 to `count` from the devices connected now.
    explicit CComPortList(int count);
    // Names them from a given device list (for tests).
    CComPortList(int count, const std::vector<UsbPortEntry>& devices);

    int GetCount() const { return int(m_names.size()); }
    // The name of port `number` (1 for COM1); empty outside the list.
    QString GetName(int number) const;
    const QStringList& Names() const { return m_names; }

private:
    void build(int count, const std::vector<UsbPortEntry>& devices);

    QStringList m_names;
};
