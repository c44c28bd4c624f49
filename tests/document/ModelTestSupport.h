#pragma once

#include "document/ModelServices.h"

#include <QByteArray>
#include <QList>

namespace tw::test {

// Sets the settings the logger data model reads for the life of a test and
// puts the defaults back afterwards.
class ScopedModelSettings
{
public:
    explicit ScopedModelSettings(const tw::document::ModelSettingValues& values);
    ~ScopedModelSettings();

    ScopedModelSettings(const ScopedModelSettings&) = delete;
    ScopedModelSettings& operator=(const ScopedModelSettings&) = delete;
};

// Collects the messages the model would show, one entry per box.
class CapturedMessages
{
public:
    CapturedMessages();
    ~CapturedMessages();

    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    QList<QByteArray> texts;
};

tw::document::ModelSettingValues WithUnits(int units);
tw::document::ModelSettingValues WithSensorType(int sensorType);

}
