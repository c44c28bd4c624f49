/*
 * Converts between seconds since 1970 and calendar dates, and prints them. FormatDate and
 * FormatTimeOfDay go through SplitTime, MakeDate through DaysFromCivil. Both conversions count
 * years from March in blocks of 400 years, or 146097 days, after which the calendar repeats. They
 * must share the offset 719468, the days from 1 March of year 0 to 1 January 1970, or a built date
 * would not split back into itself.
 */
#include "charts/DateFormat.h"

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// 23:59:59 on 31 December 9999: the last time with a four-digit year.
constexpr qint64 kLastSplittableTime = 253402300799;

qint64 FloorDivide(qint64 value, qint64 divisor)
{
    // Integer division truncates towards zero, so -1 / 400 is 0; the correction makes it -1, which
    // keeps yearOfEra within 0..399.
    qint64 quotient = value / divisor;
    if (value % divisor != 0 && (value < 0) != (divisor < 0))
        --quotient;
    return quotient;
}

}

qint64 CDateFormat::DaysFromCivil(qint64 year, int month, int day)
{
    // Counts years from March so that the leap day ends the year.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = FloorDivide(year, 400);
    const qint64 yearOfEra = year - era * 400;
    // March counts as month 0 and February as 11; (153 * month + 2) / 5 gives the days before that
    // month, as five months from March hold 153 days. 1 January 1970 becomes year 1969, month 10,
    // day of year 306, and the final result is 0.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool CDateFormat::SplitTime(qint64 seconds, Parts& parts)
{
    if (seconds < 0)
        seconds = 0;
    if (seconds > kLastSplittableTime)
        return false;
    const qint64 days = seconds / kSecondsPerDay;
    const qint64 secondOfDay = seconds % kSecondsPerDay;
    parts.hour = static_cast<int>(secondOfDay / 3600);
    parts.minute = static_cast<int>(secondOfDay / 60 % 60);
    parts.second = static_cast<int>(secondOfDay % 60);
    // 1 January 1970 was a Thursday.
    parts.weekDay = static_cast<int>((days + 4) % 7);

    const qint64 shifted = days + 719468;
    const qint64 era = shifted / 146097;
    const qint64 dayOfEra = shifted - era * 146097;
    // Takes the leap days out before dividing by 365, or the last days of a year could count into
    // the next. dayOfEra / 146096 is 1 only on the last day of the era, a 29 February.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    parts.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    parts.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February close a year counted from March, so they belong to the next calendar
    // year; the month has to be set before this line.
    parts.year = static_cast<int>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
    return true;
}

void CDateFormat::FormatDateParts(int year, int month, int day, QString& text, int order)
{
    if (year < 1900)
        year += year >= 50 ? 1900 : 2000;
    const int shortYear = year % 100;
    switch (order) {
    case DayMonthShortYear: text = QString::asprintf("%02d/%02d/%02d", day, month, shortYear); break;
    case MonthDayShortYear: text = QString::asprintf("%02d/%02d/%02d", month, day, shortYear); break;
    case ShortYearMonthDay: text = QString::asprintf("%02d/%02d/%02d", shortYear, month, day); break;
    case MonthDayYear: text = QString::asprintf("%02d/%02d/%04d", month, day, year); break;
    case YearMonthDay: text = QString::asprintf("%04d/%02d/%02d", year, month, day); break;
    default: text = QString::asprintf("%02d/%02d/%04d", day, month, year); break;
    }
}

int CDateFormat::FormatDate(qint64 seconds, QString& text, int order)
{
    Parts parts;
    if (!SplitTime(seconds, parts)) {
        text.clear();
        return -1;
    }
    FormatDateParts(parts.year, parts.month, parts.day, text, order);
    return parts.weekDay;
}

int CDateFormat::FormatTimeOfDay(qint64 seconds, QString& text)
{
    Parts parts;
    if (!SplitTime(seconds, parts))
        return -1;
    text = QString::asprintf("%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
    return 0;
}

qint64 CDateFormat::MakeDate(int year, int month, int day)
{
    // Reduces the year to years since 1900, so that 2024 and 24 both end as 124; the test for 70
    // below relies on this.
    if (year >= 1900)
        year -= 1900;
    if (year < 50)
        year += 100;
    // The zero time reads as "no date" to callers, so the first day of the
    // epoch is moved on by one.
    if (year == 70 && month == 1 && day == 1)
        day = 2;
    return DaysFromCivil(year + 1900, month, day) * kSecondsPerDay;
}
