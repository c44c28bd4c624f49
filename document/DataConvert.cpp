/*
 * Turns the loggers' packed times and their clock and notch codes into program values and back,
 * reads version digits, and reads or writes lengths and dates as text. Unpacked dates pass range
 * checks on year, month and day before MakeLocalTime builds the time; packing goes the other way,
 * through one split into local parts. Lengths and velocities follow the job's unit setting at the
 * moment of the call and are printed as given, without conversion between units. Formatted numbers
 * go through FormatC, which pins the locale.
 */
#include "document/DataConvert.h"

#include "document/ModelServices.h"

#include <QMimeData>

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <locale.h>

namespace {

constexpr quint32 kSampleClockHz = 1843200;
constexpr quint32 kFilterClockHz = 18432;

// Unit texts of the word table: the usual one and a shorter one.
constexpr int kWordLengthUnit = 247;
constexpr int kWordLengthUnitAlt = 467;

// The index is the month less 1 in both directions: FormatDateText looks up tm_mon here, and
// ParseDateText takes the position of the match.
constexpr const char* kMonthNames[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Year codes count from 1900 modulo 256; codes up to 50 are read as this
// century. The clock only holds years 1971 to 2037; anything else is a
// garbled header and becomes 1980, the loggers' reset year.
int YearFromCode(uchar code)
{
    // 2009 comes from code 109 as well as from code 9. Codes 38 to 50 would mean 2038 to 2050, and
    // codes 51 to 70 would mean 1951 to 1970, so these become 1980.
    const int year = code <= 50 ? 2000 + code : 1900 + code;
    return (year <= 1970 || year > 2037) ? 1980 : year;
}

int MonthOrOne(uchar month)
{
    return (month == 0 || month > 12) ? 1 : month;
}

// 31 passes whatever the month; MakeLocalTime then carries the excess, so 31 February 2009 becomes
// 3 March 2009.
int DayOrOne(uchar day)
{
    return (day == 0 || day > 31) ? 1 : day;
}

bool SplitLocalTime(const QDateTime& time, std::tm& parts)
{
    if (!time.isValid())
        return false;
    const std::time_t seconds = static_cast<std::time_t>(time.toSecsSinceEpoch());
    return localtime_r(&seconds, &parts) != nullptr;
}

uchar YearCode(const std::tm& parts)
{
    // tm_year counts from 1900, so 2009 is stored as 109. The % operator keeps the sign, so the
    // added 256 brings earlier years into 0 to 255: 1899 is -1 and gives 255.
    return static_cast<uchar>(((parts.tm_year % 256) + 256) % 256);
}

template <typename Narrow>
Narrow SaturatedQuotient(quint32 dividend, quint32 divisor)
{
    if (divisor == 0)
        return 0;
    // The limit is applied in 32 bits, before the cast: 1843200 / 20 is 92160, which becomes 65535
    // for quint16, where the bare cast would keep the low 16 bits, 26624.
    return static_cast<Narrow>(std::min<quint32>(dividend / divisor, std::numeric_limits<Narrow>::max()));
}

const char* SkipBlanks(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r' || *begin == '\n'))
        ++begin;
    return begin;
}

// Reads a decimal number at the start of the text (after blanks), as the C
// library's %f would but always with '.' as the decimal point; null when
// there is none, or when it is not a finite number a float can hold ("nan",
// "inf", 1e39), so that nothing else is taken for what was typed.
const char* ReadNumber(const char* begin, const char* end, float& value)
{
    begin = SkipBlanks(begin, end);
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over first.
    if (begin < end && *begin == '+')
        ++begin;
    float number = 0;
    const auto result = std::from_chars(begin, end, number);
    if (result.ec != std::errc() || !std::isfinite(number))
        return nullptr;
    // Written only on success. The returned pointer is the first unread character, from which
    // ParseLength goes on to look for the apostrophe.
    value = number;
    return result.ptr;
}

bool FormatLengthWithUnit(float length, QByteArray& text, int unitWord)
{
    switch (tw::document::JobMeasurementUnits()) {
    case 0:
        text = tw::document::FormatC("%.2f %s", length, tw::document::WordText(unitWord).constData());
        return true;
    case 1:
        CDataConvert::FormatFeetInches(length, text);
        return true;
    default:
        return false;
    }
}

}

namespace tw::document {

QByteArray FormatC(const char* format, ...)
{
    // Created once, at the first call, and kept for the life of the program.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // uselocale changes the calling thread alone, so other threads keep their own decimal point;
    // the old locale must be put back before returning.
    const locale_t previous = uselocale(cLocale);
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf only measures, but it uses up its argument list, so the second pass
    // needs one that is still unread.
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    QByteArray text;
    if (length > 0) {
        text.resize(length);
        // The extra byte is the terminating zero, which lands in the one QByteArray keeps past its
        // size.
        std::vsnprintf(text.data(), static_cast<size_t>(length) + 1, format, arguments);
    }
    va_end(arguments);
    uselocale(previous);
    return text;
}

}

QDateTime CDataConvert::MakeLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime find out whether summer time applies; 0 would take a summer time for standard
    // time and shift it by an hour.
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1))
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds);
}

