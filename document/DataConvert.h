#pragma once

#include <QByteArray>
#include <QDateTime>

#include <memory>

class QMimeData;

// Conversions between the loggers' packed values and the program's values,
// and the unit-dependent reading and writing of lengths and velocities.
// It holds no data: records and windows derive from it only to reach these
// operations, which read nothing but their arguments and a few settings.
//
// Times are local times. Packed buffers are raw bytes of the fixed sizes
// named below; texts are Windows-1252 bytes.
class CDataConvert
{
public:
    virtual ~CDataConvert() = default;

    // 6 bytes: second, minute, hour, day, month (1-12), year code.
    static QDateTime UnpackLoggerTime(const uchar* packed);
    // 3 bytes: day, month, year code; the time is 00:00:00.
    static QDateTime UnpackLoggerDate(const uchar* packed);
    static void PackLoggerTime(const QDateTime& time, uchar* packed);
    static void PackLoggerDate(const QDateTime& time, uchar* packed);

    // The logger runs its sampling from a 1843200 Hz clock and its low-pass
    // filter from 18432 Hz; both are stored as divisors. The same division
    // serves both ways (4800 Hz <-> divisor 384, 2048 Hz <-> code 9); a zero
    // argument gives 0, and a result too big for the narrow forms gives the
    // largest value they hold.
    static quint32 DivisorToRate(quint16 divisor);
    static quint16 DivisorToRate16(quint32 divisor);
    static quint32 CodeToRate(quint16 code);
    static quint8 CodeToRate8(quint32 code);

    // Notch filter codes differ between sensor generations ("Sensor Type").
    static quint16 NotchCodeToHz(quint16 code);
    static quint8 NotchHzToCode(quint16 hertz);

    // Mode 1 rounds down to a multiple of the step; every other mode gives
    // the next multiple strictly above, even for an exact multiple.
    static float RoundToStep(float value, float step, int mode);

    // In the job's units: metres as a number, feet as 3' 6". False, with
    // `length` untouched, for an unknown unit and for a text that holds no
    // finite number where one is needed.
    static bool ParseLength(const QByteArray& text, float& length);
    static bool FormatLength(float length, QByteArray& text);
    static bool FormatLengthAlt(float length, QByteArray& text);
    static QByteArray FormatFeetInches(float feet, QByteArray& text);
    static bool FormatVelocity(float velocity, QByteArray& text);
    static bool FormatMilliseconds(float seconds, QByteArray& text);
    static bool FormatHertz(qint16 hertz, QByteArray& text);

    // 4 bytes: hundredths, tenths, units, tens.
    static float DigitsToVersion(const uchar* digits);

    // Date texts of the form "Mar 05 2009, 02:15:00PM" (the recording keys),
    // English whatever the locale. An unreadable text gives an invalid time.
    static QDateTime ParseDateText(const QByteArray& text);
    static QByteArray FormatDateText(const QDateTime& time);

    // The text as clipboard data; none when it cannot be made.
    static std::unique_ptr<QMimeData> CopyToGlobalMemory(const QByteArray& text);

    // A local time from its parts; out-of-range parts carry over as the C
    // library's mktime does, and daylight saving is left to the system.
    static QDateTime MakeLocalTime(int year, int month, int day, int hour, int minute, int second);
};

namespace tw::document {

// printf-style formatting that always uses '.' as the decimal point, since
// the program's texts and files must read the same under every locale.
QByteArray FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

}
