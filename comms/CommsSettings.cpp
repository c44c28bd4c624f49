/*
 * Gathers a job's settings from two places: the program's settings object gives sensor type, port,
 * rate and bus range, and the settings key gives the port map. The map is read even when the
 * settings object does not exist yet.
 */
#include "comms/CommsSettings.h"

#include "common/AppSettings.h"
#include "platform/settings/Registry.h"

#include <QFile>

CommsSettings CommsSettings::FromProgram(tw::settings::Registry& registry)
{
    CommsSettings settings;
    if (const CAppSettings* app = GetAppSettings()) {
        settings.sensorType = app->sensorType;
        settings.portNumber = app->portNumber;
        settings.baudRate = quint32(app->baudRate);
        settings.busStartAddress = app->defaultBusStartAddress;
        settings.busEndAddress = app->defaultBusEndAddress;
    }
    settings.portMap = ReadPortMap(registry);
    return settings;
}

CPortMap ReadPortMap(tw::settings::Registry& registry)
{
    const CAppSettings* app = GetAppSettings();
    // These names locate the settings key, so the fallbacks let the port map be found before
    // start-up has made the settings object.
    const QString company = QString::fromLatin1(app ? app->GetCompanyName() : QByteArray("Tarvek Technologies"));
    const QString product = QString::fromLatin1(app ? app->GetProductName() : QByteArray("Tidewhirl"));
    const std::unique_ptr<tw::settings::RegistryKey> key = registry.openKey(company, product, true);
    if (!key)
        return CPortMap();
    QMap<int, QString> overrides;
    const QString section = QString::fromLatin1(CPortMap::kSettingsGroup);
    for (int port = CPortMap::kFirstPort; port <= CPortMap::kLastPort; ++port) {
        const auto value = key->value(section, QStringLiteral("COM%1").arg(port));
        // A port whose value is absent or not a string stays out of the overrides.
        if (value && value->type == tw::settings::RegistryValue::Type::String)
            overrides.insert(port, QFile::decodeName(value->data));
    }
    return CPortMap(overrides);
}
