/*
 * Pins down how received blocks are kept on disk and how reply data is rebuilt from them. Records
 * are written with AppendBlockRecord, walked one at a time with ReadNextBlockRecord, and joined
 * into one run of bytes by ReadBlockData, which returns 0 on success and 255 on failure. The space
 * a record takes depends on its block type and not on its data, so the exact file sizes are part
 * of what is checked.
 */
#include "comms/RecordFile.h"

#include "comms/FrameCodec.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using tw::test::TempFolder;

namespace {

// The length is taken from the data, so a test that needs a wrong one has to alter the packed
// bytes.
BlockRecord record(std::uint8_t type, std::uint32_t address, const QByteArray& data)
{
    BlockRecord block;
    block.type = type;
    block.address = address;
    block.length = static_cast<std::uint32_t>(data.size());
    block.data = data;
    return block;
}

// Truncating lets the rows of a table reuse one path without seeing older records. The file is
// closed when the function returns, so a reader finds everything written.
QString writeRecords(const TempFolder& folder, const std::vector<BlockRecord>& records)
{
    const QString path = folder.filePath("coma0000.tmp");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const BlockRecord& block : records)
        EXPECT_TRUE(AppendBlockRecord(file, block));
    return path;
}

std::vector<BlockRecord> readRecords(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<BlockRecord> records;
    BlockRecord block;
    // The loop ends in the same way at the end of the file and at a damaged record, so callers
    // tell them apart by how many records came back.
    while (ReadNextBlockRecord(block, file))
        records.push_back(block);
    return records;
}

// Reply data of `size` bytes counting up from 0, in short blocks of up to
// `blockSize` bytes, closed by an empty final block.
std::vector<BlockRecord> reply(int size, int blockSize = 200)
{
    // reply(500) gives blocks at 0, 200 and 400 with 200, 200 and 100 bytes, then the final block
    // at 500. The values wrap at 256, so byte 300 holds 44.
    std::vector<BlockRecord> records;
    for (int start = 0; start < size; start += blockSize) {
        QByteArray data;
        for (int i = start; i < std::min(size, start + blockSize); ++i)
            data.append(static_cast<char>(i));
        records.push_back(record(BlockType::Data, static_cast<std::uint32_t>(start), data));
    }
    records.push_back(record(BlockType::Final, static_cast<std::uint32_t>(size), {}));
    return records;
}

}

TEST(RecordFile, RecordsAreRawBlockBuffersAndReadBack)
{
    TempFolder folder;
    const std::vector<BlockRecord> written = {
        record(BlockType::Data, 0x0102, "short"),
        record(BlockType::Data16, 0x0107, QByteArray(3000, 'L')),
        record(BlockType::Restart, 0x99, "r"),
        record(BlockType::Data24, 0x0BBF, QByteArray(kMaxBlockData, 'M')),
        record(BlockType::Final, 0x2BBF, {}),
    };
    const QString path = writeRecords(folder, written);
    const QByteArray bytes = folder.read("coma0000.tmp");
    // A record is 9 bytes of head plus a fixed data area: 9 + 255 = 264 for short types, restart
    // and final included, and 9 + 8192 = 8201 for long ones.
    ASSERT_EQ(bytes.size(), 264 + 8201 + 264 + 8201 + 264);
    // The head is the type, then address and length as four bytes each, low byte first: 02 01 00
    // 00 is 0x0102 and 05 00 00 00 is the length of "short".
    EXPECT_EQ(bytes.left(14).toHex(' '), QByteArray("00 02 01 00 00 05 00 00 00 73 68 6f 72 74"));
    // The unused data area is zero: 264 - 14 = 250 bytes.
    EXPECT_EQ(bytes.mid(14, 250), QByteArray(250, '\0'));
    // The second record starts right after the first one's 264 bytes; b8 0b is 0x0BB8 = 3000.
    EXPECT_EQ(bytes.mid(264, 9).toHex(' '), QByteArray("40 07 01 00 00 b8 0b 00 00"));

    const std::vector<BlockRecord> read = readRecords(path);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_TRUE(read[i] == written[i]) << i;
}

TEST(RecordFile, RepeatedShortRecordIsSkippedRepeatedLongIsNot)
{
    TempFolder folder;
    const BlockRecord shortBlock = record(BlockType::Data, 10, "same");
    const BlockRecord longBlock = record(BlockType::Data16, 14, "long");
    const QString path = writeRecords(folder, {shortBlock, shortBlock, shortBlock, longBlock, longBlock,
                                               record(BlockType::Data, 18, "same"), record(BlockType::Final, 22, {})});
    const std::vector<BlockRecord> read = readRecords(path);
    // Seven records were written and two repeats of the short block dropped. The later "same" is
    // kept because its address differs, so equal data alone does not make a repeat.
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].address, 10u);
    EXPECT_EQ(read[1].type, BlockType::Data16);
    EXPECT_EQ(read[2].type, BlockType::Data16);
    EXPECT_EQ(read[3].address, 18u);
    EXPECT_EQ(read[4].type, BlockType::Final);
}

