/*
 * Puts fixed settings and a message recorder in place of the program-wide ones while an object
 * lives. A settings object publishes itself through SetAppSettings, and the word methods then fill
 * the table it owns. Both classes withdraw what they installed when destroyed, leaving none rather
 * than an earlier one, so two of a kind must not overlap.
 */
#include "ModelTestSupport.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ModelServices.h"
#include "platform/settings/MemoryRegistry.h"

namespace tw::test {

ModelSettingValues WithUnits(int units)
{
    ModelSettingValues values;
    values.jobMeasurementUnits = units;
    return values;
}

ModelSettingValues WithSensorType(int sensorType)
{
    ModelSettingValues values;
    values.sensorType = sensorType;
    return values;
}

ScopedModelSettings::ScopedModelSettings(const ModelSettingValues& values)
    : m_registry(std::make_unique<tw::settings::MemoryRegistry>())
    , m_settings(std::make_unique<CAppSettings>(*m_registry))
{
    m_settings->jobMeasurementUnits = values.jobMeasurementUnits;
    m_settings->sensorType = values.sensorType;
    m_settings->softwareMode = values.softwareMode;
    m_settings->surveySweepStarLayout = values.surveySweepStarLayout;
    // Published last, so no reader sees the defaults.
    SetAppSettings(m_settings.get());
}

ScopedModelSettings::~ScopedModelSettings()
{
    // Runs before the members are destroyed, so the global pointer never refers to a freed object.
    SetAppSettings(nullptr);
}

void ScopedModelSettings::LoadEnglishWords()
{
    m_settings->GetWordTable()->ReadWordFile(QStringLiteral(TW_PROGRAM_DIR), QStringLiteral("twhlword"), 0,
                                             CAppSettings::kWordCount);
}

void ScopedModelSettings::SetWord(int number, const QByteArray& text)
{
    m_settings->GetWordTable()->SetString(number, text);
}

CapturedMessages::CapturedMessages()
{
    tw::document::SetMessageHandler([this](const QByteArray& text) { texts.append(text); });
}

CapturedMessages::~CapturedMessages()
{
    tw::document::SetMessageHandler({});
}

}
