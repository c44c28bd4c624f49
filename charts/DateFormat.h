#pragma once

#include <QString>
#include <QtGlobal>

// Date and time-of-day texts for chart axes and lists. Chart times are whole
// seconds read as UTC (a calendar date is stored as 00:00 UTC of that day),
// so every split and every build here is in UTC, whatever the local zone.
class CDateFormat
{
public:
    // The day, month and year orders of the date settings; any other order
    // writes day/month/four-digit year like order 3.
    enum Order {
        DayMonthShortYear = 0,
        MonthDayShortYear = 1,
        ShortYearMonthDay = 2,
        DayMonthYear = 3,
        MonthDayYear = 4,
        YearMonthDay = 5,
    };

    // A year below 1900 is a two-digit year: 50 to 99 are 1950 to 1999, 0 to 49 are 2000 to 2049.
    static void FormatDateParts(int year, int month, int day, QString& text, int order);
    // The date of a time (a negative time counts as 0); returns the day of
    // the week (0 Sunday), or -1 with an empty text when the time lies
    // beyond the last four-digit year.
    static int FormatDate(qint64 seconds, QString& text, int order);
    // "hh:mm:ss" of the time of day; returns 0, or -1 without writing when
    // the time cannot be split.
    static int FormatTimeOfDay(qint64 seconds, QString& text);
    // 00:00 UTC of a date. Two-digit years as above; 1 January 1970 gives the
    // 2 January value, so that a date is never the zero time.
    static qint64 MakeDate(int year, int month, int day);

    // The calendar parts of a time in UTC; false when it cannot be split.
    struct Parts
    {
        int year = 1970;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int weekDay = 4;
    };
    static bool SplitTime(qint64 seconds, Parts& parts);
    // Days since 1 January 1970 of a calendar date (proleptic Gregorian).
    static qint64 DaysFromCivil(qint64 year, int month, int day);
};
