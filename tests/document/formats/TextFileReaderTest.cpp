/*
 * Checks how CTextFileReader takes numbers, lines and fixed texts from a file. The number table
 * writes a row's content to a temporary file and makes all its reads with one reader, so each read
 * starts where the one before it stopped. The other tests cover long lines, the matching of
 * section names, the end of file flag, the size limit of a line and a file that is missing.
 */
#include "document/TextFileReader.h"
#include "document/TextFileWriter.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tw::test::TempFolder;

// One number read: which reader, and what it must give.
struct NumberRead
{
    char reader;    // 's' short, 'u' unsigned short, 'l' unsigned long, 'f' float
    double value;
    bool found = true;
};

struct NumberCase
{
    const char* name;
    QByteArray content;
    QList<NumberRead> reads;
};

class NumberTable : public ::testing::TestWithParam<NumberCase>
{
};

// Calls the reader for one kind letter and widens the result to double, which holds each of the
// four types exactly. The value starts at 99, so a row that expects 0 with nothing found proves
// that the failed read stored the zero.
double readOne(CTextFileReader& reader, char kind, bool& found)
{
    switch (kind) {
    case 's': {
        qint16 value = 99;
        found = reader.ReadShort(value);
        return value;
    }
    case 'u': {
        quint16 value = 99;
        found = reader.ReadUShort(value);
        return value;
    }
    case 'l': {
        quint32 value = 99;
        found = reader.ReadULong(value);
        return value;
    }
    default: {
        float value = 99;
        found = reader.ReadFloat(value);
        return value;
    }
    }
}

TEST_P(NumberTable, ReadsTheStream)
{
    TempFolder folder;
    folder.write("numbers.txt", GetParam().content);
    CTextFileReader reader(folder.filePath("numbers.txt"));
    ASSERT_TRUE(reader.IsOpen());
    int index = 0;
    // The reads share one position in the file, so their order in the row matters and one wrong
    // read can upset those after it.
    for (const NumberRead& expected : GetParam().reads) {
        bool found = false;
        const double value = readOne(reader, expected.reader, found);
        EXPECT_EQ(found, expected.found) << "read " << index;
        EXPECT_DOUBLE_EQ(value, expected.value) << "read " << index;
        ++index;
    }
}

// Makes one line of 2400 characters before its line end: 400 numbers of five digits, each followed
// by a tab. A reader that takes a line in pieces would have to join a number lying across two of
// them.
QByteArray longLineOfNumbers()
{
    QByteArray line;
    for (int i = 0; i < 400; ++i)
        line += QByteArray::number(10000 + i) + '\t';
    return line + "\r\n";
}

