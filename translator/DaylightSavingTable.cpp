/*
 * Fills the table in two passes whose order matters: the built-in rows go in first, then the probe
 * overwrites them from row 0 with the changes it finds. The probe compares the daylight saving
 * state at 01:00 of successive days.
 */
#include "translator/DaylightSavingTable.h"

#include <QDate>

#include <ctime>
#include <optional>

namespace {

constexpr int kSummerOffsetMinutes = 60;

// The Monday after the last Sunday of the month.
QDate mondayAfterLastSunday(int year, int month)
{
    QDate day(year, month, QDate(year, month, 1).daysInMonth());
    while (day.dayOfWeek() != Qt::Sunday)
        day = day.addDays(-1);
    // May fall in the next month: 31 March 2024 is a Sunday, which gives 1 April. The rows
    // therefore take the month from the date.
    return day.addDays(1);
}

// February counts 28 days in every year: the probe looks at 01:00, and a
// change on 29 February is not a rule any zone has.
int probedDaysInMonth(int month)
{
    switch (month) {
    case 2:
        return 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

std::tm oneInTheMorning(int year, int month, int day, int isDaylightSaving)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 1;
    local.tm_isdst = isDaylightSaving;
    return local;
}

}

CDaylightSavingTable::CDaylightSavingTable()
{
    fillBuiltInRows();
    probeLocalZone();
}

void CDaylightSavingTable::fillBuiltInRows()
{
    int row = 0;
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        for (const auto& [month, offset] : {std::pair{3, kSummerOffsetMinutes}, std::pair{10, 0}}) {
            const QDate change = mondayAfterLastSunday(year, month);
            // 67 years fill 134 of the 144 rows; the rest stay zero.
            m_rows[size_t(row++)] = DaylightSavingRow{change.day(), change.month(), change.year(), offset};
        }
    }
}

void CDaylightSavingTable::probeLocalZone()
{
    tzset();
    // Empty until the first day is probed, which therefore sets the starting state without making
    // a row.
    std::optional<bool> previous;
    size_t row = 0;
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= probedDaysInMonth(month); ++day) {
                // With -1 mktime decides itself whether daylight saving applies and writes the
                // answer back into `local`.
                std::tm local = oneInTheMorning(year, month, day, -1);
                const std::time_t stamp = std::mktime(&local);
                // Times from 1971 on are positive, so -1 can only mean failure; the day is skipped
                // and `previous` kept.
                if (stamp == std::time_t(-1))
                    continue;
                const bool daylightSaving = local.tm_isdst > 0;
                if (previous && *previous != daylightSaving && row < m_rows.size()) {
                    DaylightSavingRow& change = m_rows[row++];
                    change = DaylightSavingRow{day, month, year, 0};
                    if (daylightSaving) {
                        std::tm standard = oneInTheMorning(year, month, day, 0);
                        // The same clock time read as standard time lies later by the shift: 3600
                        // seconds give 60 minutes.
                        change.offset = int((std::mktime(&standard) - stamp) / 60);
                    }
                }
                previous = daylightSaving;
            }
        }
    }
}
