/*
 * Edits a working copy of the communication settings. The constructor copies the stored values
 * into members and sets the controls from them, Validate reads the controls back into the members,
 * and OnOK writes the members to the settings. Validate therefore has to run before OnOK, or
 * changes made in the controls are not stored. Until OnOK, the code here leaves the stored
 * settings alone.
 */
#include "app/ui/CommsOptionsPage.h"

#include "app/ui/AppWords.h"
#include "app/ui/PortListBox.h"
#include "app/ui/SensorTypeBox.h"
#include "comms/PortScanner.h"
#include "comms/ui/CommsPortsDlg.h"
#include "common/AppSettings.h"
#include "platform/ui/DataExchange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWordEquipment = 140;
constexpr int kWordPort = 180;
constexpr int kWordWatchUsb = 632;
constexpr int kWordSynchronisation = 133;
constexpr int kWordDetailedSetup = 134;
constexpr int kWordQuickSetup = 135;
constexpr int kWordFindPorts = 540;

}

// The scanner is held by reference and used again by OnFindPorts, so it must outlive the page.
CCommsOptionsPage::CCommsOptionsPage(const CPortScanner& scanner, QWidget* parent)
    : COptionsPage(kDialogId, parent), m_scanner(scanner), m_sensorTypes(Numbered(kSensorTypeList, new CSensorTypeBox(this))),
      m_portList(Numbered(kPortList, new CPortListBox(this)))
{
    const CAppSettings& s = *GetAppSettings();
    m_sensorType = s.sensorType;
    m_portNumber = s.portNumber;
    m_watchUsb = s.monitorUsbPorts;
    m_confirmDetailed = s.confirmSynchronisationDetailedSetup;
    m_confirmQuick = s.confirmSynchronisationQuickSetup;
    // A stored type outside the list selects nothing (-1) instead of a wrong entry; Validate then
    // leaves the number untouched, so an unknown type survives OK.
    m_sensorTypes->setCurrentIndex(m_sensorType >= 0 && m_sensorType < m_sensorTypes->count() ? m_sensorType : -1);
    m_portList->Fill(scanner, m_portNumber);

    QPushButton* findPorts = AddButton(kFindPortsButton, AppWord(kWordFindPorts));
    connect(findPorts, &QPushButton::clicked, this, &CCommsOptionsPage::OnFindPorts);
    QGroupBox* synchronisation = AddGroup(1174, kWordSynchronisation);
    auto* synchronisationBoxes = new QVBoxLayout(synchronisation);
    synchronisationBoxes->addWidget(AddCheckBox(kDetailedSetupBox, kWordDetailedSetup, m_confirmDetailed != 0));
    synchronisationBoxes->addWidget(AddCheckBox(kQuickSetupBox, kWordQuickSetup, m_confirmQuick != 0));

    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1139, kWordEquipment), 0, 0);
    layout->addWidget(m_sensorTypes, 0, 1);
    layout->addWidget(AddLabel(1135, kWordPort), 1, 0);
    layout->addWidget(m_portList, 1, 1);
    layout->addWidget(findPorts, 1, 2);
    layout->addWidget(AddCheckBox(kWatchUsbBox, kWordWatchUsb, m_watchUsb != 0), 2, 0, 1, 3);
    layout->addWidget(synchronisation, 3, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);
}

void CCommsOptionsPage::OnFindPorts()
{
    CCommsPortsDlg dialog(this, m_scanner.GetPortMap(), m_scanner.GetSysfsRoot());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Rows count from 0 and ports from 1, so row 4 is port 5. The list is refilled with the new
    // number because Validate later takes the port from the list's selection.
    m_portNumber = dialog.GetPickedRow() + 1;
    m_portList->Fill(m_scanner, m_portNumber);
}

bool CCommsOptionsPage::Validate()
{
    tw::ui::DataExchange exchange(true);
    // A list the user left without a choice keeps the stored value.
    if (m_sensorTypes->currentIndex() >= 0)
        exchange.comboIndex(m_sensorTypes, m_sensorType);
    // Without a positive port selected, the number from the settings or from the last accepted
    // dialog stays.
    if (const int port = m_portList->SelectedPort(); port > 0)
        m_portNumber = port;
    exchange.check(FindControl<QCheckBox>(kWatchUsbBox), m_watchUsb);
    exchange.check(FindControl<QCheckBox>(kDetailedSetupBox), m_confirmDetailed);
    exchange.check(FindControl<QCheckBox>(kQuickSetupBox), m_confirmQuick);
    // The list and port steps above may be skipped without failing the page; only a failed
    // exchange makes this false.
    return !exchange.failed();
}

void CCommsOptionsPage::OnOK()
{
    CAppSettings& s = *GetAppSettings();
    s.sensorType = m_sensorType;
    s.portNumber = m_portNumber;
    s.monitorUsbPorts = m_watchUsb ? 1 : 0;
    s.confirmSynchronisationDetailedSetup = m_confirmDetailed;
    s.confirmSynchronisationQuickSetup = m_confirmQuick;
}
