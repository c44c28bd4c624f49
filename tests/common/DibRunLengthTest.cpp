/*
 * Tests the run-length coder and decoder for 4-bit and 8-bit pictures in three ways: against
 * streams written out by hand, by coding and decoding again, and with damaged streams. The decoder
 * writes into a picture the caller has already made, so blank supplies one of the right size, and
 * the last test lends it a view with a guard line behind it.
 */
#include "common/DibRunLength.h"

#include <gtest/gtest.h>

namespace {

// An 8-bit indexed picture of the rows given, top line first.
QImage indexes(const std::vector<std::vector<int>>& rows)
{
    // There must be at least one row, and every row must be as long as the first, which sets the
    // width.
    QImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), QImage::Format_Indexed8);
    // Each index has a grey of its own, so two pictures compare equal only when their indexes do.
    QList<QRgb> table;
    for (int index = 0; index < 256; ++index)
        table.append(qRgb(index, index, index));
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = static_cast<uchar>(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
    }
    return image;
}

// Gives the decoder a target with the same colour table as indexes makes, so a comparison
// afterwards depends on the pixels alone.
QImage blank(int width, int height)
{
    QImage image = indexes(std::vector<std::vector<int>>(static_cast<size_t>(height),
                                                         std::vector<int>(static_cast<size_t>(width), 0)));
    return image;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

}

// A count of 0 introduces a special code: 0 0 ends a line, 0 1 ends the picture and 0 2 is a move.
// Literals therefore start at three pixels, and shorter remainders are written as runs.
TEST(DibRunLength, EncodesRunsAndLiteralsAsTheFormatFramesThem)
{
    // 8 bits: a run of four 5s, then 1 2 3 as literal pixels padded to an
    // even count of bytes; the only line ends with the picture's end mark.
    EXPECT_EQ(EncodeDibRunLength(indexes({{5, 5, 5, 5, 1, 2, 3}}), 8),
              bytes({4, 5, 0, 3, 1, 2, 3, 0, 0, 1}));
    // 4 bits: a run alternates the two halves of its byte (1 2 1 2), and the
    // lone last pixel is a run of one.
    EXPECT_EQ(EncodeDibRunLength(indexes({{1, 2, 1, 2, 7}}), 4), bytes({4, 0x12, 1, 0x70, 0, 1}));
    // The bottom line comes first; lines end with 0 0.
    EXPECT_EQ(EncodeDibRunLength(indexes({{9, 9, 9}, {8, 8, 8}}), 8), bytes({3, 8, 0, 0, 3, 9, 0, 1}));
}

TEST(DibRunLength, WhatIsEncodedDecodesToTheSamePixels)
{
    // A count is one byte, so 300 equal pixels need at least two runs, such as 255 and 45.
    std::vector<int> longRun(300, 6);
    std::vector<int> noise;
    // Neighbours differ by 7 or 8 and pixels two apart by 14 or 15, never by a multiple of 16. No
    // run longer than two forms at either depth, so the line tests long literals. All values stay
    // below 16 to fit 4 bits.
    for (int x = 0; x < 301; ++x)
        noise.push_back((x * 7 + x / 3) % 16);
    std::vector<int> mixed = {3, 3, 3, 1, 2, 4, 4, 5, 5, 5, 5, 0, 15, 0, 15, 0};
    const std::vector<std::vector<std::vector<int>>> pictures = {
        {longRun}, {noise}, {mixed, mixed}, {{1}, {2}, {3}}, {{1, 2}}, {{4, 4, 4, 5, 6}},
    };
    for (int bits : {4, 8}) {
        for (const auto& rows : pictures) {
            const QImage picture = indexes(rows);
            QImage decoded = blank(picture.width(), picture.height());
            ASSERT_TRUE(DecodeDibRunLength(EncodeDibRunLength(picture, bits), bits, decoded))
                << bits << " bits, width " << picture.width();
            EXPECT_EQ(decoded, picture) << bits << " bits, width " << picture.width();
        }
    }
}

TEST(DibRunLength, DamagedStreamsAreRefusedWithoutWritingOutside)
{
    struct Row
    {
        const char* name;
        int bits;
        int width;
        int height;
        QByteArray stream;
        bool decodes;
    };
    // Several rows sit on either side of a limit: on a line of 4 a move by 4 is allowed and one by
    // 5 is not. The 4-bit literal of 6 pixels needs three bytes but has two.
    const std::vector<Row> rows = {
        {"whole", 8, 4, 2, bytes({4, 1, 0, 0, 4, 2, 0, 1}), true},
        {"last line without an end mark", 8, 4, 1, bytes({4, 1, 0, 0}), true},
        {"end mark before the last line", 8, 4, 2, bytes({4, 1, 0, 1}), true},
        {"delta to the last column", 8, 4, 1, bytes({0, 2, 4, 0, 0, 1}), true},
        {"run past the line's end", 8, 4, 1, bytes({5, 7, 0, 1}), false},
        {"4-bit run past the line's end", 4, 3, 1, bytes({4, 0x12, 0, 1}), false},
        {"literal past the line's end", 8, 4, 1, bytes({0, 5, 1, 2, 3, 4, 5, 0, 0, 1}), false},
        {"literal cut short", 8, 4, 1, bytes({0, 4, 1, 2}), false},
        {"4-bit literal cut short", 4, 8, 1, bytes({0, 6, 0x12, 0x34}), false},
        {"cut within a pair", 8, 4, 1, bytes({4}), false},
        {"cut within a delta", 8, 4, 1, bytes({0, 2, 1}), false},
        {"delta past the line's end", 8, 4, 2, bytes({0, 2, 5, 0, 0, 1}), false},
        {"delta above the picture", 8, 4, 2, bytes({0, 2, 0, 3, 0, 1}), false},
        {"pixels above the last line", 8, 4, 1, bytes({4, 1, 0, 0, 4, 2, 0, 1}), false},
        {"more line ends than lines", 8, 4, 1, bytes({0, 0, 0, 0, 0, 1}), false},
        {"ends before the picture is complete", 8, 4, 2, bytes({4, 1, 0, 0}), false},
        {"nothing at all", 8, 4, 1, QByteArray(), false},
    };
    for (const Row& row : rows) {
        // A guard line below the picture shows any write past its end.
        QImage picture = blank(row.width, row.height + 1);
        picture.scanLine(row.height)[0] = 99;
        // The view borrows the picture's memory and leaves out its last line, so the picture must
        // outlive it.
        QImage view(picture.scanLine(0), row.width, row.height, picture.bytesPerLine(), QImage::Format_Indexed8);
        view.setColorTable(picture.colorTable());
        EXPECT_EQ(DecodeDibRunLength(row.stream, row.bits, view), row.decodes) << row.name;
        EXPECT_EQ(picture.scanLine(row.height)[0], 99) << row.name;
        // Had the decoder written into a copy, the untouched guard would prove nothing.
        EXPECT_EQ(view.constBits(), picture.constBits()) << row.name << ": decoded in place";
    }
}
