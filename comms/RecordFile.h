#pragma once

#include "comms/BlockParser.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <span>

// One accepted block as the record file keeps it: a copy of the engine's block
// buffer (type, 32-bit address, 32-bit length, data), little-endian. Short
// blocks (types 0, 1 and 5) take 264 bytes with room for 255 data bytes, long
// blocks (64 and 128) 8201 bytes with room for 8192.
struct BlockRecord
{
    static constexpr int kHeaderSize = 9;
    static constexpr int kShortSize = kHeaderSize + 255;
    static constexpr int kLongSize = kHeaderSize + 8192;

    std::uint8_t type = 0;
    std::uint32_t address = 0;
    std::uint32_t length = 0;
    QByteArray data;  // `length` bytes

    static bool IsLongType(std::uint8_t type);
    int RecordSize() const { return IsLongType(type) ? kLongSize : kShortSize; }
    // The record bytes; data bytes past `length` are zero.
    QByteArray Pack() const;
    // Reads a record of `bytes.size()` bytes (264 or 8201); false when the
    // length field does not fit the record.
    bool Unpack(const QByteArray& bytes);
    // Data-carrying blocks: the final and the restart block carry none that counts.
    bool CountsData() const;

    bool operator==(const BlockRecord& other) const;
};

// Appends a record for an accepted block to the transaction's record file
// (opened for writing by the port's result files); false when the write failed.
bool AppendBlockRecord(QFile& file, const BlockRecord& record);
// An accepted block, kept at the address it was accepted at (which is the
// expected one, not the frame's, when a stray address was let through).
bool AppendBlockRecord(QFile& file, const FrameEvent& block, std::uint32_t address);

// Reads the next record of `file` into `record`, which must hold the record
// read before (the reader compares with it). A short record equal to the one
// before it is a block the logger sent twice and is skipped. False at the end
// of the file.
bool ReadNextBlockRecord(BlockRecord& record, QIODevice& file);

// Copies data bytes of the record file at `path` into `destination`: the data
// of the data blocks (types 0, 64 and 128) is numbered from 0 across the
// records, and byte k goes to destination[k - skip] for skip <= k < skip +
// size, skip being 12 when `skipHeader` (the reply's preamble). Returns 0
// when enough data was found; 255 when fewer bytes were seen, or, when
// `strict`, a different number of bytes was seen or the file does not end with
// the final block.
int ReadBlockData(std::span<std::uint8_t> destination, bool strict, const QString& path, bool skipHeader);
