#include "document/ModelServices.h"

#include <QHash>

#include <cstdio>

namespace tw::document {

namespace {

ModelSettingValues& settingValues()
{
    static ModelSettingValues values;
    return values;
}

QHash<int, QByteArray>& wordTexts()
{
    static QHash<int, QByteArray> texts;
    return texts;
}

MessageHandler& messageHandler()
{
    static MessageHandler handler;
    return handler;
}

// The number of "%s" specifiers in a format, or -1 when it holds any other
// specifier (which cannot be filled with text arguments safely).
int countTextSpecifiers(const QByteArray& format)
{
    int count = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 >= format.size())
            return -1;
        const char next = format[i + 1];
        if (next == '%') {
            ++i;
            continue;
        }
        if (next != 's')
            return -1;
        ++count;
        ++i;
    }
    return count;
}

}

int JobMeasurementUnits() { return settingValues().jobMeasurementUnits; }
int SensorType() { return settingValues().sensorType; }
int SoftwareMode() { return settingValues().softwareMode; }
int SurveySweepStarLayout() { return settingValues().surveySweepStarLayout; }

void SetModelSettingValues(const ModelSettingValues& values)
{
    settingValues() = values;
}

void SetModelWordText(int number, const QByteArray& text)
{
    wordTexts().insert(number, text);
}

// A missing text shows as five stars, as everywhere in the program.
QByteArray WordText(int number)
{
    return wordTexts().value(number, QByteArrayLiteral("*****"));
}

QByteArray FormatWordText(int number, const QList<QByteArray>& arguments)
{
    const QByteArray format = WordText(number);
    if (countTextSpecifiers(format) != arguments.size()) {
        QByteArray text = format;
        for (const QByteArray& argument : arguments)
            text += ' ' + argument;
        return text;
    }
    QByteArray text;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (format[i] == '%') {
            text += arguments[next++];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

void SetMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void ShowModelMessage(const QByteArray& text)
{
    if (messageHandler()) {
        messageHandler()(text);
        return;
    }
    std::fprintf(stderr, "Tidewhirl: %s\n", text.constData());
}

}
