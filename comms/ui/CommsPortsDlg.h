#pragma once

#include "platform/serial/PortMap.h"
#include "platform/serial/PortProperties.h"

#include <QDialog>
#include <QIcon>
#include <QString>

#include <array>
#include <vector>

struct UsbPortEntry;
class QTreeWidget;
class QTreeWidgetItem;

// COM1 to COM32 with what the system tells about each: present and free, held
// by another program, absent or failing, the kind of line, the location of a
// suitcase's USB serial port. The OK button asks the present ports whether a
// modem answers and keeps the dialog open; double-clicking a port picks it
// and ends the dialog with Accepted, after which GetPickedRow() is the port
// index (COM number - 1).
//
// Probing opens every present port for a moment; it runs on the user-interface
// thread, as the user waits for the list anyway.
class CCommsPortsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPortCount = 32;

    // Row images.
    enum Image { ImagePresent = 0, ImageInUse = 1, ImageAbsent = 2 };
    // Item data of a row's first column: the port index, and the image shown.
    static constexpr int kPortIndexRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;

    // `portMap`: the device file behind each "COMn" (the program's "Comms
    // Port Map"); `sysfsRoot`: where the kernel's device tree is read for the
    // USB serial ports.
    explicit CCommsPortsDlg(QWidget* parent = nullptr, CPortMap portMap = CPortMap(),
                            QString sysfsRoot = QStringLiteral("/sys"));
    ~CCommsPortsDlg() override;

    // The row the user double-clicked; -1 before that.
    int GetPickedRow() const { return m_pickedRow; }
    // The last probe result of port `index` (PortResult), 0 outside the table.
    int GetResult(int index) const;

    // Probes every port again and rewrites the whole list, without the modem
    // test.
    void FillList();
    // The OK button: probes the present ports (free or held) again with the
    // modem test and rewrites their rows; absent ports are left as they are.
    void TestForModems();
    // Picks the first selected row and ends the dialog; with nothing selected
    // the dialog stays open.
    void PickSelectedRow();

    QTreeWidget* GetList() const { return m_list; }

    // The text of a port's description column and its row image.
    struct Description
    {
        QString text;
        Image image = ImageAbsent;
    };
    // `usbLocation`: the port's USB location text, empty when it is not a USB
    // serial port.
    static Description DescribePort(int result, const PortProperties& properties, bool modemAnswered,
                                     const QString& usbLocation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SizeColumns();
    void ProbeRow(int index, bool modemTest, const std::vector<UsbPortEntry>& usbPorts);
    static QString TypeText(PortProperties::ProviderSubType type, const QString& usbLocation);
    static QIcon MakeImage(Image image);

    CPortMap m_portMap;
    QString m_sysfsRoot;
    QTreeWidget* m_list = nullptr;
    std::array<QIcon, 3> m_images;
    std::array<int, kPortCount> m_results {};
    int m_pickedRow = -1;
    bool m_columnsSized = false;
};
