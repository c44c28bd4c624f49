/*
 * Builds example suitcases and turns their state into the byte replies for identification and for
 * the directory of sets. The USB identity starts with the 8 chained bytes, whose two occupancy
 * bytes are worked out from the logger map. That map is keyed by position and serves the lookups
 * too, while the sets feed the directory and the per-set copies of a logger. Replies are computed
 * from the current fields at each call, so a changed field shows in the next one.
 */
#include "tools/logger-sim/SimSuitcase.h"

#include "document/DataConvert.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr int kUsbIdentitySize = 160;
constexpr int kPositionRecordsOffset = 16;
// The head and eight such records fill the USB identity exactly: 16 + 8 * 18 = 160.
constexpr int kPositionRecordSize = 18;
// A logger that holds no recording reports this in its position record.
constexpr std::uint32_t kNoRecording = 0x10000;
constexpr int kShortDirectoryRecords = 255;
constexpr int kShortDirectoryRecordSize = 10;
constexpr int kLongDirectoryRecords = 32;
// A 10-byte start plus eight names of 8 bytes: 10 + 64 = 74.
constexpr int kLongDirectoryRecordSize = 74;
// How far one set's samples lie from the set before's.
constexpr int kSetSampleStep = 211;

std::uint8_t statusBits(bool lastInChain, bool secondFlag)
{
    return static_cast<std::uint8_t>((lastInChain ? 1 : 0) | (secondFlag ? 2 : 0));
}

// Needs 10 bytes from `offset`, which both record sizes give. Bytes 1 to 3 of the record are left
// as the caller's buffer had them.
void putSetStart(QByteArray& bytes, int offset, const QDateTime& start)
{
    std::uint8_t packed[6] = {};
    CDataConvert::PackLoggerTime(start, packed);
    bytes[offset] = 1;  // set present
    for (int i = 0; i < 6; ++i)
        bytes[offset + 4 + i] = static_cast<char>(packed[i]);
}

}

SimSuitcase SimSuitcase::Example(std::uint8_t number, int loggerCount, HeaderLayout layout,
                                 std::array<std::uint8_t, 4> versionDigits, int setCount)
{
    SimSuitcase suitcase;
    suitcase.number = number;
    suitcase.versionDigits = versionDigits;
    suitcase.slotValue = static_cast<std::uint16_t>(0x0100 + number);
    SimRecordingSet set;
    set.start = CDataConvert::MakeLocalTime(2026, 3, 5, 2, 0, 0);
    for (int position = 1; position <= loggerCount; ++position) {
        // Steps of 16 keep the IDs of up to 16 positions apart: suitcase 1, position 16 gives 32
        // and ID 10032; suitcase 2, position 1 gives 33.
        const int seed = number * 16 + position;
        const QByteArray id = QByteArray::number(10000 + seed);
        suitcase.loggers[position] = SimLogger::Example(id, layout, seed, 2, 1001);
        if (position <= 8)
            set.names[static_cast<std::size_t>(position - 1)] = id;
    }
    // Each pass stores a copy before moving the date on, so three sets start on 5, 6 and 7 March.
    for (int day = 0; day < setCount; ++day) {
        suitcase.sets.push_back(set);
        set.start = set.start.addDays(1);
    }
    return suitcase;
}

std::optional<SimLogger> SimSuitcase::LoggerInSet(int position, int set) const
{
    const auto found = loggers.find(position);
    if (found == loggers.end() || set < 1 || set > static_cast<int>(sets.size()))
        return std::nullopt;
    // Works on a copy, so the stored logger keeps the times and samples of the first set.
    SimLogger logger = found->second;
    const qint64 later = sets.front().start.secsTo(sets[static_cast<std::size_t>(set - 1)].start);
    for (std::size_t r = 0; r < logger.recordings.size(); ++r) {
        // Recording r belongs to directory entry r, so the directory must have an entry for every
        // recording.
        CRecordingParams& params = logger.header.directory[r];
        params.softwareClockStart = params.softwareClockStart.addSecs(later);
        params.rtcStart = params.rtcStart.addSecs(later);
        // The mask wraps the shifted sample to 12 bits: 4000 in set 2 becomes 4211, then 115.
        for (std::uint16_t& sample : logger.recordings[r])
            sample = static_cast<std::uint16_t>((sample + kSetSampleStep * (set - 1)) & 0x0FFF);
    }
    return logger;
}

