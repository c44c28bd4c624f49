/*
 * Gives the data model its settings, word texts and message output, with a fallback for each while
 * its source is absent. Settings are fetched again on each call, so a change shows at the next
 * call.
 */
#include "document/ModelServices.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"

#include <cstdio>

namespace tw::document {

namespace {

// "Sensor Type" defaults to the second logger generation.
constexpr int kDefaultSensorType = 2;

MessageHandler& messageHandler()
{
    // Built on first use, so a handler can be installed even during static initialisation
    // elsewhere.
    static MessageHandler handler;
    return handler;
}

}

int JobMeasurementUnits()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->jobMeasurementUnits : CAppSettings::kUnitsMetric;
}

int SensorType()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->sensorType : kDefaultSensorType;
}

int SoftwareMode()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->softwareMode : 0;
}

int SurveySweepStarLayout()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->surveySweepStarLayout : 0;
}

QByteArray WordText(int number)
{
    const CWordTable* table = GetWordTable();
    return table ? table->GetString(number) : QByteArray(CWordTable::kMissingText);
}

void SetMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void ShowModelMessage(const QByteArray& text)
{
    // An empty handler tests false, so installing one sends messages back to standard error.
    if (messageHandler()) {
        messageHandler()(text);
        return;
    }
    std::fprintf(stderr, "Tidewhirl: %s\n", text.constData());
}

}
