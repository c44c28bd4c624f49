#pragma once

#include <QByteArray>

#include <functional>

// The logger data model reads a handful of application settings and word
// texts, and now and then has a message for the user. It reaches them
// through these few calls, so that the model itself stays free of windows.
// Before start-up has made the settings object, the settings read as their
// configuration defaults and word texts as missing ("*****").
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

// A word-table text by number.
QByteArray WordText(int number);

// Messages the model cannot hand back to a caller (one box each in the
// program, which installs a handler). Without a handler they go to the
// standard error stream.
using MessageHandler = std::function<void(const QByteArray& text)>;
void SetMessageHandler(MessageHandler handler);
void ShowModelMessage(const QByteArray& text);

}
