/*
 * Proposes a port and a sensor type and stores what the user settles on in the shared application
 * settings. The constructor starts from the stored pair and replaces both values when filling the
 * port list turns up a USB port. OnOK takes over what is selected in the two lists, writes the
 * pair and saves. Until then only this dialog's members change, so a cancel leaves the settings
 * alone.
 */
#include "app/ui/FoundUSBDeviceDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/PortListBox.h"
#include "app/ui/SensorTypeBox.h"
#include "common/AppSettings.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWordCaption = 613;
constexpr int kWordSelect = 612;
constexpr int kWordCancel = 448;
constexpr int kWordPort = 180;
constexpr int kWordEquipment = 140;

}

CFoundUSBDeviceDlg::CFoundUSBDeviceDlg(const CPortScanner& scanner, QWidget* parent)
    : QDialog(parent), m_sensorTypes(new CSensorTypeBox(this)), m_ports(new CPortListBox(this))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(AppWord(kWordCaption));
    m_sensorTypes->setObjectName(QString::number(kSensorTypeList));
    m_ports->setObjectName(QString::number(kPortList));
    const CAppSettings& settings = *GetAppSettings();
    m_portNumber = settings.portNumber;
    m_sensorType = settings.sensorType;
    // The first suitcase found is the one to use.
    if (const int usbPort = m_ports->Fill(scanner, m_portNumber); usbPort > 0) {
        // Port and sensor type change together, as the stored type may belong to equipment on
        // another port.
        m_portNumber = usbPort;
        m_sensorType = kUsbSensorType;
        m_ports->SelectPort(usbPort);
    }
    // A stored type outside the list selects nothing: with five entries, 0 to 4 are shown and 5 or
    // -1 leaves the box empty.
    m_sensorTypes->setCurrentIndex(m_sensorType >= 0 && m_sensorType < m_sensorTypes->count() ? m_sensorType : -1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The word may carry an ampersand, which Qt would turn into a keyboard shortcut on the button,
    // so it is taken out.
    buttons->button(QDialogButtonBox::Ok)->setText(AppWord(kWordSelect).remove(QLatin1Char('&')));
    buttons->button(QDialogButtonBox::Cancel)->setText(AppWord(kWordCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CFoundUSBDeviceDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    auto* equipment = new QLabel(AppWord(kWordEquipment), this);
    equipment->setObjectName(QStringLiteral("1139"));
    auto* port = new QLabel(AppWord(kWordPort), this);
    port->setObjectName(QStringLiteral("1135"));
    layout->addWidget(equipment, 0, 0);
    layout->addWidget(m_sensorTypes, 0, 1);
    layout->addWidget(port, 1, 0);
    layout->addWidget(m_ports, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(440);
}

int CFoundUSBDeviceDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CFoundUSBDeviceDlg::OnOK()
{
    // Without a selected port, m_portNumber keeps the value the constructor gave it.
    if (const int port = m_ports->SelectedPort(); port > 0)
        m_portNumber = port;
    // A list left without a choice keeps the stored sensor type.
    if (m_sensorTypes->currentIndex() >= 0)
        m_sensorType = m_sensorTypes->currentIndex();
    CAppSettings& settings = *GetAppSettings();
    settings.portNumber = m_portNumber;
    settings.sensorType = m_sensorType;
    // Both fields are set before this call, so the port and the type are written as a pair.
    settings.Save();
    accept();
}
