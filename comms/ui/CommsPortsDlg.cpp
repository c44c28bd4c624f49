/*
 * Probes a fixed range of serial ports, shows what was found in a two-column list and lets the
 * user pick a port by double-click. FillList creates the rows and TestForModems revisits some of
 * them; both go through ProbeRow, which stores the result in m_results and writes the text and
 * image chosen by DescribePort into the row. List row, port index and m_results index are the same
 * number, and the COM number is one higher, so the rows have to be created in index order before
 * they are probed.
 */
#include "comms/ui/CommsPortsDlg.h"

#include "comms/PortScanner.h"
#include "comms/ui/QuestionLayout.h"
#include "platform/serial/PortHandle.h"
#include "platform/serial/SerialPort.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kWordPort = 180;
constexpr int kWordError = 229;
constexpr int kWordCaption = 541;
constexpr int kWordDescription = 542;
constexpr int kWordTestForModems = 543;
constexpr int kWordNotPresent = 544;
constexpr int kWordInUse = 545;
constexpr int kWordAvailable = 546;
constexpr int kWordModem = 547;
constexpr int kWordSerialPort = 548;
constexpr int kWordModemAnswered = 549;
constexpr int kWordDoubleClickHint = 550;
constexpr int kWordCancel = 448;

// Dialog size in dialog units: a quarter of the average character width
// across, an eighth of the line height down.
constexpr int kWidthUnits = 287;
constexpr int kHeightUnits = 146;
constexpr int kImageSize = 16;

QString UsbLocationOf(int portNumber, const std::vector<UsbPortEntry>& usbPorts)
{
    // UsbPortEntry counts ports from 1, so callers pass the COM number, not the row index. A port
    // without an entry gives an empty string, which TypeText takes as "not a USB port".
    const auto entry = std::find_if(usbPorts.begin(), usbPorts.end(),
                                    [portNumber](const UsbPortEntry& port) { return port.portNumber == portNumber; });
    return entry == usbPorts.end() ? QString() : entry->location;
}

}

CCommsPortsDlg::CCommsPortsDlg(QWidget* parent, CPortMap portMap, QString sysfsRoot)
    : QDialog(parent)
    , m_portMap(std::move(portMap))
    , m_sysfsRoot(std::move(sysfsRoot))
{
    setWindowTitle(DialogWord(kWordCaption));
    // The enum values double as indexes into m_images, so the loop relies on them running from 0
    // to 2 without gaps. The icons must exist before FillList at the end of the constructor, which
    // hands them to the rows.
    for (int image = ImagePresent; image <= ImageAbsent; ++image)
        m_images[std::size_t(image)] = MakeImage(Image(image));

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setIconSize(QSize(kImageSize, kImageSize));
    m_list->setHeaderLabels({DialogWord(kWordPort), DialogWord(kWordDescription)});
    m_list->header()->setStretchLastSection(false);
    // Mouse events of an item view arrive at its viewport, not at the view itself, so the filter
    // has to sit there to see the double-click.
    m_list->viewport()->installEventFilter(this);

    auto* hint = new QLineEdit(DialogWord(kWordDoubleClickHint), this);
    hint->setReadOnly(true);
    hint->setFrame(false);
    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    // A button with ActionRole triggers neither accepted nor rejected, so the dialog stays open
    // after the modem test.
    QPushButton* test = buttons->addButton(DialogWord(kWordTestForModems), QDialogButtonBox::ActionRole);
    buttons->addButton(DialogWord(kWordCancel), QDialogButtonBox::RejectRole);
    connect(test, &QPushButton::clicked, this, &CCommsPortsDlg::TestForModems);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 1, 2);
    layout->addWidget(picture, 1, 0);
    layout->addWidget(hint, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);

    const QFontMetrics metrics(font());
    // With an average character width of 8 and a line height of 16 pixels this gives 287 * 8 / 4 =
    // 574 by 146 * 16 / 8 = 292 pixels. Multiplying before dividing keeps the integer rounding
    // small.
    resize(kWidthUnits * metrics.averageCharWidth() / 4, kHeightUnits * metrics.height() / 8);

    // This comes last because probing writes into m_list and takes its icons from m_images.
    FillList();
}

CCommsPortsDlg::~CCommsPortsDlg() = default;

int CCommsPortsDlg::GetResult(int index) const
{
    return index >= 0 && index < kPortCount ? m_results[std::size_t(index)] : 0;
}

void CCommsPortsDlg::FillList()
{
    // Clearing first makes the new rows start at position 0 again, so that topLevelItem(index) in
    // ProbeRow finds the row of that port.
    m_list->clear();
    // The USB list is read once per pass and shared by the rows, instead of being read again for
    // each port.
    const std::vector<UsbPortEntry> usbPorts = CPortScanner(m_portMap, m_sysfsRoot).GetUsbPortList();
    for (int index = 0; index < kPortCount; ++index) {
        auto* row = new QTreeWidgetItem(m_list, {QStringLiteral("COM%1").arg(index + 1)});
        // The index is stored with the row so that PickSelectedRow can read it back without
        // parsing the "COMn" text.
        row->setData(0, kPortIndexRole, index);
        ProbeRow(index, false, usbPorts);
    }
}

void CCommsPortsDlg::TestForModems()
{
    // Override cursors are kept on a stack, so this call needs exactly one matching restore at the
    // end of the pass.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<UsbPortEntry> usbPorts = CPortScanner(m_portMap, m_sysfsRoot).GetUsbPortList();
    for (int index = 0; index < kPortCount; ++index) {
        // The choice rests on the result of the last probe. Ports that were in use are tried
        // again, as they may have been released since; ProbeRow then replaces the stored result.
        const int result = m_results[std::size_t(index)];
        if (result == PortOpened || result == PortAccessDenied)
            ProbeRow(index, true, usbPorts);
    }
    QApplication::restoreOverrideCursor();
}

