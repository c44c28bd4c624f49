/*
 * Fills a drop-down list with one entry per port number, combining which ports are present with
 * the known USB locations. Each item carries its port number as its main data and its picture kind
 * under a second role, so selecting and reading never depend on the caption.
 */
#include "app/ui/PortListBox.h"

#include "comms/PortScanner.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <map>

namespace {

// The next role after Qt::UserRole, where addItem puts the port number.
constexpr int kImageRole = Qt::UserRole + 1;

// A small plug picture: filled green when there, hollow grey when not, blue
// with a USB mark for a suitcase.
QIcon PortIcon(CPortListBox::Image image)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Indexed by the Image value, so the colours must keep the order of the enum.
    const QColor colours[] = {QColor(0, 150, 0), QColor(160, 160, 160), QColor(0, 80, 200)};
    painter.setPen(colours[image]);
    painter.setBrush(image == CPortListBox::kAbsent ? QBrush(Qt::NoBrush) : QBrush(colours[image]));
    painter.drawRoundedRect(2, 4, 12, 8, 2, 2);
    if (image == CPortListBox::kUsb) {
        painter.setPen(Qt::white);
        painter.drawLine(5, 8, 11, 8);
    }
    return QIcon(picture);
}

}

CPortListBox::CPortListBox(QWidget* parent) : QComboBox(parent)
{
    setIconSize(QSize(16, 16));
}

int CPortListBox::Fill(const CPortScanner& scanner, int portNumber)
{
    std::array<int, kPortCount> presence{};
    scanner.ScanPresence(presence);
    return Fill(presence, scanner.GetUsbPortList(), portNumber);
}

int CPortListBox::Fill(const std::array<int, kPortCount>& presence, const std::vector<UsbPortEntry>& usbPorts,
                       int portNumber)
{
    // A port number listed twice shows its last location.
    std::map<int, QString> locations;
    for (const UsbPortEntry& entry : usbPorts)
        locations[entry.portNumber] = entry.location;
    clear();
    int firstUsbPort = 0;
    for (int n = 1; n <= kPortCount; ++n) {
        // Ports count from 1 and the array from 0: COM1 is presence[0] and COM32 is presence[31].
        const bool present = presence[size_t(n - 1)] != 0;
        const auto usb = locations.find(n);
        Image image = present ? kPresent : kAbsent;
        QString text = QStringLiteral("COM%1").arg(n);
        // A USB entry counts only while its port is present. With port 5 listed at "Left", a
        // present port reads "Left (COM5)"; an absent one stays a grey "COM5" and cannot be the
        // returned port.
        if (present && usb != locations.end()) {
            image = kUsb;
            text = QStringLiteral("%1 (COM%2)").arg(usb->second).arg(n);
            if (firstUsbPort == 0)
                firstUsbPort = n;
        }
        addItem(PortIcon(image), text, n);
        setItemData(count() - 1, int(image), kImageRole);
    }
    // Selected last, because clearing and refilling the list moves the selection.
    SelectPort(portNumber);
    return firstUsbPort;
}

void CPortListBox::SelectPort(int portNumber)
{
    // Port 40 has no item, so findData gives -1 and nothing is selected.
    setCurrentIndex(findData(portNumber));
}

int CPortListBox::SelectedPort() const
{
    // 0 cannot be mistaken for a port, as the list starts at 1.
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

CPortListBox::Image CPortListBox::ImageOf(int index) const
{
    return Image(itemData(index, kImageRole).toInt());
}
