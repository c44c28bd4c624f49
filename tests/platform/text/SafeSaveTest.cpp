#include "platform/text/SafeSave.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

TEST(SafeSave, ReplacesTheFileWhole)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "old contents");
    ASSERT_TRUE(tw::text::saveFileAtomically(folder.filePath("job.twd"), "new"));
    EXPECT_EQ(folder.read("job.twd"), QByteArray("new"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST(SafeSave, FailureLeavesNoFileAndReportsWhy)
{
    tw::test::TempFolder folder;
    QString error;
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("missing/job.twd"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

int permissionsOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

}

TEST(SafeSave, TheNewFileKeepsTheOldOnesRightsUnlessItIsGivenItsOwn)
{
    tw::test::TempFolder folder;
    folder.write("shared.txt", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("shared.txt")).constData(), 0640), 0);
    ASSERT_TRUE(tw::text::saveFileAtomically(folder.filePath("shared.txt"), "new"));
    EXPECT_EQ(permissionsOf(folder.filePath("shared.txt")), 0640);
    ASSERT_TRUE(tw::text::saveFileAtomically(folder.filePath("shared.txt"), "newer", nullptr, 0600));
    EXPECT_EQ(permissionsOf(folder.filePath("shared.txt")), 0600);
    EXPECT_EQ(folder.read("shared.txt"), QByteArray("newer"));
}

TEST(SafeSave, ALinkKeepsPointingAtTheFileItNames)
{
    tw::test::TempFolder folder;
    folder.write("target.txt", "old");
    ASSERT_TRUE(QFile::link(folder.filePath("target.txt"), folder.filePath("link.txt")));
    ASSERT_TRUE(tw::text::saveFileAtomically(folder.filePath("link.txt"), "new"));
    EXPECT_TRUE(QFileInfo(folder.filePath("link.txt")).isSymLink());
    EXPECT_EQ(folder.read("target.txt"), QByteArray("new"));
}

TEST(SafeSave, AFolderInTheFilesPlaceIsRefusedWithTheSystemsReason)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("job.twt"));
    QString error;
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("job.twt"), "new", &error));
    EXPECT_EQ(error, qt_error_string(EISDIR));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"job.twt"});
}
