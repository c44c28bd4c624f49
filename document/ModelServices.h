#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

// The logger data model reads a handful of application settings and word
// texts, and now and then has a message for the user. It reaches all of them
// through these few calls so that the model itself stays free of windows and
// of the settings object's inner workings.
namespace tw::document {

// Unit system of the open job: 0 metres and m/s, 1 feet and ft/s.
int JobMeasurementUnits();
// Logger hardware generation, 0 to 3; steers notch codes, request flags and
// the temperature conversion.
int SensorType();
// 0 normal, 1 advanced (finer figures on screen).
int SoftwareMode();
// Non-zero: a generated survey sweep places its loggers on a circle.
int SurveySweepStarLayout();

// Values the accessors above answer with. Replaced by the application's
// settings object once it is wired in; tests set them directly.
struct ModelSettingValues {
    int jobMeasurementUnits = 0;
    int sensorType = 2;
    int softwareMode = 0;
    int surveySweepStarLayout = 0;
};
void SetModelSettingValues(const ModelSettingValues& values);

// Word texts the model uses, by number, until the word table is wired in.
void SetModelWordText(int number, const QByteArray& text);

// A word-table text by number.
QByteArray WordText(int number);

// A word-table text used as a printf-style format with "%s" arguments only.
// When the text's specifiers do not match the arguments (a careless
// translation), the text is shown followed by the arguments instead.
QByteArray FormatWordText(int number, const QList<QByteArray>& arguments);

// Messages the model cannot hand back to a caller (one box each in the
// program). Without a handler they go to the standard error stream.
using MessageHandler = std::function<void(const QByteArray& text)>;
void SetMessageHandler(MessageHandler handler);
void ShowModelMessage(const QByteArray& text);

}
