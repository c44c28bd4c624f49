/*
 * Checks the writer of word files, its header and the reading of a header's description. Headers
 * are built with BuildWordFileHeader, then either written through WriteWordFile or saved as raw
 * bytes, sometimes after a deliberate change. The header takes 302 bytes: language name at 100,
 * description at 200, sum at 300. Each record is an 8-byte head, then key and text. CWordTable
 * serves as the reader that shows written files are understood.
 */
#include "common/WordFile.h"
#include "common/WordTable.h"

#include "common/WordFileFixtures.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

using tw::test::TempFolder;

namespace {

// Sum of the ASCII magic "Tarvek Binary Word File" (its NUL adds nothing).
constexpr int kMagicSum = 2126;

}

TEST(WordFile, HeaderSumCountsHighBytesAsNegative)
{
    WordFileHeader header;
    BuildWordFileHeader(header, "English");
    EXPECT_EQ(header.StoredSum(), kMagicSum + 'E' + 'n' + 'g' + 'l' + 'i' + 's' + 'h');

    // 0xE9 is -23 as a signed byte; an unsigned sum would add 233.
    BuildWordFileHeader(header, "\xE9", "\xFF");
    // 0xFF counts as -1 for the same reason, so the sum comes to 2102.
    EXPECT_EQ(header.StoredSum(), kMagicSum - 23 - 1);
    EXPECT_TRUE(header.IsSound());
    EXPECT_EQ(header.LanguageName(), QByteArray("\xE9"));
    EXPECT_EQ(header.Description(), QByteArray("\xFF"));
}

TEST(WordFile, HeaderFieldsAreCutToKeepTheirNul)
{
    WordFileHeader header;
    // Both fields are 100 bytes wide, so 150 characters are cut to 99 and the last byte of each,
    // 199 and 299, remains NUL.
    BuildWordFileHeader(header, QByteArray(150, 'n'), QByteArray(150, 'd'));
    EXPECT_EQ(header.LanguageName(), QByteArray(99, 'n'));
    EXPECT_EQ(header.Description(), QByteArray(99, 'd'));
    EXPECT_EQ(header.bytes[199], '\0');
    EXPECT_EQ(header.bytes[299], '\0');
    EXPECT_TRUE(header.IsSound());
}

TEST(WordFile, WriterLaysOutHeadKeyAndText)
{
    TempFolder folder;
    WordFileHeader header;
    BuildWordFileHeader(header, "Deutsch");
    const QList<WordFileRecord> records = {{"K1", "\xFF\x02"}, {"W2", ""}};
    ASSERT_TRUE(WriteWordFile(folder.filePath("t.deu"), header, records));

    const QByteArray file = folder.read("t.deu");
    // The header, then head, key and text of the first record, then head and key of the second,
    // whose text adds nothing: 324 bytes.
    ASSERT_EQ(file.size(), 302 + 8 + 2 + 2 + 8 + 2);
    EXPECT_EQ(file.left(302), QByteArray(header.bytes.data(), 302));
    // Key length 2, key sum 'K'+'1' = 124, reserved 0, text length 2,
    // text sum (255 + 2) mod 256 = 1, reserved 0.
    EXPECT_EQ(file.mid(302, 12), QByteArray("\x02\x00\x7C\x00\x02\x00\x01\x00K1\xFF\x02", 12));
    // An empty text: length 0 and sum 0.
    EXPECT_EQ(file.mid(314), QByteArray("\x02\x00\x89\x00\x00\x00\x00\x00W2", 10));
}

TEST(WordFile, WrittenFileReadsBackThroughTheWordTable)
{
    // With true the folder becomes the current one, where a table built without a folder looks.
    TempFolder folder(true);
    WordFileHeader header;
    BuildWordFileHeader(header, "English");
    // The writer stores the markers untouched; it is the table that interprets them on loading.
    // 0x80 is the euro sign in Windows-1252.
    const QList<WordFileRecord> records = {{"A", "&Open"}, {"B", "x<TAB>y"}, {"C", ""}, {"D", "\x80 5"}};
    ASSERT_TRUE(WriteWordFile(folder.filePath("rt.eng"), header, records));

    EXPECT_EQ(CWordTable::CheckWordFile(folder.filePath("rt.eng")), QByteArray("English"));
    CWordTable table;
    // The texts are loaded, and the result only says that no selector names a translation.
    EXPECT_EQ(table.Load({{"rt", 0, 4}}), CWordTable::kNoLanguageSelected);
    EXPECT_EQ(table.GetString(0), "Open");
    EXPECT_EQ(table.GetString(1), "x\ty");
    EXPECT_EQ(table.GetString(2), "");
    EXPECT_EQ(table.GetDisplayString(3), QString::fromUtf8("\u20AC 5"));
}

