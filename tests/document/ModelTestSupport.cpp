#include "ModelTestSupport.h"

namespace tw::test {

ScopedModelSettings::ScopedModelSettings(const tw::document::ModelSettingValues& values)
{
    tw::document::SetModelSettingValues(values);
}

ScopedModelSettings::~ScopedModelSettings()
{
    tw::document::SetModelSettingValues({});
}

CapturedMessages::CapturedMessages()
{
    tw::document::SetMessageHandler([this](const QByteArray& text) { texts.append(text); });
}

CapturedMessages::~CapturedMessages()
{
    tw::document::SetMessageHandler({});
}

tw::document::ModelSettingValues WithUnits(int units)
{
    tw::document::ModelSettingValues values;
    values.jobMeasurementUnits = units;
    return values;
}

tw::document::ModelSettingValues WithSensorType(int sensorType)
{
    tw::document::ModelSettingValues values;
    values.sensorType = sensorType;
    return values;
}

}
