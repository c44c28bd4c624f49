#pragma once

#include <array>

// The dates on which the clocks of the logger suite change, 1971 to 2037.
//
// It starts from the European rule (summer time from the Monday after the
// last Sunday of March, winter time from the Monday after the last Sunday of
// October) and then asks the C library for the local zone's own changes,
// day by day: where the zone changes, its dates replace the built-in rows
// from the first row on. A zone without daylight saving keeps every
// built-in row.
struct DaylightSavingRow
{
    int day = 0;
    int month = 0;
    int year = 0;
    // Minutes the clock is ahead of standard time from this date on.
    int offset = 0;
};

class CDaylightSavingTable
{
public:
    static constexpr int kRowCount = 144;
    static constexpr int kFirstYear = 1971;
    static constexpr int kLastYear = 2037;
    // Two rows a year.
    static constexpr int kBuiltInRows = 2 * (kLastYear - kFirstYear + 1);

    // Builds the table for the zone the C library has in effect (TZ).
    CDaylightSavingTable();

    const std::array<DaylightSavingRow, kRowCount>& Rows() const { return m_rows; }

private:
    void fillBuiltInRows();
    void probeLocalZone();

    std::array<DaylightSavingRow, kRowCount> m_rows{};
};