QDateTime CDataConvert::UnpackLoggerTime(const uchar* packed)
{
    // Hour, minute and second are not checked but carried over by mktime: hour 24 becomes hour 0
    // of the next day.
    return MakeLocalTime(YearFromCode(packed[5]), MonthOrOne(packed[4]), DayOrOne(packed[3]),
                         packed[2], packed[1], packed[0]);
}

QDateTime CDataConvert::UnpackLoggerDate(const uchar* packed)
{
    return MakeLocalTime(YearFromCode(packed[2]), MonthOrOne(packed[1]), DayOrOne(packed[0]), 0, 0, 0);
}

// A time that cannot be split is written in the pattern the loggers
// themselves use for "no time": an impossible day and month.
void CDataConvert::PackLoggerTime(const QDateTime& time, uchar* packed)
{
    std::tm parts {};
    if (!SplitLocalTime(time, parts)) {
        // UnpackLoggerTime does not reject this pattern: year code 148 falls back to 1980, month
        // and day to 1, and the 255 hours, minutes and seconds carry the result to 11 January
        // 1980, 19:19:15.
        const uchar invalid[6] = {255, 255, 255, 0, 0, 148};
        std::memcpy(packed, invalid, sizeof invalid);
        return;
    }
    packed[0] = static_cast<uchar>(parts.tm_sec);
    packed[1] = static_cast<uchar>(parts.tm_min);
    packed[2] = static_cast<uchar>(parts.tm_hour);
    packed[3] = static_cast<uchar>(parts.tm_mday);
    packed[4] = static_cast<uchar>(parts.tm_mon + 1);
    packed[5] = YearCode(parts);
}

void CDataConvert::PackLoggerDate(const QDateTime& time, uchar* packed)
{
    std::tm parts {};
    if (!SplitLocalTime(time, parts)) {
        // UnpackLoggerDate reads this pattern back as 1 January 1980.
        packed[0] = 0;
        packed[1] = 0;
        packed[2] = 148;
        return;
    }
    packed[0] = static_cast<uchar>(parts.tm_mday);
    packed[1] = static_cast<uchar>(parts.tm_mon + 1);
    packed[2] = YearCode(parts);
}

quint32 CDataConvert::DivisorToRate(quint16 divisor)
{
    return divisor == 0 ? 0 : kSampleClockHz / divisor;
}

quint16 CDataConvert::DivisorToRate16(quint32 divisor)
{
    // Given a rate, this finds its divisor. Rates 1 to 28 would need more than 16 bits and give
    // 65535; rates above the clock give 0.
    return SaturatedQuotient<quint16>(kSampleClockHz, divisor);
}

quint32 CDataConvert::CodeToRate(quint16 code)
{
    return code == 0 ? 0 : kFilterClockHz / code;
}

quint8 CDataConvert::CodeToRate8(quint32 code)
{
    // Arguments 1 to 72 give 255, since 18432 / 72 is still 256; 73 is the first whose quotient
    // fits, with 252.
    return SaturatedQuotient<quint8>(kFilterClockHz, code);
}

