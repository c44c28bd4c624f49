#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The tick arithmetic of chart axes, free of any window: time and index
// steps for the x axis, round steps and label formats for the y axis and for
// value axes, and the snapping of time ranges onto whole calendar steps.
namespace ChartTicks {

// The x tick step in chart x units for a plot that has room for `ticksWanted`
// labels over the shown range: whole days, hours, minutes and seconds on time
// axes (mode 0 seconds, mode 1 hundredths), a doubling step otherwise.
qint64 XTickStep(int xMode, qint64 shownRange, int ticksWanted);
// Pixels between two x ticks; the whole plot width when one tick spans the range.
double PixelsPerXTick(int plotWidth, qint64 shownRange, qint64 step);

// A round step (1, 2 or 5 times a power of ten) for a range that was scaled
// by `factor` into `scaled`, with room for `ticksWanted` ticks.
double RoundStep(double scaled, double factor, int ticksWanted);

struct YTicks
{
    double step = 1.0;
    double firstTick = 0.0;
};
using Transform = std::function<double(double)>;
// Ticks of a y range: the step is chosen in transformed units (a chart may
// show dB of its values, say) and both step and first tick are mapped back.
YTicks ComputeYTicks(double shownMin, double shownMax, int ticksWanted, const Transform& transform,
                     const Transform& inverse);
// The lowest multiple of the step at or above the minimum.
double FirstTick(double shownMin, double step);

struct LabelFormat
{
    QString format;
    int width = 8; // characters
};
// A printf format with just enough decimals for the step, and the width the
// labels of the range need; a series that is not the current one shows one
// decimal more, since its ticks fall between round values.
LabelFormat YLabelFormat(double step, double rangeMin, double rangeMax, bool current);

struct ValueTicks
{
    double low = 0.0;
    double high = 1.0;
    double step = 1.0;
    double firstTick = 0.0;
    int count = 0;
    double pixelsPerValue = 0.0;
};
ValueTicks ComputeValueTicks(double low, double high, int plotWidth, int ticksWanted);

// Prints a real with a printf format of one floating-point conversion (with
// any plain text around it); a format that is anything else prints with
// "%.1f" instead, so a bad format can never read arguments that are not there.
QString FormatReal(const QString& format, double value);

// Snaps a time range (seconds) onto whole calendar steps chosen from its
// length: the start down and, with extend, the end up. Ranges of 5 seconds
// or less are left alone.
void SnapTimeRange(qint64& start, qint64& end, bool extend);

}
