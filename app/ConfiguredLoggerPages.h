#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

class CLoggerAddressTable;
class CLoggerMap;
class CSlotMap;

// What the Configured Loggers summary shows after a programming job: one page
// per suitcase that holds a logger of the job, suitcases in increasing
// number, each page with the IDs in its positions 1 to 8. An occupied slot
// whose ID is not a logger of the job counts nowhere. A logger in positions
// 9 to 16 is counted but has no place on the page: the suitcase picture has
// eight.
class ConfiguredLoggerPages
{
public:
    static constexpr int kShownPositions = 8;
    // Index 0 is position 1; an empty ID is a position without a logger.
    using PositionNames = std::array<QByteArray, kShownPositions>;

    ConfiguredLoggerPages() = default;

    // Suitcases (sensor types other than 0) are read from the slot table. A
    // bus has no suitcases, and the slot table may still describe suitcases
    // met before: there only the loggers of the job at used bus addresses
    // count, on no page.
    static ConfiguredLoggerPages Build(int sensorType, const CSlotMap& slotTable, const CLoggerAddressTable& addresses,
                                       const CLoggerMap& loggers);

    int PageCount() const { return int(m_pages.size()); }
    int LoggerCount() const { return m_loggerCount; }
    // The page's suitcase number; 0 for a page that does not exist.
    std::uint16_t Suitcase(int page) const;
    // The page's positions 1 to 8; all empty for a page that does not exist.
    PositionNames Names(int page) const;

private:
    struct Page {
        std::uint16_t suitcase = 0;
        PositionNames names;
    };
    static ConfiguredLoggerPages FromSlotTable(const CSlotMap& slotTable, const CLoggerMap& loggers);
    static ConfiguredLoggerPages FromBus(const CLoggerAddressTable& addresses, const CLoggerMap& loggers);
    bool IsPage(int page) const { return page >= 0 && page < PageCount(); }

    std::vector<Page> m_pages;
    int m_loggerCount = 0;
};
