/*
 * Pins the wire format byte by byte: check bytes, escaping, the program's own frames, upload
 * frames and the length fields of blocks. Most cases compare built bytes with literals, so a
 * mistake shared by encoder and parser cannot hide; one upload is also parsed back. Upload frames
 * take several calls on one buffer, with the data written first and the header put in front of it
 * afterwards.
 */
#include "comms/FrameCodec.h"

#include "comms/BlockParser.h"
#include "FrameBytes.h"

#include <gtest/gtest.h>

TEST(FrameCodec, CheckBytesOfAKnownFrame)
{
    const std::uint8_t body[] = {0x02, 0x01, 0x02, 0x00, 0x02, 0x02, 0x54};
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    // The second byte is the sum of the running sums, the first makes everything add up to zero
    // modulo 256. Here the running sums are 2, 3, 5, 5, 7, 9, 93; they add up to 124, or 0x7C, and
    // 256 - (93 + 124) is 39, or 0x27.
    FrameSum(body, 7, first, second);
    EXPECT_EQ(first, 0x27);
    EXPECT_EQ(second, 0x7C);
    EXPECT_TRUE(FrameSumMatches(body, 7, 0x27, 0x7C));
    EXPECT_FALSE(FrameSumMatches(body, 7, 0x27, 0x7D));
    FrameSum(body, 0, first, second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST(FrameCodec, EscapingTouchesOnlyTheFourControlValues)
{
    QByteArray escaped;
    // An escape is 0x10 followed by the value plus 0x20, so 0x04 becomes 10 24. The lone 0x24 goes
    // out unchanged and comes back unchanged, because it only has a special meaning right after
    // 0x10.
    AppendEscaped(escaped, bytesOf({0x04, 0x0D, 0x10, 0x16, 0x05, 0x24, 0xFF}));
    EXPECT_EQ(escaped, bytesOf({0x10, 0x24, 0x10, 0x2D, 0x10, 0x30, 0x10, 0x36, 0x05, 0x24, 0xFF}));
    EXPECT_EQ(Unescape(escaped), bytesOf({0x04, 0x0D, 0x10, 0x16, 0x05, 0x24, 0xFF}));
}

TEST(FrameCodec, ProgramFramesByteForByte)
{
    struct Row { const char* name; QByteArray built; QByteArray expected; };
    // The check bytes are computed over the unescaped bytes behind SYN and are then escaped
    // themselves: the acceptance has 0x10 as its first check byte, sent as 10 30.
    const Row rows[] = {
        {"go-ahead escapes its kind byte", BuildGoAheadFrame('D'),
         bytesOf({0x16, 0x10, 0x24, 0x00, 0x00, 0x00, 0x01, 0x44, 0x59, 0x5E, 0x04, 0x0D})},
        {"acceptance escapes address and check byte", BuildAcknowledgeFrame(AckCode::Accept, 0x0D0416),
         bytesOf({0x16, 0x03, 0x10, 0x36, 0x10, 0x24, 0x10, 0x2D, 0x01, 0x06, 0x10, 0x30, 0xBF, 0x04, 0x0D})},
        {"rejection", BuildAcknowledgeFrame(AckCode::Reject, 0x000120),
         bytesOf({0x16, 0x03, 0x20, 0x01, 0x00, 0x01, 0x15, 0xF9, 0xCD, 0x04, 0x0D})},
        {"only three address bytes are sent", BuildAcknowledgeFrame(AckCode::Reject, 0x7F000120),
         bytesOf({0x16, 0x03, 0x20, 0x01, 0x00, 0x01, 0x15, 0xF9, 0xCD, 0x04, 0x0D})},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.built.toHex(' '), row.expected.toHex(' ')) << row.name;
}

namespace {

struct UploadFrame
{
    QByteArray buffer;
    int start = 0;
    int length = 0;
    int total = 0;
    QByteArray frame() const { return buffer.mid(start, length); }
};

// A start position of kUploadDataStart is required because FinishDataFrame writes the header
// backwards into the room in front of the data.
UploadFrame buildUpload(const QByteArray& data, bool longFiller, int bufferSize = 2000)
{
    UploadFrame upload;
    int position = AllocFrameBuffer(upload.buffer, bufferSize);
    EXPECT_EQ(position, kUploadDataStart);
    EscapeInto(upload.buffer, position, reinterpret_cast<const std::uint8_t*>(data.constData()), data.size(), upload.total);
    FinishDataFrame(upload.buffer, position, upload.total, upload.start, upload.length, longFiller);
    return upload;
}

}

TEST(FrameCodec, UploadFrameByteForByte)
{
    const UploadFrame upload = buildUpload("BBBBB", false);
    // The total counts five data bytes and the one filler that FinishDataFrame adds.
    EXPECT_EQ(upload.total, 6);
    EXPECT_EQ(upload.start, 3);
    EXPECT_EQ(upload.frame().toHex(' '),
              bytesOf({0x16, 0x80, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x42, 0x42, 0x42, 0x42, 0x42, 0x5F, 0x94, 0x3D,
                       0x04, 0x0D}).toHex(' '));
}

TEST(FrameCodec, UploadTotalThatNeedsEscapingStartsTheFrameEarlier)
{
    // 21 data bytes and one filler make a total of 0x16: four bytes of
    // length field instead of three.
    const UploadFrame upload = buildUpload(QByteArray(21, 'A'), false);
    EXPECT_EQ(upload.total, 0x16);
    // The data stays where it is and the header takes up more of the room before it: 3 + 8 header
    // bytes and 2 + 9 both end at 11.
    EXPECT_EQ(upload.start, 2);
    EXPECT_EQ(upload.frame().left(9).toHex(' '), bytesOf({0x16, 0x80, 0, 0, 0, 0x10, 0x36, 0, 0}).toHex(' '));
    EXPECT_EQ(upload.frame().right(4).toHex(' '), bytesOf({0xB5, 0x01, 0x04, 0x0D}).toHex(' '));
}

TEST(FrameCodec, UploadFrameParsesBackWithItsDataAndFiller)
{
    QByteArray data;
    // 300 values run through all 256 byte values and on to 43, so each control value occurs inside
    // the data.
    for (int i = 0; i < 300; ++i)
        data.append(static_cast<char>(i));
    for (bool longFiller : {false, true}) {
        // A buffer too small for the escaped data grows rather than overflows.
        const UploadFrame upload = buildUpload(data, longFiller, 64);
        const QByteArray filler(longFiller ? 10 : 1, '_');
        CBlockParser parser(FrameDialect::ProgramFrames());
        const auto events = parser.FeedAll(upload.frame());
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].good());
        EXPECT_EQ(events[0].type, FrameKind::UploadData);
        EXPECT_EQ(events[0].data, data + filler);
        EXPECT_TRUE(upload.frame().endsWith(bytesOf({0x04, 0x0D})));
    }
}

TEST(FrameCodec, BlocksCarryTheirLengthFieldByType)
{
    struct Row { std::uint8_t type; int lengthWidth; };
    const Row rows[] = {{0, 1}, {1, 1}, {5, 1}, {64, 2}, {128, 3}, {2, 0}, {3, 0}, {255, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(BlockLengthWidth(row.type), row.lengthWidth) << int(row.type);

    const QByteArray data(300, 'x');
    // The 9 extra bytes are SYN, type, three for the address, two for the length and two check
    // bytes. A three-byte length makes 10, a one-byte length 8. Unescaping first keeps the sizes
    // independent of the values.
    EXPECT_EQ(Unescape(BuildBlock(BlockType::Data16, 0x10, data)).size(), 300 + 9);
    EXPECT_EQ(Unescape(BuildBlock(BlockType::Data24, 0x10, data)).size(), 300 + 10);
    EXPECT_EQ(Unescape(BuildBlock(BlockType::Data, 0x10, data.left(255))).size(), 255 + 8);
}
