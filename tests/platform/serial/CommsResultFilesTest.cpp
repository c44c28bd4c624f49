/*
 * Checks how a port's two result files are named, emptied and opened. The names resolve against
 * the current folder, so the temporary folder is set up before the files object is used and the
 * port index is set before any path is asked for. Recreate then opens both files or neither.
 */
#include "platform/serial/CommsResultFiles.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(CommsResultFiles, AreNamedAfterThePortInTheCurrentFolder)
{
    tw::test::TempFolder folder(true);
    CCommsResultFiles files;
    files.SetPortIndex(0);
    EXPECT_EQ(files.GetRecordFilePath(), QDir::current().absoluteFilePath("coma0000.tmp"));
    EXPECT_EQ(files.GetRawTextFilePath(), QDir::current().absoluteFilePath("comn0000.tmp"));
    // The index fills the first two digits, padded with a zero, and the last two stay 00: 4 gives
    // 0400 and 11 gives 1100.
    files.SetPortIndex(11);
    EXPECT_EQ(QFileInfo(files.GetRecordFilePath()).fileName(), "coma1100.tmp");
    EXPECT_EQ(QFileInfo(files.GetRawTextFilePath()).fileName(), "comn1100.tmp");
}

TEST(CommsResultFiles, RecreateEmptiesEarlierFilesAndKeepsWhatIsWritten)
{
    tw::test::TempFolder folder(true);
    folder.write("coma0400.tmp", "blocks of an earlier transfer");
    folder.write("comn0400.tmp", "raw text of an earlier transfer");
    CCommsResultFiles files;
    files.SetPortIndex(4);

    QString error;
    ASSERT_TRUE(files.Recreate(&error)) << error.toStdString();
    EXPECT_TRUE(files.GetRecordFile().isOpen());
    EXPECT_TRUE(files.GetRawTextFile().isOpen());
    EXPECT_EQ(folder.read("comn0400.tmp"), QByteArray());

    files.GetRecordFile().write("block");
    // Closing comes before the reading back, since a written block may still sit in the file
    // object's buffer.
    EXPECT_EQ(files.CloseRecordFile(), folder.filePath("coma0400.tmp"));
    EXPECT_EQ(folder.read("coma0400.tmp"), QByteArray("block"));
}

TEST(CommsResultFiles, FailureNamesTheFileAndLeavesBothClosed)
{
    tw::test::TempFolder folder(true);
    // A folder in the way cannot be replaced by the raw text file.
    ASSERT_TRUE(QDir(folder.path()).mkdir("comn0000.tmp"));
    CCommsResultFiles files;
    files.SetPortIndex(0);

    QString error;
    EXPECT_FALSE(files.Recreate(&error));
    EXPECT_TRUE(error.contains("comn0000.tmp")) << error.toStdString();
    // Only the raw text file is blocked, yet the record file may not stay open either.
    EXPECT_FALSE(files.GetRecordFile().isOpen());
    EXPECT_FALSE(files.GetRawTextFile().isOpen());
}
