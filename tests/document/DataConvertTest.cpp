/*
 * Checks the conversions of CDataConvert between the logger's packed bytes and codes, and the
 * values and texts shown to the user. Most tests walk a table of rows and compare one call per
 * direction; many checks print the row's input, so a failure names its row. The conversions that
 * depend on units, sensor type or software mode take no such argument. They read it from the
 * current settings, so a ScopedModelSettings must be alive before the call, and the loops create
 * one per row.
 */
#include "document/DataConvert.h"

#include "ModelTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <array>

using tw::test::ScopedModelSettings;
using tw::test::WithSensorType;
using tw::test::WithUnits;

namespace {

QDateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return CDataConvert::MakeLocalTime(year, month, day, hour, minute, second);
}

// The six bytes run from second, minute and hour to day, month and year code. Taking the array by
// value lets a test pass a braced list that lives until the call returns.
QDateTime UnpackTime(std::array<uchar, 6> packed)
{
    return CDataConvert::UnpackLoggerTime(packed.data());
}

}

TEST(DataConvert, YearCodesUnpackInsideTheClockRangeElse1980)
{
    struct Row { uchar code; int year; };
    // Codes 0 to 37 count from 2000 and codes 71 to 137 from 1900, so 10 and 110 both mean 2010.
    // The rows sit on both sides of each limit, where the year falls back to 1980 but the other
    // fields are kept.
    const Row rows[] = {
        {0, 2000}, {10, 2010}, {37, 2037}, {38, 1980}, {50, 1980}, {51, 1980}, {70, 1980},
        {71, 1971}, {99, 1999}, {100, 2000}, {137, 2037}, {138, 1980}, {255, 1980},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UnpackTime({5, 4, 3, 2, 1, row.code}), Local(row.year, 1, 2, 3, 4, 5)) << int {row.code};
        const uchar date[3] = {2, 1, row.code};
        EXPECT_EQ(CDataConvert::UnpackLoggerDate(date), Local(row.year, 1, 2)) << int {row.code};
    }
}

TEST(DataConvert, OutOfRangeMonthAndDayUnpackAsOne)
{
    // Only the bad field is replaced: month 13 or 0 becomes January and keeps day 15, while day 0
    // or 32 becomes the 1st and keeps June.
    EXPECT_EQ(UnpackTime({0, 0, 12, 15, 13, 110}), Local(2010, 1, 15, 12));
    EXPECT_EQ(UnpackTime({0, 0, 12, 15, 0, 110}), Local(2010, 1, 15, 12));
    EXPECT_EQ(UnpackTime({0, 0, 12, 0, 6, 110}), Local(2010, 6, 1, 12));
    EXPECT_EQ(UnpackTime({0, 0, 12, 32, 6, 110}), Local(2010, 6, 1, 12));
}

TEST(DataConvert, PackedTimesRoundTripOverTheClockRange)
{
    // Steps of 3 hit both ends of the range, 1971 and 2037. The remainders vary the other fields,
    // and the day stays within 28 so that it exists in every month. 1971 gives 12 April, 03:51:57.
    for (int year = 1971; year <= 2037; year += 3) {
        const QDateTime time = Local(year, (year % 12) + 1, (year % 28) + 1, year % 24, year % 60, (year * 7) % 60);
        std::array<uchar, 6> packed {};
        CDataConvert::PackLoggerTime(time, packed.data());
        // Packing uses the codes counted from 1900, so 2037 is stored as 137 and not as 37.
        EXPECT_EQ(packed[5], (year - 1900) % 256);
        EXPECT_EQ(UnpackTime(packed), time) << year;

        uchar date[3] = {};
        CDataConvert::PackLoggerDate(time, date);
        // The date form drops the time of day, so midnight is expected.
        EXPECT_EQ(CDataConvert::UnpackLoggerDate(date), Local(year, (year % 12) + 1, (year % 28) + 1)) << year;
    }
}

TEST(DataConvert, InvalidTimesPackAsTheNoTimePattern)
{
    std::array<uchar, 6> packed {};
    CDataConvert::PackLoggerTime(QDateTime(), packed.data());
    EXPECT_EQ(packed, (std::array<uchar, 6> {255, 255, 255, 0, 0, 148}));
    // Starting from ones shows that the zeros in the result were written by the call.
    std::array<uchar, 3> date {1, 1, 1};
    CDataConvert::PackLoggerDate(QDateTime(), date.data());
    EXPECT_EQ(date, (std::array<uchar, 3> {0, 0, 148}));
}

