#include "app/ConfiguredLoggerPages.h"

#include "comms/SlotMap.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerMap.h"

#include <gtest/gtest.h>

namespace {

// Loggers of the job in suitcases 7 and 3 (filled out of order), one of them
// in position 9, and slotTable whose IDs the job does not hold.
class ConfiguredLoggerPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QByteArray id : {"A1", "B2", "C3", "D4", "E5"}) {
            CLoggerData* logger = nullptr;
            ASSERT_TRUE(m_loggers.GetOrAddLogger(id, logger));
        }
        Occupy(7, 2, "D4");
        Occupy(7, 9, "E5");
        Occupy(3, 1, "A1");
        Occupy(3, 8, "B2");
        Occupy(3, 4, "C3");
        Occupy(3, 5, "GONE");  // not a logger of the job
        Occupy(5, 1, "");      // a suitcase with an unnamed logger only
    }

    void Occupy(std::uint16_t suitcase, int position, const QByteArray& id)
    {
        CSlotRecord& record = m_slots.GetOrAdd(suitcase);
        record.suitcaseNumber = suitcase;
        record.SetOccupied(position, true);
        record.SetName(position, id);
    }

    CLoggerMap m_loggers;
    CSlotMap m_slots;
    CLoggerAddressTable m_addresses;
};

TEST_F(ConfiguredLoggerPagesTest, OnePagePerSuitcaseHoldingALoggerOfTheJobInIncreasingNumber)
{
    const ConfiguredLoggerPages pages = ConfiguredLoggerPages::Build(2, m_slots, m_addresses, m_loggers);
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(pages.Suitcase(0), 3);
    EXPECT_EQ(pages.Suitcase(1), 7);
    // The logger in position 9 counts, the slot of an ID the job lacks does not.
    EXPECT_EQ(pages.LoggerCount(), 5);
    const ConfiguredLoggerPages::PositionNames three {"A1", "", "", "C3", "", "", "", "B2"};
    EXPECT_EQ(pages.Names(0), three);
    const ConfiguredLoggerPages::PositionNames seven {"", "D4", "", "", "", "", "", ""};
    EXPECT_EQ(pages.Names(1), seven) << "position 9 has no place on the page";
}

TEST_F(ConfiguredLoggerPagesTest, PagesOutsideTheRangeAreEmpty)
{
    const ConfiguredLoggerPages pages = ConfiguredLoggerPages::Build(3, m_slots, m_addresses, m_loggers);
    for (const int page : {-1, 2}) {
        EXPECT_EQ(pages.Suitcase(page), 0);
        EXPECT_EQ(pages.Names(page), ConfiguredLoggerPages::PositionNames{});
    }
    const ConfiguredLoggerPages none = ConfiguredLoggerPages::Build(2, CSlotMap(), m_addresses, m_loggers);
    EXPECT_EQ(none.PageCount(), 0);
    EXPECT_EQ(none.LoggerCount(), 0);
}

// A bus has no suitcases: suitcases left in the slot table from earlier do
// not show, and the job's loggers at used bus addresses are counted.
TEST_F(ConfiguredLoggerPagesTest, OnABusOnlyTheUsedAddressesOfTheJobsLoggersCount)
{
    m_addresses.SetName("A1", 1);
    m_addresses.SetName("B2", 2);
    m_addresses.SetName("GONE", 3);
    m_addresses.SetName("C3", 4);
    m_addresses.ClearUsed();
    m_addresses.SetName("A1", 1);
    m_addresses.SetName("B2", 2);
    m_addresses.SetName("GONE", 3);
    const ConfiguredLoggerPages pages = ConfiguredLoggerPages::Build(0, m_slots, m_addresses, m_loggers);
    EXPECT_EQ(pages.PageCount(), 0);
    EXPECT_EQ(pages.LoggerCount(), 2) << "address 4 is no longer in use, address 3 holds no logger of the job";
}

}
