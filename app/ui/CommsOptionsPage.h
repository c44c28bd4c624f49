#pragma once

#include "app/ui/OptionsPage.h"

class CPortListBox;
class CPortScanner;
class CSensorTypeBox;
class QPushButton;

// The Options sheet's tab of how the loggers are reached: the sensor type,
// the port (every port COM1 to COM32 with its state, or the one picked in
// the Comms Ports dialog that "Find Ports..." opens), whether the user
// confirms clock synchronisations and whether the USB serial ports are
// watched. The bus addresses and the baud rate are kept as stored: nothing
// on the page edits them.
class CCommsOptionsPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 201;
    static constexpr int kSensorTypeList = 215;
    static constexpr int kPortList = 1366;
    static constexpr int kWatchUsbBox = 1375;
    static constexpr int kDetailedSetupBox = 1172;
    static constexpr int kQuickSetupBox = 1173;
    static constexpr int kFindPortsButton = 1314;

    CCommsOptionsPage(const CPortScanner& scanner, QWidget* parent);

    bool Validate() override;
    void OnOK() override;
    // "Find Ports...": the Comms Ports dialog; the port double-clicked there
    // becomes the page's port, without probing the ports again.
    void OnFindPorts();

    CPortListBox* PortList() const { return m_portList; }
    CSensorTypeBox* SensorTypeList() const { return m_sensorTypes; }

private:
    const CPortScanner& m_scanner;
    CSensorTypeBox* m_sensorTypes;
    CPortListBox* m_portList;
    int m_sensorType;
    int m_portNumber;
    int m_watchUsb;
    int m_confirmDetailed;
    int m_confirmQuick;
};
