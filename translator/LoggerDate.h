#pragma once

#include <QtGlobal>

#include <array>

// A logger's clock reading: second (bit 7 is a flag, not part of the
// value), minute, hour, day, month (1-12) and year modulo 100.
class CLoggerDate
{
public:
    using Bytes = std::array<quint8, 6>;

    // The wall-clock time the date shows, in seconds since 1970 as if it
    // were UTC. Two-digit years below 50 are 2000 onwards.
    static qint64 ToTime(const Bytes& date);

    // 00:00 of a day, in seconds since 1970 as if it were UTC. Years below
    // 100 are two-digit years as above.
    static qint64 DateToTime(int year, int month, int day);
};

// The local wall-clock time `extraSeconds` from now, as a logger date (into
// `date` when given) and as ToTime of it.
qint64 GetZoneTime(CLoggerDate::Bytes* date, qint64 extraSeconds);