TEST(RecordFile, ReadBlockDataCases)
{
    TempFolder folder;
    std::vector<BlockRecord> withoutFinal = reply(500);
    withoutFinal.pop_back();
    std::vector<BlockRecord> withRestart = reply(500);
    // The restart block carries text on purpose: if its data were counted, the strict length and
    // the byte pattern would both be wrong.
    withRestart.insert(withRestart.begin() + 1, record(BlockType::Restart, 0, "ignored"));
    std::vector<BlockRecord> withRepeat = reply(500);
    withRepeat.insert(withRepeat.begin() + 1, withRepeat[0]);

    // `count` is the number of bytes asked for. Skipping the 12-byte preamble leaves 500 - 12 =
    // 488 of the 500.
    struct Row { const char* name; std::vector<BlockRecord> records; int count; bool strict; bool skip; int result; };
    const std::vector<Row> rows = {
        {"whole reply, strict", reply(500), 500, true, false, 0},
        {"skipping the preamble, strict", reply(500), 488, true, true, 0},
        {"strict refuses a reply longer than asked", reply(500), 400, true, false, 255},
        {"loose takes the start of a longer reply", reply(500), 400, false, false, 0},
        {"too little data", reply(500), 501, false, false, 255},
        {"strict needs the final block", withoutFinal, 500, true, false, 255},
        {"loose does without it", withoutFinal, 500, false, false, 0},
        {"restart blocks carry no data", withRestart, 500, true, false, 0},
        {"a block received twice counts once", withRepeat, 500, true, false, 0},
        {"empty file", {}, 1, false, false, 255},
    };
    for (const Row& row : rows) {
        const QString path = writeRecords(folder, row.records);
        // The filler makes bytes that were never written stand out against the counting pattern.
        std::vector<std::uint8_t> destination(static_cast<std::size_t>(row.count), 0xEE);
        EXPECT_EQ(ReadBlockData(destination, row.strict, path, row.skip), row.result) << row.name;
        // After a refused read the contents of the destination are not checked.
        if (row.result != 0)
            continue;
        const int offset = row.skip ? 12 : 0;
        // The pattern continues behind the preamble and wraps at 256: with skipping, byte 0 is 12
        // and byte 250 is 262 - 256 = 6.
        for (int i = 0; i < row.count; ++i)
            ASSERT_EQ(destination[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i + offset)) << row.name << " " << i;
    }
    std::vector<std::uint8_t> destination(4);
    // A file that does not exist gives the same result as an empty one.
    EXPECT_EQ(ReadBlockData(destination, false, folder.filePath("missing.tmp"), false), 255);
}

TEST(RecordFile, DamagedFileEndsTheWalk)
{
    TempFolder folder;
    QByteArray bytes = record(BlockType::Data, 0, "fine").Pack();
    QByteArray damaged = record(BlockType::Data, 4, "bad").Pack();
    // Byte 6 is the second byte of the length, so the length of 3 becomes 0xFF03 = 65283.
    damaged[6] = static_cast<char>(0xFF);  // a length no record can hold
    folder.write("damaged.tmp", bytes + damaged + record(BlockType::Final, 8, {}).Pack() + "partial");
    const std::vector<BlockRecord> read = readRecords(folder.filePath("damaged.tmp"));
    // The walk does not look for a sound record behind the damaged one, so the intact final block
    // after it is not returned either.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].data, "fine");
}

TEST(RecordFile, ParsedBlockIsKeptAtTheAddressItWasAcceptedAt)
{
    TempFolder folder;
    CBlockParser parser(FrameDialect::LoggerBlocks());
    // The block on the wire says 0x9000, while the record is to be kept at the address passed to
    // AppendBlockRecord.
    const std::vector<FrameEvent> events = parser.FeedAll(BuildBlock(BlockType::Data16, 0x9000, "stray"));
    ASSERT_EQ(events.size(), 1u);
    const QString path = folder.filePath("coma0100.tmp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(AppendBlockRecord(file, events[0], 0x40));
    file.close();
    // Writing to a closed file is reported as a failure, and the single record read back shows
    // that nothing was added.
    EXPECT_FALSE(AppendBlockRecord(file, events[0], 0x40));
    const std::vector<BlockRecord> read = readRecords(path);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0] == record(BlockType::Data16, 0x40, "stray"));
    // The type decides the size: five bytes of data in a long block still take a full long record.
    EXPECT_EQ(folder.read("coma0100.tmp").size(), BlockRecord::kLongSize);
}