// Points into the map, so changes made through it show in later replies; null for an empty
// position.
SimLogger* SimSuitcase::Logger(int position)
{
    auto found = loggers.find(position);
    return found == loggers.end() ? nullptr : &found->second;
}

std::uint8_t SimSuitcase::OccupiedLow() const
{
    return occupiedBits(1);
}

std::uint8_t SimSuitcase::OccupiedHigh() const
{
    return occupiedBits(9);
}

std::uint8_t SimSuitcase::occupiedBits(int firstPosition) const
{
    std::uint8_t bits = 0;
    for (const auto& [position, logger] : loggers) {
        // Counted from 9, position 11 sets bit 2. Positions outside the eight are skipped, as
        // their shift would be negative or miss the byte.
        if (position >= firstPosition && position < firstPosition + 8)
            bits = static_cast<std::uint8_t>(bits | (1 << (position - firstPosition)));
    }
    return bits;
}

// The result must stay 8 bytes long, because UsbIdentity lays it over its first 8 bytes.
QByteArray SimSuitcase::ChainedIdentity(bool lastInChain) const
{
    QByteArray bytes;
    bytes.append(static_cast<char>(reportedNumber != 0 ? reportedNumber : number));
    bytes.append(static_cast<char>(statusBits(lastInChain, secondStatusFlag)));
    bytes.append(static_cast<char>(OccupiedLow()));
    bytes.append(static_cast<char>(OccupiedHigh()));
    for (std::uint8_t digit : versionDigits)
        bytes.append(static_cast<char>(digit));
    return bytes;
}

QByteArray SimSuitcase::UsbIdentity(int connectedSuitcases) const
{
    QByteArray bytes(kUsbIdentitySize, '\0');
    bytes.replace(0, 8, ChainedIdentity(true));
    qToLittleEndian<std::uint16_t>(slotValue, bytes.data() + 8);
    bytes[12] = static_cast<char>(connectedSuitcases);
    bytes[13] = static_cast<char>(connectedSuitcases > 1 ? 1 : 0);
    for (const auto& [position, logger] : loggers) {
        // There are only eight records, so a logger in positions 9 to 16 shows in the occupancy
        // bits alone.
        if (position < 1 || position > 8)
            continue;
        const int record = kPositionRecordsOffset + (position - 1) * kPositionRecordSize;
        // Cut to 8 bytes so that a long ID cannot run past its field; a shorter one leaves zeros
        // behind it.
        const QByteArray id = logger.header.loggerId.left(8);
        std::memcpy(bytes.data() + record, id.constData(), static_cast<std::size_t>(id.size()));
        qToLittleEndian<std::uint16_t>(logger.header.headerWordA, bytes.data() + record + 8);
        const std::uint32_t held = logger.recordings.empty() ? kNoRecording : static_cast<std::uint32_t>(logger.recordings.size());
        qToLittleEndian<std::uint32_t>(held, bytes.data() + record + 10);
        // Last digit first.
        for (int i = 0; i < 4; ++i)
            bytes[record + 14 + i] = static_cast<char>(logger.header.versionDigits[static_cast<std::size_t>(3 - i)]);
    }
    return bytes;
}

QByteArray SimSuitcase::Directory(bool withNames) const
{
    const int records = withNames ? kLongDirectoryRecords : kShortDirectoryRecords;
    const int size = withNames ? kLongDirectoryRecordSize : kShortDirectoryRecordSize;
    // Records without a set stay zero, and sets beyond the record count are left out.
    QByteArray bytes(records * size, '\0');
    for (int i = 0; i < static_cast<int>(sets.size()) && i < records; ++i) {
        const SimRecordingSet& set = sets[static_cast<std::size_t>(i)];
        putSetStart(bytes, i * size, set.start);
        if (!withNames)
            continue;
        for (int n = 0; n < 8; ++n) {
            QByteArray name = set.names[static_cast<std::size_t>(n)].left(8);
            if (name.isEmpty())
                name = QByteArray(8, '\xFF');
            // Replacing equal lengths keeps the buffer size. The third name of the second record
            // starts at 74 + 10 + 16 = 100.
            bytes.replace(i * size + 10 + n * 8, name.size(), name);
        }
    }
    return bytes;
}
