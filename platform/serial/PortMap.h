#pragma once

#include <QMap>
#include <QString>

class QSettings;

// Which device file stands behind each port name "COM1" to "COM32".
//
// Without overrides COM1 to COM4 are the built-in UARTs /dev/ttyS0 to
// /dev/ttyS3, COM5 to COM18 the USB serial converters /dev/ttyUSB0 to
// /dev/ttyUSB13 and COM19 to COM32 the USB modem-class ports /dev/ttyACM0 to
// /dev/ttyACM13. The numbering is fixed rather than handed out to whatever is
// plugged in, so a configured port number keeps meaning the same device when
// another one is unplugged. Any entry may be pointed at another path (a
// /dev/serial/by-id link, a pseudo-terminal).
class CPortMap
{
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 32;
    static constexpr auto kSettingsGroup = "Comms Port Map";

    CPortMap() = default;
    // Overrides by COM number; numbers outside 1..32 and empty paths are ignored.
    explicit CPortMap(const QMap<int, QString>& overrides);

    // Reads the overrides from the settings group "Comms Port Map", one value
    // "COM<n>" = path per overridden port.
    static CPortMap FromSettings(QSettings& settings);

    // Empty when the number lies outside 1..32.
    QString GetDevicePath(int portNumber) const;
    static QString GetDefaultDevicePath(int portNumber);

private:
    QMap<int, QString> m_overrides;
};
