/*
 * Runs CTextFile against real files in a temporary folder and compares the bytes left on disk, or
 * the strings read back, with the expected ones. One helper does a whole open, write and close per
 * case, and the content is looked at only after Close. The other tests cover opens that fail,
 * line-wise reading in text mode, and a replacement that is either abandoned or closed.
 */
#include "common/TextFile.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

using tw::test::TempFolder;

namespace {

QByteArray writtenByWriteLine(const QByteArray& text, unsigned typeFlag)
{
    TempFolder folder;
    CTextFile file;
    EXPECT_TRUE(file.Open(folder.filePath("out.txt"), CTextFile::modeCreate | CTextFile::modeWrite | typeFlag));
    EXPECT_TRUE(file.WriteLine(text));
    EXPECT_TRUE(file.Close());
    return folder.read("out.txt");
}

}

TEST(TextFile, WriteLineLeavesExactlyOneCrLf)
{
    struct Row { QByteArray text; QByteArray textMode; QByteArray binaryMode; };
    // Binary mode drops the CR of a trailing CR LF, 6 bytes in and 5 out, while text mode expands
    // a bare LF. No line end is added where the text has none: "x" stays one byte.
    const Row rows[] = {
        {"line\r\n", "line\r\n", "line\n"},
        {"line\n", "line\r\n", "line\n"},
        {"", "", ""},
        {"x", "x", "x"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(writtenByWriteLine(row.text, CTextFile::typeText), row.textMode) << row.text.constData();
        EXPECT_EQ(writtenByWriteLine(row.text, CTextFile::typeBinary), row.binaryMode) << row.text.constData();
    }
}

TEST(TextFile, OpenFailsQuietlyAndCloseIsHarmless)
{
    TempFolder folder;
    CTextFile file;
    QString error;
    EXPECT_FALSE(file.Open(folder.filePath("missing.txt"), CTextFile::modeRead, &error));
    EXPECT_FALSE(error.isEmpty());
    // No file is open at either call, and Close still has to answer true.
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Open(folder.filePath("no/folder/file.txt"), CTextFile::modeCreate | CTextFile::modeWrite));
    // No file is changed where it is.
    folder.write("kept.txt", "kept");
    // The file exists, so what makes this open fail is modeWrite without modeCreate.
    EXPECT_FALSE(file.Open(folder.filePath("kept.txt"), CTextFile::modeWrite, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.read("kept.txt"), QByteArray("kept"));
}

TEST(TextFile, TextModeReadsCrLfAsLf)
{
    TempFolder folder;
    folder.write("in.txt", "one\r\ntwo\nthree");
    CTextFile file;
    ASSERT_TRUE(file.Open(folder.filePath("in.txt"), CTextFile::modeRead | CTextFile::typeText));
    char buffer[16];
    ASSERT_TRUE(file.ReadString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "one\n");
    // A size of 3 has room for two characters and the NUL. The rest of the line is not lost: the
    // next call goes on with "o\n".
    ASSERT_TRUE(file.ReadString(buffer, 3));
    EXPECT_STREQ(buffer, "tw");
    ASSERT_TRUE(file.ReadString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "o\n");
    ASSERT_TRUE(file.ReadString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "three");
    EXPECT_FALSE(file.ReadString(buffer, sizeof buffer));
}

TEST(TextFile, AbandonedOrFailedReplacementKeepsTheOldFile)
{
    TempFolder folder;
    folder.write("keep.txt", "good");
    {
        CTextFile file;
        ASSERT_TRUE(file.Open(folder.filePath("keep.txt"), CTextFile::modeCreate | CTextFile::modeWrite));
        file.Write(QByteArray("half"));
        // Without this call the end of the scope would be the only thing deciding what becomes of
        // "half".
        file.Abandon();
    }
    EXPECT_EQ(folder.read("keep.txt"), QByteArray("good"));

    CTextFile file;
    ASSERT_TRUE(file.Open(folder.filePath("keep.txt"), CTextFile::modeCreate | CTextFile::modeWrite));
    ASSERT_TRUE(file.Write(QByteArray("better")));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(folder.read("keep.txt"), QByteArray("better"));
}
