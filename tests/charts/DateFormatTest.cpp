/*
 * Checks the conversions between seconds since 1970 and date or time text, all in UTC, against
 * fixed expected values. Several tests loop over a table of rows and stream the row's input into
 * the failure message, so that a failing row can be told apart. The tests share no data, but the
 * time zone one changes TZ for the whole process and has to put it back.
 */
#include "charts/DateFormat.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(DateFormat, EveryOrderWritesItsDayMonthYear)
{
    struct Row { int order; const char* text; };
    // Day 5, month 3 and year 09 all differ, so any two swapped parts show. Orders 6 and -1 must
    // give the same text as order 3.
    const Row rows[] = {
        {0, "05/03/09"}, {1, "03/05/09"}, {2, "09/03/05"}, {3, "05/03/2009"},
        {4, "03/05/2009"}, {5, "2009/03/05"}, {6, "05/03/2009"}, {-1, "05/03/2009"},
    };
    for (const Row& row : rows) {
        QString text;
        CDateFormat::FormatDateParts(2009, 3, 5, text, row.order);
        EXPECT_EQ(text, QString::fromLatin1(row.text)) << "order " << row.order;
    }
}

TEST(DateFormat, TwoDigitYearsAreWidenedAroundFifty)
{
    struct Row { int year; const char* fourDigits; const char* twoDigits; };
    // Years below 100 split at 50: 49 becomes 2049 and 50 becomes 1950. 2100 is already whole, and
    // its short form keeps the last two digits, "00".
    const Row rows[] = {{99, "1999", "99"}, {7, "2007", "07"}, {50, "1950", "50"}, {49, "2049", "49"}, {2100, "2100", "00"}};
    for (const Row& row : rows) {
        QString text;
        CDateFormat::FormatDateParts(row.year, 12, 31, text, CDateFormat::YearMonthDay);
        EXPECT_EQ(text, QString::fromLatin1(row.fourDigits) + "/12/31") << row.year;
        CDateFormat::FormatDateParts(row.year, 12, 31, text, CDateFormat::ShortYearMonthDay);
        EXPECT_EQ(text, QString::fromLatin1(row.twoDigits) + "/12/31") << row.year;
    }
}

TEST(DateFormat, TimeOfDayIsUtcAndNegativeTimesCountAsZero)
{
    QString text;
    // 3661 is 3600 + 60 + 1, so every field needs its leading zero.
    EXPECT_EQ(CDateFormat::FormatTimeOfDay(3661, text), 0);
    EXPECT_EQ(text, "01:01:01");
    EXPECT_EQ(CDateFormat::FormatTimeOfDay(-5, text), 0);
    EXPECT_EQ(text, "00:00:00");
    EXPECT_EQ(CDateFormat::FormatTimeOfDay(86399, text), 0);
    EXPECT_EQ(text, "23:59:59");
}

TEST(DateFormat, FormatDateReturnsTheWeekDayAndWorksPast2038)
{
    struct Row { qint64 seconds; int weekDay; const char* text; };
    const Row rows[] = {
        {0, 4, "01/01/1970"},                      // a Thursday
        {-100, 4, "01/01/1970"},
        {1236211200 + 45000, 4, "05/03/2009"},     // Thursday 5 March 2009, 12:30
        {4102444800, 5, "01/01/2100"},             // after 32-bit time runs out
        {951782400, 2, "29/02/2000"},              // the leap day of a century divisible by 400
        {253402300799, 5, "31/12/9999"},
    };
    for (const Row& row : rows) {
        QString text;
        EXPECT_EQ(CDateFormat::FormatDate(row.seconds, text, CDateFormat::DayMonthYear), row.weekDay) << row.seconds;
        EXPECT_EQ(text, QString::fromLatin1(row.text)) << row.seconds;
    }
}

TEST(DateFormat, TimesBeyondTheLastFourDigitYearCannotBeSplit)
{
    // 253402300800 is one second past 31/12/9999 23:59:59. On that failure FormatDate empties the
    // text, whereas FormatTimeOfDay leaves it as it was.
    QString text = "old";
    EXPECT_EQ(CDateFormat::FormatDate(253402300800, text, 0), -1);
    EXPECT_TRUE(text.isEmpty());
    text = "kept";
    EXPECT_EQ(CDateFormat::FormatTimeOfDay(253402300800, text), -1);
    EXPECT_EQ(text, "kept");
}

TEST(DateFormat, MakeDateGivesMidnightUtc)
{
    struct Row { int year; int month; int day; qint64 seconds; };
    // 1 March 1970 is 59 days of 86400 seconds, 5097600, so the one-day shift of 1 January does
    // not carry over to later dates. Year 109 counts from 1900 and gives 2009.
    const Row rows[] = {
        {1970, 1, 1, 86400},         // never the zero time
        {70, 1, 1, 86400},
        {1970, 3, 1, 5097600},
        {2009, 3, 5, 1236211200},
        {9, 3, 5, 1236211200},
        {109, 3, 5, 1236211200},
        {99, 12, 31, 946598400},
        {2100, 1, 1, 4102444800},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CDateFormat::MakeDate(row.year, row.month, row.day), row.seconds)
            << row.year << "-" << row.month << "-" << row.day;
}

TEST(DateFormat, MakeDateIsTheSameInEveryTimeZone)
{
    const QByteArray saved = qgetenv("TZ");
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        qputenv("TZ", zone);
        // The C library may keep the old zone until tzset reads TZ again.
        tzset();
        EXPECT_EQ(CDateFormat::MakeDate(2009, 3, 5), 1236211200) << zone;
        QString text;
        CDateFormat::FormatTimeOfDay(1236211200, text);
        EXPECT_EQ(text, "00:00:00") << zone;
    }
    // A null array means TZ was unset, which differs from set but empty. The checks above do not
    // stop the test, so this always runs after them.
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}
