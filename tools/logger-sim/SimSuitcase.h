#pragma once

#include "tools/logger-sim/SimLogger.h"

#include <QByteArray>
#include <QDateTime>
#include <array>
#include <map>
#include <optional>
#include <vector>

// A recording set of a USB suitcase: when the suitcase recorded, and which
// loggers (by name, for positions 1 to 8) took part.
struct SimRecordingSet
{
    QDateTime start;
    std::array<QByteArray, 8> names;
};

// A suitcase with loggers in numbered positions (1 to 16). Loggers on a bus
// are played as suitcase 0 with the bus addresses as positions.
struct SimSuitcase
{
    std::uint8_t number = 1;
    std::array<std::uint8_t, 4> versionDigits{};  // one decimal digit a byte
    std::uint16_t slotValue = 0;                  // kept by the program's slot record
    bool secondStatusFlag = false;
    // A faulty suitcase may give another suitcase's number in its chained
    // identification (0: its own).
    std::uint8_t reportedNumber = 0;
    // A faulty last suitcase of a chain that never reports the chain's end.
    bool hidesChainEnd = false;
    std::map<int, SimLogger> loggers;             // by position
    std::vector<SimRecordingSet> sets;            // USB suitcases only

    // `loggerCount` loggers in positions 1, 2, ...; every logger answers in
    // `layout`. Version digits as the program prints them ("%d%d%d%d").
    // `setCount` recording sets a day apart, every logger in each.
    static SimSuitcase Example(std::uint8_t number, int loggerCount, HeaderLayout layout,
                               std::array<std::uint8_t, 4> versionDigits = {0, 1, 1, 3}, int setCount = 1);

    SimLogger* Logger(int position);
    // The logger as recording set `set` (1 for the first) left it: its
    // recordings start as much later than the first set's as the set does,
    // and their samples differ from set to set. Null when there is no such
    // logger or set.
    std::optional<SimLogger> LoggerInSet(int position, int set) const;

    // Occupied positions 1 to 8 (bit 0 = position 1) and 9 to 16.
    std::uint8_t OccupiedLow() const;
    std::uint8_t OccupiedHigh() const;

    // The 8 bytes a chained suitcase answers 'P' with; `lastInChain` sets
    // status bit 0.
    QByteArray ChainedIdentity(bool lastInChain) const;
    // The 160 bytes a USB suitcase answers 'P' with.
    QByteArray UsbIdentity(int connectedSuitcases) const;
    // Directory of recording sets: 255 records of 10 bytes ('M') or 32
    // records of 74 bytes with logger names ('m').
    QByteArray Directory(bool withNames) const;

private:
    // One bit for each of the eight positions from `firstPosition` on.
    std::uint8_t occupiedBits(int firstPosition) const;
};