// Some rows combine two rules. In "-5 -6 -70000" the unsigned readers pass over the sign and then
// hold 70000 at 65535. In "- 5 a-7" the first minus is followed by a blank and is dropped, while
// the second touches its digit and counts even after a letter. In "-2.5x3." the x ends the first
// number, and a point with no digits after it is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTable,
    ::testing::Values(
        NumberCase {"SamplesAcrossLinesKeepTheirSign",
                    "1\t-2\t\r\n-32768\t32767\t\r\n",
                    {{'s', 1}, {'s', -2}, {'s', -32768}, {'s', 32767}, {'s', 0, false}}},
        NumberCase {"KeyValuesOnLinesOfTheirOwn",
                    "Count Value=4000000000\n\n\n   Sample Frequency=4800\nVersion=3.25\n",
                    {{'l', 4000000000.0}, {'u', 4800}, {'f', 3.25}}},
        NumberCase {"TextBeforeTheNumberIsPassedOver", "abc xyz\n  key = 17 \n", {{'s', 17}}},
        NumberCase {"ValuesBeyondTheRangeAreHeldAtItsLimit",
                    "40000 -40000 70000 99999999999\n",
                    {{'s', 32767}, {'s', -32768}, {'u', 65535}, {'l', 4294967295.0}}},
        NumberCase {"UnsignedReadersPassOverAMinusSign", "-5 -6 -70000\n", {{'u', 5}, {'l', 6}, {'u', 65535}}},
        NumberCase {"AMinusSignApartFromTheDigitsIsText", "- 5 a-7\n", {{'s', 5}, {'s', -7}}},
        NumberCase {"RealsStopAtTheirDigits", "-2.5x3.\n", {{'f', -2.5}, {'f', 3}}},
        NumberCase {"ANumberIsNeverCutByALongLine",
                    longLineOfNumbers() + "7\n",
                    {{'l', 10000}, {'l', 10001}}},
        NumberCase {"NothingLeft", "  \r\n\r\n", {{'s', 0, false}, {'f', 0, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFileReader, LongLineKeepsEveryNumber)
{
    TempFolder folder;
    folder.write("long.txt", longLineOfNumbers() + "7\n");
    CTextFileReader reader(folder.filePath("long.txt"));
    quint32 value = 0;
    for (quint32 i = 0; i < 400; ++i) {
        ASSERT_TRUE(reader.ReadULong(value));
        ASSERT_EQ(value, 10000 + i);
    }
    // The 7 on the next line must come right after the last of the 400, with nothing lost or added
    // at the line end.
    ASSERT_TRUE(reader.ReadULong(value));
    EXPECT_EQ(value, 7u);
}

TEST(TextFileReader, ExpectTextPassesBlankLinesOnBothSides)
{
    TempFolder folder;
    folder.write("sections.txt", "\r\n  [Data]\r\n\r\n   \r\nnext line\r\n[data]\r\n[Da\r\nta]\r\n");
    CTextFileReader reader(folder.filePath("sections.txt"));
    // The match passes the blank line before the name and those after it, so the next ReadLine
    // gives "next line" and not an empty one.
    EXPECT_TRUE(reader.ExpectText("[Data]"));
    QByteArray line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "next line");
    EXPECT_FALSE(reader.ExpectText("[Data]"));  // case matters
    EXPECT_FALSE(reader.ExpectText("[Data]"));  // never read past the line's end
    EXPECT_FALSE(reader.IsEndOfFile());
}

TEST(TextFileReader, EndOfFileFlagTellsWhetherTheLastLineReadFoundNothing)
{
    TempFolder folder;
    // The first line ends in blanks, which ReadLine cuts off. The last has no line feed but is
    // still read as a full line.
    folder.write("lines.txt", "first  \t\nlast");
    CTextFileReader reader(folder.filePath("lines.txt"));
    QByteArray line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "last");
    // Reading the last line does not set the flag; only the read after it, which finds nothing,
    // does.
    EXPECT_FALSE(reader.IsEndOfFile());
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(reader.IsEndOfFile());
    reader.SkipBlankLines();  // stops at the end instead of waiting
    // The array held "last" before the failed ReadLine, so that call has emptied it.
    EXPECT_TRUE(line.isEmpty());
}

TEST(TextFileReader, ReadLineKeepsAtMostItsSize)
{
    TempFolder folder;
    folder.write("key.txt", "Mar 05 2009, 02:15:00PM\n");
    CTextFileReader reader(folder.filePath("key.txt"));
    QByteArray line;
    // At most four characters may be kept, and the fourth of this line is a blank, which does not
    // show in the result.
    ASSERT_TRUE(reader.ReadLine(line, 4));
    EXPECT_EQ(line, "Mar");
}

TEST(TextFileReader, MissingFileIsNotOpen)
{
    TempFolder folder;
    CTextFileReader reader(folder.filePath("missing.twr"));
    EXPECT_FALSE(reader.IsOpen());
    qint16 value = 5;
    // Reading from a file that did not open is allowed: it finds nothing and the reader counts as
    // being at its end.
    EXPECT_FALSE(reader.ReadShort(value));
    EXPECT_TRUE(reader.IsEndOfFile());
}

}
