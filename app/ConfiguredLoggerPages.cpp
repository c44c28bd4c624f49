/*
 * Turns logger assignments into the pages and the count that the summary reads. Build picks the
 * source by the sensor type, and on both routes an ID counts only when the job's logger map finds
 * it. The slot-table route fills pages and count, while the bus route leaves the page list empty,
 * so Suitcase and Names then give their fallback for any index.
 */
#include "app/ConfiguredLoggerPages.h"

#include "comms/SlotMap.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerMap.h"

ConfiguredLoggerPages ConfiguredLoggerPages::Build(int sensorType, const CSlotMap& slotTable,
                                                   const CLoggerAddressTable& addresses, const CLoggerMap& loggers)
{
    return sensorType == 0 ? FromBus(addresses, loggers) : FromSlotTable(slotTable, loggers);
}

ConfiguredLoggerPages ConfiguredLoggerPages::FromSlotTable(const CSlotMap& slotTable, const CLoggerMap& loggers)
{
    ConfiguredLoggerPages pages;
    // The walk visits suitcases in increasing number, so pages come sorted.
    slotTable.ForEachOccupied([&](std::uint16_t suitcase, int position, const QByteArray& id) {
        if (id.isEmpty() || !loggers.FindLogger(id))
            return;
        ++pages.m_loggerCount;
        // A page is made only once a logger of the job turns up, so a suitcase without one gets
        // none. Looking at the last page alone is enough because of the order of the walk.
        if (pages.m_pages.empty() || pages.m_pages.back().suitcase != suitcase)
            pages.m_pages.push_back(Page{suitcase, {}});
        // Position 1 goes to index 0 and position 8 to index 7.
        if (position >= 1 && position <= kShownPositions)
            pages.m_pages.back().names[std::size_t(position - 1)] = id;
    });
    return pages;
}

ConfiguredLoggerPages ConfiguredLoggerPages::FromBus(const CLoggerAddressTable& addresses, const CLoggerMap& loggers)
{
    ConfiguredLoggerPages pages;
    for (qint16 index = 0; index < CLoggerAddressTable::kSlots; ++index) {
        QByteArray id;
        if (addresses.GetUsedName(id, index) && !id.isEmpty() && loggers.FindLogger(id))
            ++pages.m_loggerCount;
    }
    return pages;
}

std::uint16_t ConfiguredLoggerPages::Suitcase(int page) const
{
    return IsPage(page) ? m_pages[std::size_t(page)].suitcase : 0;
}

ConfiguredLoggerPages::PositionNames ConfiguredLoggerPages::Names(int page) const
{
    return IsPage(page) ? m_pages[std::size_t(page)].names : PositionNames{};
}
