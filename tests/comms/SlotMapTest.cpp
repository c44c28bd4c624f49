/*
 * Checks the table of suitcases and their sixteen positions, from decoding one identification
 * reply to walking, naming and ageing the whole table. Most tests fill a table with small records
 * and read it back through its search calls, which return false when nothing is found and pass
 * their answers through reference arguments.
 */
#include "comms/SlotMap.h"

#include <QList>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Positions count from 1. All other fields keep the defaults of an empty record.
CSlotRecord suitcaseWith(std::uint16_t number, std::initializer_list<int> positions)
{
    CSlotRecord record;
    record.suitcaseNumber = number;
    for (int position : positions)
        record.SetOccupied(position, true);
    return record;
}

// The first call sets both variables and each further call moves them on in place, so they must
// not be changed between calls.
std::vector<std::pair<int, int>> walk(CSlotMap& table)
{
    std::vector<std::pair<int, int>> visited;
    std::uint16_t suitcase = 0;
    std::uint16_t position = 0;
    if (!table.FindFirstUsedSlot(suitcase, position))
        return visited;
    do {
        visited.emplace_back(suitcase, position);
    } while (table.FindNextUsedSlot(suitcase, position));
    return visited;
}

}

TEST(SlotRecord, BuiltFromAnIdentificationReply)
{
    const std::uint8_t digits[] = {0, 1, 1, 3};
    const std::uint16_t extra = 0x1234;
    // 0x81 has bits 0 and 7 set, which gives positions 1 and 8; 0x80 has only bit 7, which gives
    // 16 in the second byte. That makes three occupied.
    const CSlotRecord record(7, 0x03, 0x81, 0x80, digits, &extra);
    EXPECT_EQ(record.suitcaseNumber, 7);
    EXPECT_EQ(record.lastInChain, 1);
    EXPECT_EQ(record.secondStatusFlag, 1);
    // Bit 0 of each byte is its first position.
    EXPECT_TRUE(record.IsOccupied(1));
    EXPECT_TRUE(record.IsOccupied(8));
    EXPECT_FALSE(record.IsOccupied(9));
    EXPECT_TRUE(record.IsOccupied(16));
    EXPECT_EQ(record.CountOccupied(), 3);
    EXPECT_EQ(record.versionDigits[3], 3);
    EXPECT_EQ(record.extraPresent, 1);
    EXPECT_EQ(record.extraValue, 0x1234);

    const CSlotRecord plain;
    EXPECT_EQ(plain.suitcaseNumber, 1);
    EXPECT_EQ(plain.lastInChain, 1);
    EXPECT_EQ(plain.CountOccupied(), 0);
}

TEST(SlotMap, WalksEverySuitcaseAndPositionInOrder)
{
    CSlotMap table;
    // Added out of order on purpose: the walk must follow the suitcase numbers.
    table.SetRecord(suitcaseWith(5, {1}));
    table.SetRecord(suitcaseWith(2, {3, 15, 16}));
    table.SetRecord(suitcaseWith(255, {9}));
    const std::vector<std::pair<int, int>> expected = {{2, 3}, {2, 15}, {2, 16}, {5, 1}, {255, 9}};
    EXPECT_EQ(walk(table), expected);
    EXPECT_EQ(table.CountOccupied(), 5);

    std::uint16_t position = 0;
    ASSERT_TRUE(table.FindFirstUsedSlotInSuitcase(2, position));
    EXPECT_EQ(position, 3);
    std::uint16_t suitcase = 2;
    ASSERT_TRUE(table.FindNextUsedSlot(suitcase, position));
    ASSERT_TRUE(table.FindNextUsedSlot(suitcase, position));
    EXPECT_EQ(position, 16);
    // The walk of one suitcase stays in it.
    EXPECT_FALSE(table.FindNextUsedSlot(suitcase, position));
    EXPECT_EQ(suitcase, 2);
    EXPECT_EQ(position, 16);
}

TEST(SlotMap, NamesLiveOnlyInSuitcasesThatHaveARecord)
{
    CSlotMap table;
    QByteArray id = "unchanged";
    EXPECT_FALSE(table.GetSlotName(3, 1, id));
    EXPECT_EQ(id, "unchanged");
    EXPECT_FALSE(table.SetSlotName("1001", 3, 1));

    table.GetOrAdd(3).SetOccupied(2, true);
    EXPECT_TRUE(table.SetSlotName("1001", 3, 2));
    EXPECT_TRUE(table.SetSlotName("1002", 3, 4));
    ASSERT_TRUE(table.GetSlotName(3, 4, id));
    EXPECT_EQ(id, "1002");
    // Naming a position does not occupy it.
    EXPECT_FALSE(table.Find(3)->IsOccupied(4));
    // Both names count, although only position 2 is occupied.
    EXPECT_EQ(table.CountNamed(), 2);
}

TEST(SlotMap, FindsAnIdHeldByTwoOccupiedSlots)
{
    struct Row { const char* name; QList<QByteArray> ids; bool duplicate; QByteArray found; };
    const Row rows[] = {
        {"all different", {"11", "12", "13"}, false, {}},
        {"one ID twice", {"11", "12", "11"}, true, "11"},
        {"two empty IDs", {"", "12", ""}, true, ""},
    };
    for (const Row& row : rows) {
        CSlotMap table;
        CSlotRecord& record = table.GetOrAdd(1);
        for (int i = 0; i < row.ids.size(); ++i) {
            // FindDuplicateName is tested on occupied slots, so each ID needs its position set as
            // well as its name.
            record.SetOccupied(i + 1, true);
            record.SetName(i + 1, row.ids[i]);
        }
        QByteArray found = "none";
        EXPECT_EQ(table.FindDuplicateName(found), row.duplicate) << row.name;
        if (row.duplicate) {
            EXPECT_EQ(found, row.found) << row.name;
        }
    }
}

TEST(SlotMap, GoesStaleFiveMinutesAfterItWasFilled)
{
    CSlotMap table;
    // A table that was never filled is stale. After filling at 1000, an age of 299 seconds is
    // still fresh and 300 is not.
    EXPECT_TRUE(table.IsStale(1000));
    table.SetFillTime(1000);
    EXPECT_FALSE(table.IsStale(1299));
    EXPECT_TRUE(table.IsStale(1300));
    table.GetOrAdd(1);
    // Clearing also resets the fill time, so the table cannot pass for a fresh one.
    table.Clear();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.GetFillTime(), 0);
}
