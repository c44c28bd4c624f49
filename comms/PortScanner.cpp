#include "comms/PortScanner.h"

#include "platform/serial/PortHandle.h"
#include "platform/text/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Device attributes are a few bytes of text ending in a newline; a missing
// attribute reads as a null text.
QString readAttribute(const QDir& folder, const QString& name)
{
    QFile file;
    if (!tw::text::openRegularFile(file, folder.filePath(name), nullptr))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

bool isUsbId(const QString& text)
{
    bool isHex = false;
    text.toUInt(&isHex, 16);
    return text.size() == 4 && isHex;
}

// A USB serial converter puts its terminal one level below the USB
// interface; a modem-class port's terminal device is the interface itself.
std::optional<QDir> usbInterfaceOf(const QString& deviceFolder)
{
    QDir folder(deviceFolder);
    for (int level = 0; level < 2; ++level) {
        if (folder.exists(QStringLiteral("bInterfaceNumber")))
            return folder;
        if (!folder.cdUp())
            break;
    }
    return std::nullopt;
}

// The location text of a terminal that is a suitcase's USB serial port: the
// product name the device reports and its position on the USB tree ("1-1.2").
std::optional<QString> suitcaseLocation(const QDir& ttyFolder)
{
    const QString device = QFileInfo(ttyFolder.filePath(QStringLiteral("device"))).canonicalFilePath();
    if (device.isEmpty())
        return std::nullopt;
    const std::optional<QDir> interface = usbInterfaceOf(device);
    if (!interface)
        return std::nullopt;
    QDir usbDevice = *interface;
    if (!usbDevice.cdUp())
        return std::nullopt;
    bool isNumber = false;
    const int interfaceNumber = readAttribute(*interface, QStringLiteral("bInterfaceNumber")).toInt(&isNumber, 16);
    if (!isNumber || interfaceNumber != 0)
        return std::nullopt;
    const int interfaceCount = readAttribute(usbDevice, QStringLiteral("bNumInterfaces")).toInt(&isNumber);
    if (!isNumber || interfaceCount < 2)
        return std::nullopt;
    if (!isUsbId(readAttribute(usbDevice, QStringLiteral("idVendor")))
        || !isUsbId(readAttribute(usbDevice, QStringLiteral("idProduct"))))
        return std::nullopt;
    const QString product = readAttribute(usbDevice, QStringLiteral("product"));
    const QString position = usbDevice.dirName();
    return product.isEmpty() ? position : QStringLiteral("%1 (%2)").arg(product, position);
}

}

CPortScanner::CPortScanner()
    : CPortScanner(CPortMap())
{
}

CPortScanner::CPortScanner(CPortMap portMap, QString sysfsRoot)
    : m_portMap(std::move(portMap))
    , m_sysfsRoot(std::move(sysfsRoot))
{
}

int CPortScanner::ProbePort(int index) const
{
    CPortHandle handle;
    return handle.Open(m_portMap.GetDevicePath(index + 1));
}

int CPortScanner::ScanPresence(std::span<int> flags) const
{
    int present = 0;
    for (std::size_t index = 0; index < flags.size(); ++index) {
        flags[index] = IsPortPresent(int(index)) ? 1 : 0;
        present += flags[index];
    }
    return present;
}

bool CPortScanner::IsPortPresent(int index) const
{
    const QString path = m_portMap.GetDevicePath(index + 1);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // The serial core keeps a node for every UART slot and reports type 0
    // for a slot with no UART behind it.
    const QDir ttyFolder(m_sysfsRoot + QStringLiteral("/class/tty/") + TtyNameOf(index + 1));
    return readAttribute(ttyFolder, QStringLiteral("type")) != QLatin1String("0");
}

QString CPortScanner::TtyNameOf(int portNumber) const
{
    // The kernel names a terminal's device file after it; links such as
    // /dev/serial/by-id/... are followed to that file.
    const QString path = m_portMap.GetDevicePath(portNumber);
    const QString target = QFileInfo(path).canonicalFilePath();
    return QFileInfo(target.isEmpty() ? path : target).fileName();
}

std::vector<UsbPortEntry> CPortScanner::GetUsbPortList() const
{
    std::vector<UsbPortEntry> list;
    QSet<QString> ttysSeen;
    const QDir ttyClass(m_sysfsRoot + QStringLiteral("/class/tty"));
    for (int portNumber = CPortMap::kFirstPort; portNumber <= CPortMap::kLastPort; ++portNumber) {
        const QString ttyName = TtyNameOf(portNumber);
        // One device under two port numbers is listed under the first.
        if (ttyName.isEmpty() || ttysSeen.contains(ttyName) || !ttyClass.exists(ttyName))
            continue;
        ttysSeen.insert(ttyName);
        if (const std::optional<QString> location = suitcaseLocation(QDir(ttyClass.filePath(ttyName))))
            list.push_back({portNumber, *location});
    }
    return list;
}

int CPortScanner::CountUsbPorts(bool force)
{
    std::array<int, kPortCount> presence {};
    ScanPresence(presence);
    if (presence == m_presence && !force)
        return m_usbPortCount;
    m_presence = presence;
    const std::vector<UsbPortEntry> list = GetUsbPortList();
    int count = 0;
    for (int portNumber = 1; portNumber <= kPortCount; ++portNumber) {
        const bool isUsb = std::any_of(list.cbegin(), list.cend(),
            [portNumber](const UsbPortEntry& entry) { return entry.portNumber == portNumber; });
        if (m_presence[std::size_t(portNumber - 1)] != 0 && isUsb)
            ++count;
    }
    m_usbPortCount = count;
    return count;
}