TEST(DataConvert, RatesAndCodesDivideTheLoggerClocks)
{
    // Rate and divisor multiply to 1843200, so 384 gives 4800 and 65535 gives 28 with the fraction
    // dropped. Zero yields zero instead of a division by zero.
    EXPECT_EQ(CDataConvert::DivisorToRate(384), 4800u);
    EXPECT_EQ(CDataConvert::DivisorToRate(0), 0u);
    EXPECT_EQ(CDataConvert::DivisorToRate(65535), 28u);
    EXPECT_EQ(CDataConvert::DivisorToRate16(4800), 384);
    EXPECT_EQ(CDataConvert::DivisorToRate16(0), 0);
    EXPECT_EQ(CDataConvert::DivisorToRate16(1), 65535);  // would not fit: the largest 16-bit value
    // The same scheme with the product 18432: 9 gives 2048. CodeToRate8 goes back from rate to
    // code, and a rate of 50 would need 368, so it is held at 255.
    EXPECT_EQ(CDataConvert::CodeToRate(9), 2048u);
    EXPECT_EQ(CDataConvert::CodeToRate(0), 0u);
    EXPECT_EQ(CDataConvert::CodeToRate8(2048), 9);
    EXPECT_EQ(CDataConvert::CodeToRate8(0), 0);
    EXPECT_EQ(CDataConvert::CodeToRate8(50), 255);
}

TEST(DataConvert, NotchCodesFollowTheSensorType)
{
    struct Row { int sensorType; quint16 code; quint16 hertz; };
    // Sensor type 0 has its own pair of codes, and types 1 to 3 share the other. A code from the
    // wrong pair reads as 0 Hz.
    const Row toHertz[] = {
        {0, 194, 50}, {0, 168, 60}, {0, 252, 0}, {0, 0, 0},
        {2, 194, 0}, {2, 252, 50}, {2, 210, 60}, {1, 252, 50}, {3, 210, 60},
    };
    for (const Row& row : toHertz) {
        ScopedModelSettings settings(WithSensorType(row.sensorType));
        EXPECT_EQ(CDataConvert::NotchCodeToHz(row.code), row.hertz) << row.sensorType << " " << row.code;
    }
    // Here hertz is the input and code the expected result. A frequency other than 50 or 60, such
    // as 55, gives code 0.
    const Row toCode[] = {{0, 194, 50}, {0, 168, 60}, {0, 0, 55}, {3, 252, 50}, {3, 210, 60}, {3, 0, 0}};
    for (const Row& row : toCode) {
        ScopedModelSettings settings(WithSensorType(row.sensorType));
        EXPECT_EQ(CDataConvert::NotchHzToCode(row.hertz), row.code) << row.sensorType << " " << row.hertz;
    }
}