namespace {

struct NotchCodes {
    quint8 fiftyHz;
    quint8 sixtyHz;
};

// The first sensor generation divides a different clock for its notch.
NotchCodes NotchCodesForSensor()
{
    return tw::document::SensorType() == 0 ? NotchCodes {194, 168} : NotchCodes {252, 210};
}

}

// A code of the other sensor generation counts as unknown: 194 is 50 Hz when the sensor type is 0,
// and gives 0 otherwise.
quint16 CDataConvert::NotchCodeToHz(quint16 code)
{
    const NotchCodes codes = NotchCodesForSensor();
    if (code == codes.fiftyHz)
        return 50;
    if (code == codes.sixtyHz)
        return 60;
    return 0;
}

quint8 CDataConvert::NotchHzToCode(quint16 hertz)
{
    const NotchCodes codes = NotchCodesForSensor();
    if (hertz == 50)
        return codes.fiftyHz;
    if (hertz == 60)
        return codes.sixtyHz;
    return 0;
}

float CDataConvert::RoundToStep(float value, float step, int mode)
{
    // With step 2, 7 holds 3 whole steps and gives 6 in mode 1 and 8 otherwise; 8 gives 8 or 10.
    // Truncation goes towards zero, so -7 gives -6 or -4. The step must not be 0.
    const float steps = std::trunc(value / step);
    return mode == 1 ? steps * step : (steps + 1) * step;
}

bool CDataConvert::ParseLength(const QByteArray& text, float& length)
{
    const char* begin = text.constData();
    const char* end = begin + text.size();
    switch (tw::document::JobMeasurementUnits()) {
    case 0: {
        float metres = 0;
        // Text after the number is ignored, so a unit may follow it: "12.5 m" gives 12.5.
        if (!ReadNumber(begin, end, metres))
            return false;
        length = metres;
        return true;
    }
    case 1: {
        // feet, apostrophe, blanks, inches, double quote; missing inches
        // count as 0.
        float feet = 0;
        float inches = 0;
        const char* position = ReadNumber(begin, end, feet);
        if (!position)
            return false;
        if (position < end && *position == '\'') {
            position = SkipBlanks(position + 1, end);
            // After the apostrophe the text may end or go straight to the double quote; anything
            // else must start with a number. So 3'x is refused, while 3x, having no apostrophe,
            // counts as 3 feet.
            if (position < end && *position != '"' && !ReadNumber(position, end, inches))
                return false;
        }
        // 3' 6" gives 3 + 6 / 12 = 3.5. Two finite parts can still add up to infinity, hence the
        // check on the sum.
        const float total = feet + inches / 12;
        if (!std::isfinite(total))
            return false;
        length = total;
        return true;
    }
    default:
        return false;
    }
}

bool CDataConvert::FormatLength(float length, QByteArray& text)
{
    return FormatLengthWithUnit(length, text, kWordLengthUnit);
}

bool CDataConvert::FormatLengthAlt(float length, QByteArray& text)
{
    return FormatLengthWithUnit(length, text, kWordLengthUnitAlt);
}

// Whole feet and rounded inches; 2.99 ft shows as 2' 12" because inches do
// not carry into feet. A negative length has 0 whole feet.
QByteArray CDataConvert::FormatFeetInches(float feet, QByteArray& text)
{
    float rest = feet;
    long wholeFeet = 0;
    if (rest >= 1) {
        const float whole = std::floor(rest);
        // As a float the limit rounds up to 2^63 where long has 64 bits, which long cannot hold,
        // so the comparison must be strict.
        wholeFeet = whole < static_cast<float>(std::numeric_limits<long>::max())
                        ? static_cast<long>(whole)
                        : std::numeric_limits<long>::max();
        rest -= whole;
    }
    const double restInches = static_cast<double>(rest) * 12;
    // An infinite length leaves NaN as its rest, and a huge negative one exceeds what long can
    // hold; both show 0 inches instead of going through an undefined cast.
    long inches = std::isfinite(restInches) && std::abs(restInches) < 1e15 ? static_cast<long>(restInches) : 0;
    // Exactly half an inch stays down: 3.125 ft leaves 1.5 inches and shows as 3' 1".
    if (restInches - static_cast<double>(inches) > 0.5)
        ++inches;
    text = tw::document::FormatC("%ld' %ld\"", wholeFeet, inches);
    return text;
}