void CCommsPortsDlg::ProbeRow(int index, bool modemTest, const std::vector<UsbPortEntry>& usbPorts)
{
    CSerialPort port(m_portMap);
    PortProperties properties;
    int answered = 0;
    // The null pointer is what leaves the modem test out. `answered` then stays 0, so a plain
    // refill also removes an earlier "modem answered" text from the row.
    const int result = port.Probe(index, &properties, modemTest ? &answered : nullptr);
    m_results[std::size_t(index)] = result;
    // The USB entries count from 1, hence index + 1: row 4 looks up the location of COM5.
    const Description description = DescribePort(result, properties, answered != 0, UsbLocationOf(index + 1, usbPorts));
    QTreeWidgetItem* row = m_list->topLevelItem(index);
    row->setText(1, description.text);
    row->setIcon(0, m_images[std::size_t(description.image)]);
    row->setData(0, kImageRole, int(description.image));
}

CCommsPortsDlg::Description CCommsPortsDlg::DescribePort(int result, const PortProperties& properties,
                                                         bool modemAnswered, const QString& usbLocation)
{
    // `properties`, the modem answer and the location count only for an opened port. Its text has
    // two parts joined by " - ", availability and kind of line, and a third when a modem answered.
    switch (result) {
    case PortAccessDenied:
        return {DialogWord(kWordInUse), ImageInUse};
    case PortNotFound:
        return {DialogWord(kWordNotPresent), ImageAbsent};
    case PortOpened: {
        QString text = DialogWord(kWordAvailable) + QStringLiteral(" - ")
                       + TypeText(properties.providerSubType, usbLocation);
        if (modemAnswered)
            text += QStringLiteral(" - ") + DialogWord(kWordModemAnswered);
        return {text, ImagePresent};
    }
    // Other results share the image of an absent port but carry the error word, so the text is
    // what tells the two apart.
    default:
        return {DialogWord(kWordError), ImageAbsent};
    }
}

QString CCommsPortsDlg::TypeText(PortProperties::ProviderSubType type, const QString& usbLocation)
{
    using Type = PortProperties::ProviderSubType;
    switch (type) {
    case Type::Unspecified:
        return QStringLiteral("Unspecified");
    case Type::Rs232:
        // The USB location replaces the general serial port wording for this type only; the other
        // types ignore it.
        return usbLocation.isEmpty() ? DialogWord(kWordSerialPort) : usbLocation;
    case Type::ParallelPort:
        return QStringLiteral("Parallel port");
    case Type::Rs422:
        return QStringLiteral("RS-422 port");
    case Type::Rs423:
        return QStringLiteral("RS-423 port");
    case Type::Rs449:
        return QStringLiteral("RS-449 port");
    case Type::Modem:
        return DialogWord(kWordModem);
    case Type::Fax:
        return QStringLiteral("FAX device");
    case Type::Scanner:
        return QStringLiteral("Scanner device");
    case Type::NetworkBridge:
        return QStringLiteral("Unspecified network bridge");
    case Type::Lat:
        return QStringLiteral("LAT protocol");
    case Type::TcpIpTelnet:
        return QStringLiteral("TCP/IP Telnet\u00ae protocol");
    case Type::X25:
        return QStringLiteral("X.25 standards");
    }
    // Reached only by a value outside the enumerators listed above, which has no text.
    return QString();
}

void CCommsPortsDlg::PickSelectedRow()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // The index is stored before accept() so that it is already in place when the modal loop
    // returns to the caller.
    m_pickedRow = selected.first()->data(0, kPortIndexRole).toInt();
    accept();
}

bool CCommsPortsDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The press before a double-click has already selected the row under the
    // mouse; a double-click beside the rows picks the row selected before.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        PickSelectedRow();
        // Returning true ends the event here, so the list does not act on the double-click as
        // well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CCommsPortsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The viewport gets its laid-out width only when the dialog is shown, so the columns cannot be
    // sized in the constructor. The flag limits this to the first showing; later ones keep widths
    // the user has dragged.
    if (!m_columnsSized) {
        SizeColumns();
        m_columnsSized = true;
    }
}

void CCommsPortsDlg::SizeColumns()
{
    // Twelfths of the list's width: the port name takes three and a half, the
    // description eight, and the rest is left for the scroll bar.
    const double twelfth = m_list->viewport()->width() / 12.0;
    // For a viewport 600 pixels wide a twelfth is 50: the columns get 175 and 400 pixels, and 25
    // remain.
    m_list->setColumnWidth(0, int(twelfth * 3.5));
    m_list->setColumnWidth(1, int(twelfth * 8));
}

QIcon CCommsPortsDlg::MakeImage(Image image)
{
    // A connector face: green when free, amber when held by another program,
    // grey and struck through when absent or failing.
    static const QColor faces[] = {QColor(40, 150, 60), QColor(220, 150, 30), QColor(150, 150, 150)};
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    // `faces` is indexed by the enum value, so its order must follow Image: present, in use,
    // absent.
    painter.setBrush(faces[image]);
    const QPointF face[] = {{1.5, 4.5}, {14.5, 4.5}, {12.5, 11.5}, {3.5, 11.5}};
    painter.drawPolygon(face, std::size(face));
    painter.setBrush(QColor(30, 30, 30));
    painter.setPen(Qt::NoPen);
    for (const double x : {4.5, 7.0, 9.5, 12.0})
        painter.drawEllipse(QPointF(x, 7), 0.9, 0.9);
    // The stroke is drawn last so that it lies over the face and its pins.
    if (image == ImageAbsent) {
        painter.setPen(QPen(QColor(200, 30, 30), 2));
        painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    return QIcon(pixmap);
}
