/*
 * Chooses tick steps, first ticks and label formats from a range and the number of ticks wanted. A
 * time axis starts from a step of one day, which is doubled when it gives too many ticks and
 * refined down a ladder when it gives too few. Y and value axes scale their range to a number in
 * the hundreds, let RoundStep pick a step on that number and divide the scaling factor out again.
 * No function keeps changing state, so they can be called in any order.
 */
#include "charts/ChartTicks.h"

#include "charts/DateFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace ChartTicks {

namespace {

using Ladder = std::array<std::pair<qint64, qint64>, 12>;

// Steps that fall on whole hours, minutes and seconds, each with the next
// finer one; a zero pair ends a ladder.
constexpr Ladder kSecondsLadder = {{{10800, 3600}, {3600, 1800}, {1800, 900}, {900, 300}, {300, 60}, {60, 30},
                                    {30, 15}, {15, 5}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
// The first rungs are the seconds ladder times 100; the later ones go on below 5 s, down to 5
// hundredths. All twelve pairs are in use, so this ladder has no zero pair.
constexpr Ladder kHundredthsLadder = {{{1080000, 360000}, {360000, 180000}, {180000, 90000}, {90000, 30000},
                                       {30000, 6000}, {6000, 3000}, {3000, 1500}, {1500, 500}, {500, 100},
                                       {100, 50}, {50, 10}, {10, 5}}};

constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kDayHundredths = 8640000;

qint64 NextOnLadder(const Ladder& ladder, qint64 step)
{
    for (const auto& [from, to] : ladder)
        if (from == step && from != 0)
            return to;
    return 0;
}

// Ends on the finest step that still gives fewer ticks than wanted. With 3600 s shown and 10
// wanted, the ladder goes 10800, 3600, 1800, 900 and stops, since 300 would give 12.
qint64 RefineStep(int xMode, qint64 step, qint64 range, int ticksWanted)
{
    if (xMode == 0 || xMode == 1) {
        // Halve a day down to a quarter of a day first.
        const qint64 quarterDay = xMode == 0 ? kDaySeconds / 8 : kDayHundredths / 8;
        // 2 * range / step is the tick count after one more halving. Halving a day ends on 10800
        // s, or 1080000 hundredths, the first rung of the ladder, so the lookup below can carry on
        // from there.
        while (step > quarterDay && ticksWanted > 2 * range / step)
            step /= 2;
        if (step > quarterDay)
            return step;
    }
    const Ladder* ladder = xMode == 0 ? &kSecondsLadder : xMode == 1 ? &kHundredthsLadder : nullptr;
    while (true) {
        const qint64 smaller = ladder != nullptr ? NextOnLadder(*ladder, step) : 0;
        // With no finer rung the step stays, unless the range has fewer units than ticks wanted:
        // an index range of 5 with 10 wanted gets step 1.
        if (smaller == 0)
            return range < ticksWanted ? 1 : step;
        if (ticksWanted <= range / smaller)
            return step;
        step = smaller;
    }
}

int DecimalsFor(double step)
{
    double magnitude = std::fabs(step);
    if (!std::isfinite(magnitude) || magnitude == 0.0)
        return 0;
    int decimals = 0;
    // 40 decimals go below the smallest step a 32-bit real can hold.
    while (magnitude < 10.0 && decimals < 40) {
        magnitude *= 10.0;
        ++decimals;
    }
    // 0.5 grows to 50 in two rounds, and its trailing zero takes one decimal off again; 0.25 grows
    // to 25 and keeps both.
    if (decimals > 0 && static_cast<qint64>(magnitude) % 10 == 0)
        --decimals;
    return decimals;
}

qint64 StartOfDay(qint64 seconds)
{
    return seconds < 0 ? 0 : seconds - seconds % kDaySeconds;
}

qint64 StartOfMonth(qint64 seconds)
{
    CDateFormat::Parts parts;
    if (!CDateFormat::SplitTime(seconds, parts))
        return StartOfDay(seconds);
    return CDateFormat::DaysFromCivil(parts.year, parts.month, 1) * kDaySeconds;
}

qint64 SnapStep(qint64 length)
{
    constexpr std::array<qint64, 9> steps = {86400, 3600, 1800, 900, 300, 60, 30, 15, 5};
    for (qint64 step : steps)
        if (length > step)
            return step;
    return 0;
}

}

qint64 XTickStep(int xMode, qint64 shownRange, int ticksWanted)
{
    // With a negative count the doubling below would never end, as the quotient stops falling at
    // 0.
    const int wanted = std::max(1, ticksWanted);
    qint64 step = xMode == 1 ? kDayHundredths : (xMode == 2 || xMode == 3) ? shownRange : kDaySeconds;
    // An empty or reversed range on an index axis still needs a step to divide by.
    if (step < 1)
        step = 1;
    if (shownRange / step > wanted) {
        while (shownRange / step > wanted)
            step *= 2;
        return step;
    }
    if (shownRange / step < wanted / 2)
        step = RefineStep(xMode, step, shownRange, wanted);
    return step;
}

double PixelsPerXTick(int plotWidth, qint64 shownRange, qint64 step)
{
    const qint64 ticks = step > 0 ? shownRange / step : 0;
    if (ticks <= 0)
        return plotWidth;
    return static_cast<double>(plotWidth) / static_cast<double>(ticks);
}

double RoundStep(double scaled, double factor, int ticksWanted)
{
    const int wanted = std::max(1, ticksWanted);
    const double whole = std::trunc(scaled);
    // The + 2 makes up for both truncations, so that the power of ten exceeds scaled / wanted. A
    // fifth or half of it is taken if that still counts fewer steps than wanted. For 844 with 10
    // wanted, least is 86, the power 100 and tens 8, so 100 stays.
    const double least = std::trunc(whole / wanted) + 2;
    double power = 1.0;
    while (power < least && std::isfinite(power))
        power *= 10.0;
    const double tens = std::trunc(whole / power);
    double step = power;
    if (tens * 5 < wanted && power > 1)
        step = power / 5;
    else if (tens * 2 < wanted && power > 1)
        step = power / 2;
    return step / factor;
}

double FirstTick(double shownMin, double step)
{
    if (step == 0.0 || !std::isfinite(step))
        return shownMin;
    // trunc goes towards zero: 189 with step 25 gives 175, below the minimum, and moves up to 200,
    // while -7.5 with step 5 gives -5, already inside.
    double first = std::trunc(shownMin / step) * step;
    if (first < shownMin)
        first += step;
    return first;
}

YTicks ComputeYTicks(double shownMin, double shownMax, int ticksWanted, const Transform& transform,
                     const Transform& inverse)
{
    // With transforms that change nothing, the range 189 to 400 doubles from 211 to 844 with
    // factor 4; RoundStep turns its 100 into step 25, and the first tick is 200.
    double scaled = std::fabs(transform(shownMax - shownMin));
    double factor = 1.0;
    // Scale the range into 500..1000 (by tens, then doubling) so that a
    // whole number of it picks the step.
    while (scaled < 100.0) {
        const double next = scaled * 10.0;
        // Zero times ten is still zero, so an empty range would loop for ever; 1e38 replaces it
        // and the next loop scales that down.
        if (next == scaled) {
            scaled = 1e38;
            break;
        }
        scaled = next;
        factor *= 10.0;
    }
    while (scaled > 1000.0) {
        const double next = scaled * 0.1;
        if (next == scaled) {
            scaled = 1e38;
            break;
        }
        scaled = next;
        factor *= 0.1;
    }
    while (scaled < 500.0) {
        scaled *= 2.0;
        factor *= 2.0;
    }
    YTicks ticks;
    const double step = RoundStep(scaled, factor, ticksWanted);
    const double first = FirstTick(transform(shownMin), step);
    ticks.step = inverse(step);
    ticks.firstTick = inverse(first);
    return ticks;
}

LabelFormat YLabelFormat(double step, double rangeMin, double rangeMax, bool current)
{
    const int decimals = DecimalsFor(step) + (current ? 0 : 1);
    LabelFormat label;
    label.format = QString::asprintf("%%.%df", decimals);
    const qsizetype longest = std::max(QString::asprintf(qPrintable(label.format), rangeMin).size(),
                                       QString::asprintf(qPrintable(label.format), rangeMax).size());
    label.width = std::max(8, static_cast<int>(longest) + 1);
    if (label.width > 11) {
        // Drops as many decimals as the width overshoots: 123 with 8 decimals needs width 13, so 6
        // remain. With fewer than 5 decimals it is mostly the digits before the point that are
        // long, and the exponent form shortens those.
        if (decimals >= 5)
            label.format = QString::asprintf("%%.%df", std::max(0, decimals + 11 - label.width));
        else
            label.format = QString::asprintf("%%.%de", 4);
        label.width = 11;
    }
    return label;
}

ValueTicks ComputeValueTicks(double low, double high, int plotWidth, int ticksWanted)
{
    ValueTicks ticks;
    if (high == low)
        high = low + 1;
    ticks.low = low;
    ticks.high = high;
    double scaled = std::fabs(high - low);
    double factor = 1.0;
    while (scaled < 100.0 && scaled * 10.0 != scaled) {
        scaled *= 10.0;
        factor *= 10.0;
    }
    while (scaled > 1000.0 && std::isfinite(scaled)) {
        scaled *= 0.1;
        factor *= 0.1;
    }
    ticks.step = RoundStep(scaled, factor, ticksWanted);
    ticks.firstTick = std::trunc(low * factor) / factor;
    const double span = (std::max(low, high) - ticks.firstTick) / ticks.step;
    // The cap keeps the cast within int range. For 0 to 100 with 10 ticks wanted the step is 20,
    // the span 5 and the count 6, as both ends carry a tick.
    ticks.count = std::isfinite(span) && span >= 0 ? static_cast<int>(std::min(span, 1e6)) + 1 : 0;
    ticks.pixelsPerValue = plotWidth / (high - low);
    return ticks;
}

void SnapTimeRange(qint64& start, qint64& end, bool extend)
{
    const qint64 length = end - start;
    const qint64 step = SnapStep(length);
    if (step == 0)
        return;
    // Ranges longer than a month snap from the first of the month so that
    // day ticks line up with the calendar.
    const bool fromMonth = length > 2678400;
    // A range from 10:07 to 10:52 lasts 2700 s and gets step 1800: the start moves to 10:00 and,
    // with extend, the end to 11:00.
    const auto snapDown = [&](qint64 time) {
        const qint64 base = fromMonth ? StartOfMonth(time) : StartOfDay(time);
        return base + step * ((time - base) / step);
    };
    start = snapDown(start);
    if (extend) {
        qint64 snapped = snapDown(end);
        if (snapped < end)
            snapped += step;
        end = snapped;
    }
}

QString FormatReal(const QString& format, double value)
{
    // Accepts "%.1f dB" but neither "%d", a "*" width nor two conversions, each of which would
    // read an argument other than the one double passed.
    static const QRegularExpression oneRealConversion(
        QStringLiteral("^([^%]|%%)*%[-+ 0#]*[0-9]{0,3}(\\.[0-9]{1,3})?[fFeEgG]([^%]|%%)*$"));
    if (!oneRealConversion.match(format).hasMatch())
        return QString::asprintf("%.1f", value);
    return QString::asprintf(qPrintable(format), value);
}

}