TEST(WordFile, WriterRefusesOverlongStringsAndKeepsTheOldFile)
{
    TempFolder folder;
    folder.write("t.eng", "old");
    WordFileHeader header;
    BuildWordFileHeader(header, "English");
    const QByteArray longest(kMaxWordStringLength, 'x');
    const QByteArray tooLong(kMaxWordStringLength + 1, 'x');

    QString error;
    EXPECT_FALSE(WriteWordFile(folder.filePath("t.eng"), header, {{"k", tooLong}}, &error));
    EXPECT_FALSE(error.isEmpty());
    // The limit holds for the key as well as for the text.
    EXPECT_FALSE(WriteWordFile(folder.filePath("t.eng"), header, {{tooLong, "t"}}));
    EXPECT_EQ(folder.read("t.eng"), "old");

    // The limit itself is still allowed, and this write replaces the file that survived the two
    // refusals.
    ASSERT_TRUE(WriteWordFile(folder.filePath("t.eng"), header, {{"k", longest}}));
    EXPECT_EQ(folder.read("t.eng").size(), 302 + 8 + 1 + kMaxWordStringLength);
}

TEST(WordFile, WriterToAnUnwritablePlaceFails)
{
    TempFolder folder;
    WordFileHeader header;
    BuildWordFileHeader(header, "English");
    EXPECT_FALSE(WriteWordFile(folder.filePath("missing/t.eng"), header, {{"k", "t"}}));
}

TEST(WordFile, DescriptionOnlyFromASoundHeader)
{
    TempFolder folder;
    WordFileHeader header;
    BuildWordFileHeader(header, "Italiano", "Testi italiani");
    folder.write("good.ita", QByteArray(header.bytes.data(), 302));

    QByteArray description;
    EXPECT_TRUE(ReadWordFileDescription(folder.filePath("good.ita"), &description));
    EXPECT_EQ(description, "Testi italiani");
    // Without a place for the description the call still tells whether the header is sound.
    EXPECT_TRUE(ReadWordFileDescription(folder.filePath("good.ita"), nullptr));

    QByteArray sumWrong(header.bytes.data(), 302);
    // Byte 300 is the low byte of the stored sum, so the fields stay intact and only the sum
    // disagrees.
    sumWrong[300] = static_cast<char>(sumWrong[300] + 1);
    folder.write("sum.ita", sumWrong);
    folder.write("short.ita", QByteArray(header.bytes.data(), 301));
    for (const char* name : {"sum.ita", "short.ita", "missing.ita"})
        EXPECT_FALSE(ReadWordFileDescription(folder.filePath(name), &description)) << name;
}

TEST(WordFile, LanguageNameWithoutNulIsReadWithinItsField)
{
    TempFolder folder;
    WordFileHeader header;
    BuildWordFileHeader(header, "x");
    // Fills name and description to the brim, so no NUL parts them from each other or from the
    // sum.
    std::fill(header.bytes.begin() + 100, header.bytes.begin() + 300, 'n');
    // The sum has to be made again after the change, or the header would be refused before its
    // name is read.
    const auto sum = static_cast<std::uint16_t>(WordFileHeaderSum(header));
    header.bytes[300] = static_cast<char>(sum & 0xFF);
    header.bytes[301] = static_cast<char>(sum >> 8);
    folder.write("full.deu", QByteArray(header.bytes.data(), 302));

    // The description goes on with the same letter, so a read that ran past the name's field would
    // give more than 100 characters.
    EXPECT_EQ(CWordTable::CheckWordFile(folder.filePath("full.deu")), QByteArray(100, 'n'));
    QByteArray description;
    EXPECT_TRUE(ReadWordFileDescription(folder.filePath("full.deu"), &description));
    EXPECT_EQ(description, QByteArray(100, 'n'));
}
