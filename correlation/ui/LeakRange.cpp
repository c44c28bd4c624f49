/*
 * Turns a result's confidence and leak position into a highlight and supplies its colours. Each
 * call fetches the settings afresh, so nothing is cached here.
 */
#include "correlation/ui/LeakRange.h"

#include "common/AppSettings.h"

namespace LeakRange {

bool Contains(float confidence)
{
    const CAppSettings* settings = GetAppSettings();
    if (!settings || !settings->leakLocationRangeEnable)
        return false;
    // A double holds each 32-bit unsigned limit exactly, which a float could not.
    const double from = quint32(settings->leakLocationRangeFrom);
    const double to = quint32(settings->leakLocationRangeTo);
    return from <= confidence && confidence < to;
}

Highlight Classify(float confidence, float position, float length)
{
    if (!Contains(confidence))
        return Highlight::None;
    // With 5 percent of a length of 200 the bracket is 10, so positions up to 10 and from 190 on
    // are out of brackets.
    const float bracket = float(OutOfBracketsPercent()) * length * 0.01f;
    if (OutOfBracketsEnabled() && (position <= bracket || length - position <= bracket))
        return Highlight::OutOfBrackets;
    return Highlight::InRange;
}

QColor FromSetting(qint32 value)
{
    const auto bits = quint32(value);
    // 0x00FF8000 gives red 0, green 128 and blue 255; the top byte is ignored.
    return QColor(int(bits & 0xff), int((bits >> 8) & 0xff), int((bits >> 16) & 0xff));
}

QColor RangeColour()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? FromSetting(settings->leakLocationRangeRgb) : QColor(Qt::black);
}

QColor OutOfBracketsColour()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? FromSetting(settings->outOfBracketsRgb) : QColor(Qt::black);
}

bool OutOfBracketsEnabled()
{
    const CAppSettings* settings = GetAppSettings();
    return settings && settings->outOfBracketsEnable;
}

int OutOfBracketsPercent()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->outOfBracketsPercent : 0;
}

}