bool CDataConvert::FormatVelocity(float velocity, QByteArray& text)
{
    switch (tw::document::JobMeasurementUnits()) {
    case 0:
        text = tw::document::FormatC("%.2f mtrs/sec", velocity);
        return true;
    case 1:
        text = tw::document::FormatC("%.0f feet/sec", velocity);
        return true;
    default:
        return false;
    }
}

bool CDataConvert::FormatMilliseconds(float seconds, QByteArray& text)
{
    const double milliseconds = static_cast<double>(seconds) * 1000;
    // 0.25 s shows as 250.0ms in software mode 1 and as 250ms in the others.
    text = tw::document::FormatC(tw::document::SoftwareMode() == 1 ? "%.1fms" : "%.0fms", milliseconds);
    return true;
}

bool CDataConvert::FormatHertz(qint16 hertz, QByteArray& text)
{
    text = tw::document::FormatC("%hdHz", hertz);
    return true;
}

// The digits are read as the text "tens units . tenths hundredths", so digit
// bytes above 9 give the same odd values the loggers' own tools show.
float CDataConvert::DigitsToVersion(const uchar* digits)
{
    // The bytes are stored lowest digit first: 5, 1, 2, 0 make the text "02.15" and so version
    // 2.15.
    const QByteArray text = tw::document::FormatC("%u%u.%u%u", unsigned {digits[3]}, unsigned {digits[2]},
                                                  unsigned {digits[1]}, unsigned {digits[0]});
    double version = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), version);
    return static_cast<float>(version);
}

QDateTime CDataConvert::ParseDateText(const QByteArray& text)
{
    char monthName[4] = {};
    char marker[3] = {};
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The widths keep the month and marker within their buffers, with room for the terminating
    // zero. The marker may be missing: six fields are enough, and the hour is then taken as a
    // 24-hour one.
    const int fields = std::sscanf(text.constData(), "%3s %d %d, %d:%d:%d%2s", monthName, &day, &year, &hour,
                                   &minute, &second, marker);
    if (fields < 6)
        return {};
    const auto month = std::find_if(std::begin(kMonthNames), std::end(kMonthNames),
                                    [&](const char* name) { return std::strcmp(name, monthName) == 0; });
    if (month == std::end(kMonthNames))
        return {};
    // 12AM is midnight and becomes hour 0; 12PM is noon and stays 12, while 02PM becomes 14.
    if (std::strcmp(marker, "AM") == 0 && hour == 12)
        hour = 0;
    else if (std::strcmp(marker, "PM") == 0 && hour >= 1 && hour <= 11)
        hour += 12;
    return MakeLocalTime(year, static_cast<int>(month - std::begin(kMonthNames)) + 1, day, hour, minute, second);
}

QByteArray CDataConvert::FormatDateText(const QDateTime& time)
{
    std::tm parts {};
    if (!SplitLocalTime(time, parts))
        return {};
    // Hours 0 and 12 both show as 12 and are told apart by the AM or PM, which ParseDateText
    // undoes.
    const int hour12 = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
    return tw::document::FormatC("%s %02d %d, %02d:%02d:%02d%s", kMonthNames[parts.tm_mon], parts.tm_mday,
                                 parts.tm_year + 1900, hour12, parts.tm_min, parts.tm_sec,
                                 parts.tm_hour < 12 ? "AM" : "PM");
}

std::unique_ptr<QMimeData> CDataConvert::CopyToGlobalMemory(const QByteArray& text)
{
    auto data = std::make_unique<QMimeData>();
    // QMimeData holds Unicode text, so the bytes are decoded first. The caller owns the result;
    // nothing is placed on the clipboard here.
    data->setText(tw::text::decodeCp1252(text));
    return data;
}
