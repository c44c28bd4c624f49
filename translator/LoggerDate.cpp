/*
 * Turns a logger's six-byte clock reading into seconds since 1970, with local time counted as if
 * it were UTC; GetZoneTime builds such a reading from the system clock and passes it through
 * ToTime, which leaves the day count to DateToTime.
 */
#include "translator/LoggerDate.h"

#include <QDate>
#include <QDateTime>

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr quint8 kSecondFlag = 0x80;

int fourDigitYear(int year)
{
    if (year >= 100)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

}

qint64 CLoggerDate::DateToTime(int year, int month, int day)
{
    const QDate date(fourDigitYear(year), month, day);
    // An impossible date such as 31 February gives 0, the same value as 1 January 1970.
    if (!date.isValid())
        return 0;
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kSecondsPerDay;
}

qint64 CLoggerDate::ToTime(const Bytes& date)
{
    return DateToTime(date[5], date[4], date[3]) + date[2] * 3600 + date[1] * 60 + (date[0] & ~kSecondFlag);
}

qint64 GetZoneTime(CLoggerDate::Bytes* date, qint64 extraSeconds)
{
    const QDateTime local = QDateTime::currentDateTime().addSecs(extraSeconds);
    const QDate day = local.date();
    const QTime time = local.time();
    const CLoggerDate::Bytes bytes{quint8(time.second()), quint8(time.minute()), quint8(time.hour()),
                                   quint8(day.day()),     quint8(day.month()),  quint8(day.year() % 100)};
    if (date)
        *date = bytes;
    return CLoggerDate::ToTime(bytes);
}
