#include "platform/text/SafeSave.h"

#include "platform/text/ReplacementFile.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UserWithoutRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

struct UnwritableCase
{
    const char* name;
    // The rights the file has when the write begins.
    mode_t mode;
    // Whether it is the writing user's own file, else the superuser's.
    bool theUsersOwn;
    // Whether its user takes the write right away after the write began.
    bool madeReadOnlyWhileWritten;
};

class FilesTheUserMayNotWrite : public ::testing::TestWithParam<UnwritableCase>
{
};

// As a user without rights, in a folder of their own: a file they may not
// write is refused with the system's reason, as a shell's ">" refuses it,
// and stays as it was, bytes, rights and owner; a file they may write beside
// it is replaced.
TEST_P(FilesTheUserMayNotWrite, AreRefusedAndLeftAsTheyWere)
{
    const UnwritableCase& row = GetParam();
    if (!row.theUsersOwn && ::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file another user's";
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::MakeFolderOfUserWithoutRights(folder.path(), "work"));
    const QString target = folder.filePath("work/job.twt");
    const QString other = folder.filePath("work/other.twt");
    folder.write("work/job.twt", "old export");
    folder.write("work/other.twt", "old export");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), row.mode), 0);
    ASSERT_TRUE(!row.theUsersOwn || tw::test::GiveToUserWithoutRights(target));
    ASSERT_TRUE(tw::test::GiveToUserWithoutRights(other));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);

    const std::optional<QByteArray> report = tw::test::RunAsUserWithoutRights([&] {
        tw::text::ReplacementFile file;
        bool written = file.Open(target) && file.Write("new export");
        if (row.madeReadOnlyWhileWritten)
            ::chmod(QFile::encodeName(target).constData(), 0444);
        written = written && file.Commit();
        const bool otherWritten = tw::text::saveFileAtomically(other, "new export");
        return (written ? QByteArray("written") : file.ErrorString().toUtf8()) + '\n'
             + (otherWritten ? "written" : "not written");
    });
    ASSERT_TRUE(report) << "the child ends normally";
    EXPECT_EQ(*report, qt_error_string(EACCES).toUtf8() + "\nwritten");
    EXPECT_EQ(folder.read("work/job.twt"), QByteArray("old export"));
    EXPECT_EQ(folder.read("work/other.twt"), QByteArray("new export"));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the very file stays";
    EXPECT_EQ(after.st_mode & 07777, row.madeReadOnlyWhileWritten ? 0444u : row.mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(QDir(folder.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList {"job.twt", "other.twt"}))
        << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Rights, FilesTheUserMayNotWrite,
                         ::testing::Values(UnwritableCase {"TheirOwnReadOnlyFile", 0444, true, false},
                                           UnwritableCase {"TheSuperusersFile", 0644, false, false},
                                           UnwritableCase {"MadeReadOnlyWhileItWasWritten", 0644, true, true}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

}
