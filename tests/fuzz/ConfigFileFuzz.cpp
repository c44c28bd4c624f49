// The configuration file: whatever the settings read from it (or, from a
// damaged one, their defaults) they write again, and the file they write
// reads back to the same file when written once more.

#include "FuzzSupport.h"

#include "common/AppSettings.h"

std::vector<QByteArray> FuzzSeeds()
{
    tw::fuzz::SetUp();
    CAppSettings* settings = GetAppSettings();
    settings->SaveConfig();
    const QByteArray defaults = tw::fuzz::ReadFile(QString::fromLatin1(CAppSettings::kConfigFileName));
    settings->baudRate = 9600;
    settings->materialNames[1] = "Polyethylene";
    settings->SaveConfig();
    return {defaults, tw::fuzz::ReadFile(QString::fromLatin1(CAppSettings::kConfigFileName))};
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = QString::fromLatin1(CAppSettings::kConfigFileName);
    tw::fuzz::WriteFile(path, data, size);
    CAppSettings* settings = GetAppSettings();
    settings->LoadDefaultsAndConfig();
    settings->SaveConfig();
    const QByteArray saved = tw::fuzz::ReadFile(path);
    tw::fuzz::Check(settings->LoadDefaultsAndConfig() == 1);
    settings->SaveConfig();
    tw::fuzz::Check(tw::fuzz::ReadFile(path) == saved);
    return 0;
}
