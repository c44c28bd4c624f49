#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// One suitcase as its last identification described it: firmware version,
// number, status bits, which of its 16 positions hold a logger and the ID
// read from each. Copied by value.
class CSlotRecord
{
public:
    static constexpr int kPositions = 16;

    // Suitcase 1, last in its chain, nothing occupied.
    CSlotRecord();
    // From an identification reply: the suitcase byte, the status byte (bit 0
    // last in chain, bit 1 the second flag), the occupancy bytes of positions
    // 1-8 and 9-16 (bit 0 = the first of each), the 4 version digits and,
    // when the reply carries one, the suitcase's 16-bit extra value.
    CSlotRecord(std::uint8_t suitcase, std::uint8_t status, std::uint8_t occupiedLow, std::uint8_t occupiedHigh,
                const std::uint8_t* versionDigits, const std::uint16_t* extraValue = nullptr);
    virtual ~CSlotRecord() = default;
    CSlotRecord(const CSlotRecord&) = default;
    CSlotRecord& operator=(const CSlotRecord&) = default;

    // Positions are 1 to 16; others read as empty and are not written.
    bool IsOccupied(int position) const;
    void SetOccupied(int position, bool occupied);
    QByteArray GetName(int position) const;
    void SetName(int position, const QByteArray& id);

    int CountOccupied() const;
    int CountNamed() const;

    std::array<std::uint8_t, 4> versionDigits {};
    std::uint16_t suitcaseNumber = 1;
    int lastInChain = 1;
    int secondStatusFlag = 0;
    std::array<int, kPositions> occupied {};
    std::array<QByteArray, kPositions> ids;
    std::uint16_t extraValue = 0;
    int extraPresent = 0;

private:
    static bool IsPosition(int position) { return position >= 1 && position <= kPositions; }
};
