/*
 * Resolves a COM number to a device path, looking in the overrides first and then in a fixed
 * numbering. FromSettings only gathers candidates; the constructor drops numbers out of range and
 * empty paths, so GetDevicePath can use any override it finds.
 */
#include "platform/serial/PortMap.h"

#include <QSettings>

namespace {

constexpr int kBuiltInPorts = 4;
constexpr int kUsbConverterPorts = 14;

bool isPortNumber(int portNumber)
{
    return portNumber >= CPortMap::kFirstPort && portNumber <= CPortMap::kLastPort;
}

}

CPortMap::CPortMap(const QMap<int, QString>& overrides)
{
    for (auto entry = overrides.cbegin(); entry != overrides.cend(); ++entry) {
        if (isPortNumber(entry.key()) && !entry.value().isEmpty())
            m_overrides.insert(entry.key(), entry.value());
    }
}

CPortMap CPortMap::FromSettings(QSettings& settings)
{
    QMap<int, QString> overrides;
    settings.beginGroup(QString::fromLatin1(kSettingsGroup));
    for (const QString& key : settings.childKeys()) {
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool isNumber = false;
        // Converts what follows the three letters: "com7" gives 7, while "COMx" fails and is
        // skipped.
        const int portNumber = key.mid(3).toInt(&isNumber);
        if (isNumber)
            overrides.insert(portNumber, settings.value(key).toString());
    }
    // Without this the caller's settings object would stay inside the group and resolve later keys
    // there.
    settings.endGroup();
    return CPortMap(overrides);
}

QString CPortMap::GetDevicePath(int portNumber) const
{
    return m_overrides.value(portNumber, GetDefaultDevicePath(portNumber));
}

QString CPortMap::GetDefaultDevicePath(int portNumber)
{
    if (!isPortNumber(portNumber))
        return {};
    // COM5 has index 4 and becomes ttyUSB0; COM19 has index 18, which is 4 + 14, and becomes
    // ttyACM0.
    const int index = portNumber - 1;
    if (index < kBuiltInPorts)
        return QStringLiteral("/dev/ttyS%1").arg(index);
    if (index < kBuiltInPorts + kUsbConverterPorts)
        return QStringLiteral("/dev/ttyUSB%1").arg(index - kBuiltInPorts);
    return QStringLiteral("/dev/ttyACM%1").arg(index - kBuiltInPorts - kUsbConverterPorts);
}
