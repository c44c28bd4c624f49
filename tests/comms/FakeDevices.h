#pragma once

#include "comms/PortScanner.h"
#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace tw::test {

// A USB serial terminal as the kernel's device tree shows it.
struct UsbTty
{
    QString name = "ttyUSB0";
    QString vendorId = "a1b2";
    QString productId = "c3d4";
    QString interfaceCount = " 2";
    QString interfaceNumber = "00";
    // Converters put their terminal below the interface; modem-class ports
    // are the interface itself.
    bool belowInterface = true;
    QString productName = "Suitcase";
    QString usbPosition = "1-1";
};

// A fake device tree (<root>/sys) and device folder (<root>/dev), with a
// port map whose every entry points into that device folder.
class FakeDevices
{
public:
    QString sysfsRoot() const { return m_folder.filePath("sys"); }
    QString devicePath(const QString& name) const { return m_folder.filePath("dev/" + name); }

    void addDeviceFile(const QString& name) const
    {
        QDir().mkpath(m_folder.filePath("dev"));
        QFile file(devicePath(name));
        file.open(QIODevice::WriteOnly);
    }
    // The device file goes as the kernel removes it when the device is unplugged.
    void removeDeviceFile(const QString& name) const { QFile::remove(devicePath(name)); }

    void addUsbTty(const UsbTty& tty) const
    {
        const QString usbDevice = sysfsRoot() + "/devices/usb1/" + tty.usbPosition;
        const QString interface = usbDevice + "/" + tty.usbPosition + ":1." + tty.interfaceNumber;
        writeAttribute(usbDevice, "idVendor", tty.vendorId);
        writeAttribute(usbDevice, "idProduct", tty.productId);
        writeAttribute(usbDevice, "bNumInterfaces", tty.interfaceCount);
        if (!tty.productName.isEmpty())
            writeAttribute(usbDevice, "product", tty.productName);
        writeAttribute(interface, "bInterfaceNumber", tty.interfaceNumber);
        const QString ttyDevice = tty.belowInterface ? interface + "/" + tty.name : interface;
        QDir().mkpath(ttyDevice);
        addTtyClassEntry(tty.name, ttyDevice);
    }

    // A terminal that is not on USB, optionally with the serial core's UART
    // type attribute.
    void addPlainTty(const QString& name, const QString& uartType = {}) const
    {
        const QString device = sysfsRoot() + "/devices/platform/serial8250/" + name;
        QDir().mkpath(device);
        addTtyClassEntry(name, device);
        if (!uartType.isNull())
            writeAttribute(sysfsRoot() + "/class/tty/" + name, "type", uartType);
    }

    void setAttribute(const UsbTty& tty, const QString& name, const QString& value) const
    {
        writeAttribute(sysfsRoot() + "/devices/usb1/" + tty.usbPosition, name, value);
    }

    // Every port number points into the device folder, at "com<n>" unless
    // named; a name that is a whole path (a pseudo-terminal) stands as it is.
    CPortMap portMap(const QMap<int, QString>& named) const
    {
        QMap<int, QString> paths;
        for (int portNumber = CPortMap::kFirstPort; portNumber <= CPortMap::kLastPort; ++portNumber)
        {
            const QString name = named.value(portNumber, QString("com%1").arg(portNumber));
            paths[portNumber] = QDir::isAbsolutePath(name) ? name : devicePath(name);
        }
        return CPortMap(paths);
    }

    CPortScanner scanner(const QMap<int, QString>& named) const { return CPortScanner(portMap(named), sysfsRoot()); }

private:
    static void writeAttribute(const QString& folder, const QString& name, const QString& value)
    {
        QDir().mkpath(folder);
        QFile file(folder + "/" + name);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(value.toUtf8() + "\n");
    }

    void addTtyClassEntry(const QString& name, const QString& device) const
    {
        const QString entry = sysfsRoot() + "/class/tty/" + name;
        QDir().mkpath(entry);
        QFile::link(device, entry + "/device");
    }

    tw::test::TempFolder m_folder;
};

}
