#pragma once

#include <QDialog>

class CPortListBox;
class CPortScanner;
class CSensorTypeBox;

// Offered when a suitcase was plugged in or searched for: the ports COM1 to
// COM32 with the first connected suitcase's USB port chosen and the sensor
// type set to suitcases on USB. Select stores the port and the sensor type
// and writes the configuration file.
class CFoundUSBDeviceDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 368;
    static constexpr int kSensorTypeList = 215;
    static constexpr int kPortList = 1366;

    CFoundUSBDeviceDlg(const CPortScanner& scanner, QWidget* parent = nullptr);

    // IDOK once the settings were stored, or IDCANCEL.
    int DoModal();
    void OnOK();

    CPortListBox* PortList() const { return m_ports; }
    CSensorTypeBox* SensorTypeList() const { return m_sensorTypes; }
    int GetPortNumber() const { return m_portNumber; }
    int GetSensorType() const { return m_sensorType; }

private:
    CSensorTypeBox* m_sensorTypes;
    CPortListBox* m_ports;
    int m_portNumber;
    int m_sensorType;
};
