#include "common/TextFile.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

using tw::test::TempFolder;
using tw::test::UnreadableFile;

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
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Open(folder.filePath("no/folder/file.txt"), CTextFile::modeCreate | CTextFile::modeWrite));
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
        file.Abandon();
    }
    EXPECT_EQ(folder.read("keep.txt"), QByteArray("good"));

    CTextFile file;
    ASSERT_TRUE(file.Open(folder.filePath("keep.txt"), CTextFile::modeCreate | CTextFile::modeWrite));
    ASSERT_TRUE(file.Write(QByteArray("better")));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(folder.read("keep.txt"), QByteArray("better"));
}

TEST(TextFile, ReadWriteUpdatesInPlace)
{
    TempFolder folder;
    folder.write("data.bin", QByteArray("0123456789"));
    CTextFile file;
    ASSERT_TRUE(file.Open(folder.filePath("data.bin"), CTextFile::modeReadWrite | CTextFile::typeBinary));
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_EQ(file.Seek(4, CTextFile::begin), 4);
    ASSERT_TRUE(file.Write("ab", 2));
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_EQ(file.Seek(-2, CTextFile::end), 8);
    char tail[2];
    EXPECT_EQ(file.Read(tail, 2), 2);
    EXPECT_EQ(QByteArray(tail, 2), QByteArray("89"));
    file.Close();
    EXPECT_EQ(folder.read("data.bin"), QByteArray("0123ab6789"));
}

// A write mode that keeps the old bytes reads them as every reader does: a
// file no reader may wait on or take whole is refused at once, and stays.
TEST(TextFile, AnUpdateRefusesWhatNoReaderTakes)
{
    const unsigned updates[] = {CTextFile::modeReadWrite, CTextFile::modeWrite,
                                CTextFile::modeCreate | CTextFile::modeWrite | CTextFile::modeNoTruncate};
    for (const UnreadableFile& unreadable : tw::test::kUnreadableFiles) {
        for (const unsigned mode : updates) {
            TempFolder folder;
            const QString path = folder.filePath("target");
            ASSERT_TRUE(tw::test::MakeUnreadableFile(unreadable.kind, path, CTextFile::kMaxUpdateSize + 1));
            const std::optional<tw::test::FileStamp> before = tw::test::StampOf(path);
            const std::optional<QString> refusal = tw::test::RunWithoutWaitingOn<QString>(path, [&] {
                CTextFile file;
                QString error;
                return file.Open(path, mode | CTextFile::typeBinary, &error) ? QStringLiteral("opened") : error;
            });
            ASSERT_TRUE(refusal) << unreadable.what << " held the opening";
            EXPECT_TRUE(refusal->startsWith(QLatin1String(unreadable.reason))) << unreadable.what << ": " << qPrintable(*refusal);
            EXPECT_EQ(tw::test::StampOf(path), before) << unreadable.what;
            EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      QStringList({"target"}))
                << unreadable.what << ": nothing left beside it";
        }
    }
}
