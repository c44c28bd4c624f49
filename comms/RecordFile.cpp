/*
 * Stores accepted blocks as fixed-size records and reads their data back. Appending packs a block
 * into a short or long record according to its type. Reading looks at the type to learn the
 * record's size, drops short repeats, and ReadBlockData joins what is left into one run of bytes.
 */
#include "comms/RecordFile.h"

#include "comms/FrameCodec.h"
#include "platform/text/RegularFile.h"

#include <QtEndian>

namespace {

// Data bytes before a reply's payload that a reader may skip.
constexpr int kReplyPreamble = 12;
constexpr int kReadFailed = 255;

// Starts from the highest byte: 08 01 00 00 gives 0x108, or 264. The caller makes sure that four
// bytes are there.
std::uint32_t littleEndian32(const QByteArray& bytes, int offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(offset + i));
    return value;
}

}

bool BlockRecord::IsLongType(std::uint8_t type)
{
    return type == BlockType::Data16 || type == BlockType::Data24;
}

QByteArray BlockRecord::Pack() const
{
    QByteArray bytes(RecordSize(), '\0');
    bytes[0] = static_cast<char>(type);
    qToLittleEndian<std::uint32_t>(address, bytes.data() + 1);
    qToLittleEndian<std::uint32_t>(length, bytes.data() + 5);
    // Data larger than the record would make the array grow here; the resize below cuts it back to
    // the record's size.
    bytes.replace(kHeaderSize, qMin<qsizetype>(data.size(), bytes.size() - kHeaderSize), data);
    bytes.resize(RecordSize());
    return bytes;
}

bool BlockRecord::Unpack(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize)
        return false;
    type = static_cast<std::uint8_t>(bytes[0]);
    address = littleEndian32(bytes, 1);
    length = littleEndian32(bytes, 5);
    // By now the type, address and length have been overwritten, so after a failure the record no
    // longer holds its earlier values.
    if (length > static_cast<std::uint32_t>(bytes.size() - kHeaderSize)) {
        data.clear();
        return false;
    }
    data = bytes.mid(kHeaderSize, static_cast<qsizetype>(length));
    return true;
}

bool BlockRecord::CountsData() const
{
    return type == BlockType::Data || IsLongType(type);
}

bool BlockRecord::operator==(const BlockRecord& other) const
{
    return type == other.type && address == other.address && length == other.length && data == other.data;
}

bool AppendBlockRecord(QFile& file, const BlockRecord& record)
{
    const QByteArray bytes = record.Pack();
    // Flushing makes a failed write show up with this record rather than a later one.
    return file.isOpen() && file.write(bytes) == bytes.size() && file.flush();
}

bool AppendBlockRecord(QFile& file, const FrameEvent& block, std::uint32_t address)
{
    BlockRecord record;
    record.type = block.type;
    record.address = address;
    record.length = static_cast<std::uint32_t>(block.data.size());
    record.data = block.data;
    return AppendBlockRecord(file, record);
}

bool ReadNextBlockRecord(BlockRecord& record, QIODevice& file)
{
    // At the start of the file the caller's record was not read from it and must not be compared.
    const bool hasPrevious = file.pos() > 0;
    // A copy is needed because Unpack overwrites the record.
    const BlockRecord previous = record;
    for (;;) {
        const qint64 start = file.pos();
        const QByteArray shortBytes = file.read(BlockRecord::kShortSize);
        if (shortBytes.size() < BlockRecord::kShortSize)
            return false;
        if (BlockRecord::IsLongType(static_cast<std::uint8_t>(shortBytes[0]))) {
            // Goes back to the start of the record, as the short read was only needed to see the
            // type.
            file.seek(start);
            const QByteArray longBytes = file.read(BlockRecord::kLongSize);
            return longBytes.size() == BlockRecord::kLongSize && record.Unpack(longBytes);
        }
        if (!record.Unpack(shortBytes))
            return false;
        if (!hasPrevious || !(record == previous))
            return true;
    }
}

int ReadBlockData(std::span<std::uint8_t> destination, bool strict, const QString& path, bool skipHeader)
{
    QFile file;
    if (!tw::text::openRegularFile(file, path, nullptr))
        return kReadFailed;
    const qint64 skip = skipHeader ? kReplyPreamble : 0;
    // With the preamble skipped, 100 wanted bytes need 112 in the file, and data byte 12 lands in
    // destination[0].
    const qint64 wanted = skip + static_cast<qint64>(destination.size());
    qint64 seen = 0;
    BlockRecord record;
    bool endsWithFinal = false;
    while (ReadNextBlockRecord(record, file)) {
        // Set again for every record, so only the last one read decides.
        endsWithFinal = record.type == BlockType::Final;
        if (!record.CountsData())
            continue;
        // Counting goes on past the wanted bytes so that the strict check can notice a surplus.
        for (qint64 i = 0; i < record.data.size(); ++i, ++seen) {
            if (seen >= skip && seen < wanted)
                destination[static_cast<std::size_t>(seen - skip)] = static_cast<std::uint8_t>(record.data[i]);
        }
    }
    // On failure the destination may already be partly filled.
    if (seen < wanted || (strict && (seen != wanted || !endsWithFinal)))
        return kReadFailed;
    return 0;
}