TEST(DataConvert, RoundToStep)
{
    struct Row { float value; float step; int mode; float result; };
    // Mode 0 moves to the next multiple above even from an exact one, so 8 becomes 12. Mode 1 cuts
    // towards zero, so -5 becomes -4 and not -8. Mode 2 takes 3.5 to 4.
    const Row rows[] = {
        {8, 4, 0, 12}, {8, 4, 1, 8}, {9, 4, 0, 12}, {9, 4, 1, 8}, {3.5f, 1, 2, 4}, {-5, 4, 1, -4}, {0, 1, 0, 1},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(CDataConvert::RoundToStep(row.value, row.step, row.mode), row.result) << row.value;
}

TEST(DataConvert, ParseLengthInTheJobsUnits)
{
    // A text without a finite number a float holds is refused, the length
    // untouched.
    struct Row { int units; QByteArray text; bool ok; float length; };
    // Units 1 reads feet and inches, 3' 6" being 3 + 6/12 = 3.5, and takes a bare number as feet.
    // Units 2 refuses even a plain number. 1e39 is a valid number but exceeds the range of a
    // float.
    const Row rows[] = {
        {0, "12.5", true, 12.5f}, {0, "  7", true, 7}, {0, "abc", false, -1}, {0, "nan", false, -1},
        {0, "1e39", false, -1}, {0, "-inf", false, -1},
        {1, "12", true, 12}, {1, "3' 6\"", true, 3.5f}, {1, "3'6\"", true, 3.5f}, {1, "3'", true, 3},
        {1, "", false, -1}, {1, "infinity' 2\"", false, -1}, {1, "3' nan\"", false, -1},
        {2, "12", false, -1},
    };
    for (const Row& row : rows) {
        ScopedModelSettings settings(WithUnits(row.units));
        float length = -1;
        EXPECT_EQ(CDataConvert::ParseLength(row.text, length), row.ok) << row.text.constData();
        EXPECT_FLOAT_EQ(length, row.length) << row.text.constData();
    }
}

TEST(DataConvert, FeetAndInchesDoNotCarry)
{
    struct Row { float feet; QByteArray text; };
    // Inches are rounded after the feet are split off: 2.99 leaves 0.99 * 12 = 11.88, shown as 12
    // without raising the feet. For -0.5 the feet are 0, so the inches carry the sign.
    const Row rows[] = {{2.99f, "2' 12\""}, {0.5f, "0' 6\""}, {3.25f, "3' 3\""}, {10, "10' 0\""}, {-0.5f, "0' -6\""}};
    for (const Row& row : rows) {
        QByteArray text;
        EXPECT_EQ(CDataConvert::FormatFeetInches(row.feet, text), row.text);
        EXPECT_EQ(text, row.text);
    }
}

TEST(DataConvert, FormatLengthAndVelocityInTheJobsUnits)
{
    struct Row { int units; bool ok; QByteArray length; QByteArray lengthAlt; QByteArray velocity; };
    const Row rows[] = {
        {0, true, "12.35 mtrs", "12.35 m", "12.35 mtrs/sec"},
        {1, true, "12' 4\"", "12' 4\"", "12 feet/sec"},
        {2, false, "unchanged", "unchanged", "unchanged"},
    };
    for (const Row& row : rows) {
        ScopedModelSettings settings(WithUnits(row.units));
        // Different words for 247 and 467 tell the two metric length formats apart.
        settings.SetWord(247, "mtrs");
        settings.SetWord(467, "m");
        QByteArray length = "unchanged";
        QByteArray lengthAlt = "unchanged";
        QByteArray velocity = "unchanged";
        EXPECT_EQ(CDataConvert::FormatLength(12.351f, length), row.ok);
        EXPECT_EQ(CDataConvert::FormatLengthAlt(12.351f, lengthAlt), row.ok);
        EXPECT_EQ(CDataConvert::FormatVelocity(12.351f, velocity), row.ok);
        EXPECT_EQ(length, row.length);
        EXPECT_EQ(lengthAlt, row.lengthAlt);
        EXPECT_EQ(velocity, row.velocity);
    }
}

TEST(DataConvert, MillisecondsShowATenthInAdvancedModeAndHertzAsAnInteger)
{
    QByteArray text;
    EXPECT_TRUE(CDataConvert::FormatMilliseconds(0.01234f, text));  // no settings object: normal mode
    EXPECT_EQ(text, "12ms");
    tw::test::ModelSettingValues advanced;
    advanced.softwareMode = 1;
    // Installed only after the first check, which needs the state without settings.
    ScopedModelSettings settings(advanced);
    CDataConvert::FormatMilliseconds(0.01234f, text);
    EXPECT_EQ(text, "12.3ms");
    EXPECT_TRUE(CDataConvert::FormatHertz(4800, text));
    EXPECT_EQ(text, "4800Hz");
}

TEST(DataConvert, VersionDigitsReadAsTensUnitsTenthsHundredths)
{
    struct Row { std::array<uchar, 4> digits; float version; };
    // The digits are stored lowest first: hundredths, tenths, units, tens. So 6, 0, 1, 0 is 1 +
    // 0.06.
    const Row rows[] = {
        {{6, 0, 1, 0}, 1.06f}, {{5, 0, 1, 0}, 1.05f}, {{0, 0, 2, 0}, 2.0f}, {{0, 0, 0, 0}, 0}, {{9, 9, 9, 9}, 99.99f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(CDataConvert::DigitsToVersion(row.digits.data()), row.version);
}

TEST(DataConvert, DateTextsUseEnglishNamesAndATwelveHourClock)
{
    struct Row { QByteArray text; QDateTime time; };
    // The two 12:30 rows cover the special hour: 12 PM stays 12, while 12 AM becomes 0.
    const Row rows[] = {
        {"Mar 05 2009, 02:15:00PM", Local(2009, 3, 5, 14, 15)},
        {"Jan 01 2010, 12:30:00PM", Local(2010, 1, 1, 12, 30)},
        {"Jan 01 2010, 12:30:00AM", Local(2010, 1, 1, 0, 30)},
        {"Dec 31 2036, 11:59:59PM", Local(2036, 12, 31, 23, 59, 59)},
        {"Jul 14 2015, 09:05:07AM", Local(2015, 7, 14, 9, 5, 7)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CDataConvert::ParseDateText(row.text), row.time) << row.text.constData();
        EXPECT_EQ(CDataConvert::FormatDateText(row.time), row.text);
    }
    // A month name in another language is refused with an invalid time, as is an empty text.
    EXPECT_FALSE(CDataConvert::ParseDateText("Mrz 05 2009, 02:15:00PM").isValid());
    EXPECT_FALSE(CDataConvert::ParseDateText("").isValid());
}

TEST(DataConvert, ClipboardTextIsDecodedFromWindows1252)
{
    // Byte E9 is é in Windows-1252 but not valid UTF-8 on its own, so decoding with the wrong
    // character set would fail the comparison.
    const auto data = CDataConvert::CopyToGlobalMemory("Caf\xe9");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), QString::fromUtf8("Café"));
}
