#include "platform/text/WriteTarget.h"

#include "platform/text/SafeSave.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UserWithoutRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void symlinkOrFail(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

struct OutputCase
{
    const char* name;
    // Makes the job file and the output in the folder; returns their names
    // as the writer would get them: {output, job}.
    std::function<QStringList(const tw::test::TempFolder&)> make;
    bool replaces;
};

class WritingReplaces : public ::testing::TestWithParam<OutputCase>
{
};

// Whatever the names, what counts is the file a write would end in.
TEST_P(WritingReplaces, TellsWhetherTheWriteEndsInTheFile)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    const QStringList names = GetParam().make(folder);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(tw::text::writingReplaces(names[0], names[1]), GetParam().replaces);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WritingReplaces,
    ::testing::Values(
        OutputCase{"TheSameName",
                   [](const tw::test::TempFolder& f) {
                       return QStringList{f.filePath("job.twd"), f.filePath("job.twd")};
                   },
                   true},
        OutputCase{"ARelativeLink",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("job.twd", f.filePath("job.twt"));
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   true},
        OutputCase{"AnAbsoluteLink",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail(f.filePath("job.twd"), f.filePath("job.twt"));
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   true},
        OutputCase{"ALinkToALink",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("job.twd", f.filePath("middle"));
                       symlinkOrFail("middle", f.filePath("job.twt"));
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   true},
        OutputCase{"BothNamesLinksIntoAnotherFolder",
                   [](const tw::test::TempFolder& f) {
                       EXPECT_TRUE(QDir(f.path()).mkdir("work"));
                       symlinkOrFail("../job.twd", f.filePath("work/job.twd"));
                       symlinkOrFail(f.filePath("job.twd"), f.filePath("work/job.twt"));
                       return QStringList{f.filePath("work/job.twt"), f.filePath("work/job.twd")};
                   },
                   true},
        OutputCase{"AHardLink",
                   [](const tw::test::TempFolder& f) {
                       EXPECT_EQ(::link(QFile::encodeName(f.filePath("job.twd")).constData(),
                                        QFile::encodeName(f.filePath("job.twt")).constData()),
                                 0);
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   true},
        OutputCase{"AFolderNamedThroughALink",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail(f.path(), f.filePath("alias"));
                       return QStringList{f.filePath("alias/job.twd"), f.filePath("job.twd")};
                   },
                   true},
        // The job's file is gone (moved away while it was open): a dangling
        // link to its name would make a file there.
        OutputCase{"ADanglingLinkToTheJobsName",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("gone.twd", f.filePath("job.twt"));
                       return QStringList{f.filePath("job.twt"), f.filePath("gone.twd")};
                   },
                   true},
        OutputCase{"ADanglingLinkElsewhere",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("other.twt", f.filePath("job.twt"));
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   false},
        // The system reads "s/../.." from the folder s really is, x/y: two
        // folders up from there is the job's own folder.
        OutputCase{"DotDotAfterALinkedFolder",
                   [](const tw::test::TempFolder& f) {
                       EXPECT_TRUE(QDir(f.path()).mkpath("x/y"));
                       symlinkOrFail("x/y", f.filePath("s"));
                       symlinkOrFail("s/../../job.twd", f.filePath("job.twt"));
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   true},
        // Read as text, "s/.." would be the job's folder; it is x.
        OutputCase{"DotDotAfterALinkedFolderLeadsElsewhere",
                   [](const tw::test::TempFolder& f) {
                       EXPECT_TRUE(QDir(f.path()).mkpath("x/y"));
                       symlinkOrFail("x/y", f.filePath("s"));
                       symlinkOrFail("s/../job.twd", f.filePath("job.twt"));
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   false},
        // The job named through sub/alias, a link to ../real: the link in
        // real/ is read from real/, not from sub/alias/, and leads back to
        // the job, not to sub/real/job.twd.
        OutputCase{"ALinkReadFromTheFolderThatHoldsIt",
                   [](const tw::test::TempFolder& f) {
                       EXPECT_TRUE(QDir(f.path()).mkpath("real"));
                       EXPECT_TRUE(QDir(f.path()).mkpath("sub/real"));
                       f.write("real/job.twd", "job");
                       f.write("sub/real/job.twd", "another job");
                       symlinkOrFail("../real", f.filePath("sub/alias"));
                       symlinkOrFail("../real/job.twd", f.filePath("real/job.twt"));
                       return QStringList{f.filePath("sub/alias/job.twt"), f.filePath("sub/alias/job.twd")};
                   },
                   true},
        OutputCase{"ALoopOfLinks",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("loop.b", f.filePath("loop.a"));
                       symlinkOrFail("loop.a", f.filePath("loop.b"));
                       return QStringList{f.filePath("loop.a"), f.filePath("job.twd")};
                   },
                   false},
        OutputCase{"AnUnrelatedFile",
                   [](const tw::test::TempFolder& f) {
                       f.write("job.twt", "job");
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   false},
        OutputCase{"ANewFileBesideTheJob",
                   [](const tw::test::TempFolder& f) {
                       return QStringList{f.filePath("job.twt"), f.filePath("job.twd")};
                   },
                   false},
        OutputCase{"AJobWithoutAFile",
                   [](const tw::test::TempFolder& f) { return QStringList{f.filePath("job.twt"), QString()}; },
                   false}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

struct TargetCase
{
    const char* name;
    // Makes links and folders in the folder; returns the path to resolve.
    std::function<QString(const tw::test::TempFolder&)> make;
    // Where the write lands, within the folder, or empty when it cannot.
    const char* lands;
    int error;
};

class WriteTargets : public ::testing::TestWithParam<TargetCase>
{
};

// Found as the system finds it: the real folder and the name in it, or the
// system's reason why no file can be written there.
TEST_P(WriteTargets, LandWhereTheSystemWouldWrite)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("x/y"));
    folder.write("x/file", "a file");
    const QString current = QDir::currentPath();
    const tw::text::WriteTarget target(GetParam().make(folder));
    QDir::setCurrent(current);
    if (GetParam().error == 0) {
        ASSERT_TRUE(target.IsValid()) << target.ErrorString().toStdString();
        EXPECT_EQ(target.Path(), QDir(QFileInfo(folder.path()).canonicalFilePath()).filePath(GetParam().lands));
    } else {
        EXPECT_FALSE(target.IsValid());
        EXPECT_EQ(target.ErrorString(), qt_error_string(GetParam().error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WriteTargets,
    ::testing::Values(
        TargetCase{"APlainName", [](const tw::test::TempFolder& f) { return f.filePath("x/y/new.twt"); }, "x/y/new.twt",
                   0},
        TargetCase{"DotDotAfterALinkedFolder",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("x/y", f.filePath("s"));
                       return f.filePath("s/../out.twt");
                   },
                   "x/out.twt", 0},
        TargetCase{"ALinkWithDotDotAfterALinkedFolder",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("x/y", f.filePath("s"));
                       symlinkOrFail("s/../../out.twt", f.filePath("link"));
                       return f.filePath("link");
                   },
                   "out.twt", 0},
        TargetCase{"ADanglingLinkToBeMade",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("y/missing.twt", f.filePath("x/link"));
                       return f.filePath("x/link");
                   },
                   "x/y/missing.twt", 0},
        TargetCase{"AnAbsoluteLinkInAChain",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail(f.filePath("x"), f.filePath("x/y/up"));
                       symlinkOrFail("y/up/file", f.filePath("x/chain"));
                       return f.filePath("x/chain");
                   },
                   "x/file", 0},
        TargetCase{"ARelativePath",
                   [](const tw::test::TempFolder& f) {
                       EXPECT_TRUE(QDir::setCurrent(f.filePath("x")));
                       return QStringLiteral("y/../new.twt");
                   },
                   "x/new.twt", 0},
        TargetCase{"ALoop",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("loop.b", f.filePath("loop.a"));
                       symlinkOrFail("loop.a", f.filePath("loop.b"));
                       return f.filePath("loop.a");
                   },
                   "", ELOOP},
        TargetCase{"AMissingFolder", [](const tw::test::TempFolder& f) { return f.filePath("gone/new.twt"); }, "",
                   ENOENT},
        TargetCase{"ADanglingLinkIntoAMissingFolder",
                   [](const tw::test::TempFolder& f) {
                       symlinkOrFail("gone/new.twt", f.filePath("link"));
                       return f.filePath("link");
                   },
                   "", ENOENT},
        TargetCase{"AFileInAFoldersPlace", [](const tw::test::TempFolder& f) { return f.filePath("x/file/new.twt"); },
                   "", ENOTDIR},
        TargetCase{"AFolder", [](const tw::test::TempFolder& f) { return f.filePath("x/y/.."); }, "", EISDIR},
        TargetCase{"NoName", [](const tw::test::TempFolder&) { return QString(); }, "", ENOENT}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });


// Found once, a file's folder stays the one found: a file beside it lands
// there after the link the path went through was switched elsewhere, and
// a link of that name is followed from there. A last link kept names the
// folder that holds the link.
TEST(WriteTarget, FilesBesideOneFoundLandInItsFolderWhateverItsPathNamesLater)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("x/y"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("z"));
    folder.write("x/y/real.twd", "job");
    symlinkOrFail("x", folder.filePath("current"));
    symlinkOrFail("y/real.twd", folder.filePath("x/job.twd"));
    symlinkOrFail("y/out.twt", folder.filePath("x/out.twt"));
    const QString real = QFileInfo(folder.path()).canonicalFilePath();
    const tw::text::WriteTarget named(folder.filePath("current/job.twd"), tw::text::WriteTarget::LastLink::Kept);
    const tw::text::WriteTarget followed(folder.filePath("current/job.twd"));
    EXPECT_EQ(named.Path(), real + "/x/job.twd");
    EXPECT_EQ(followed.Path(), real + "/x/y/real.twd");

    symlinkOrFail("z", folder.filePath("next"));
    ASSERT_EQ(::rename(QFile::encodeName(folder.filePath("next")).constData(),
                       QFile::encodeName(folder.filePath("current")).constData()),
              0);
    EXPECT_EQ(named.Beside("job.twt").Path(), real + "/x/job.twt");
    EXPECT_EQ(named.Beside("out.twt").Path(), real + "/x/y/out.twt");
    EXPECT_EQ(followed.Beside("job.twt").Path(), real + "/x/y/job.twt");
    EXPECT_FALSE(named.Beside("../job.twt").IsValid());
    EXPECT_TRUE(followed.Duplicate().IsSameFile(followed));
}

struct SharedFolderCase
{
    const char* name;
    // The rights of shared/, a folder other users may write in.
    mode_t mode;
    bool folderIsAnotherUsers;
    bool linkIsAnotherUsers;
    // What is written, in the test's folder: through shared/job.twt, a link
    // onto private/secret.conf, or through shared/private, a link onto
    // private/.
    const char* written;
    bool followed;
};

class LinksInSharedFolders : public ::testing::TestWithParam<SharedFolderCase>
{
};

// In a folder every user may write and that keeps each file to its owner
// (the sticky bit, as /tmp), a link is followed only by its owner, or when
// the folder's owner owns it too: another user's link there does not lead a
// write onto a file of the one who writes, whatever the system's own setting
// for such links, and the file stays as it was.
TEST_P(LinksInSharedFolders, AreFollowedOnlyWhereTheSystemsRuleAllows)
{
    const SharedFolderCase& row = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a link another user's";
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("shared"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("private"));
    folder.write("private/secret.conf", "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("shared")).constData(), row.mode), 0);
    ASSERT_TRUE(!row.folderIsAnotherUsers || tw::test::GiveToUserWithoutRights(folder.filePath("shared")));
    symlinkOrFail("../private/secret.conf", folder.filePath("shared/job.twt"));
    symlinkOrFail("../private", folder.filePath("shared/private"));
    for (const char* link : {"shared/job.twt", "shared/private"})
        ASSERT_TRUE(!row.linkIsAnotherUsers || tw::test::GiveToUserWithoutRights(folder.filePath(link)));

    const tw::text::WriteTarget target(folder.filePath(row.written));
    if (row.followed) {
        ASSERT_TRUE(target.IsValid()) << target.ErrorString().toStdString();
        EXPECT_EQ(target.Path(), QFileInfo(folder.filePath("private/secret.conf")).canonicalFilePath());
        return;
    }
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(target.ErrorString(), qt_error_string(EACCES));
    QString error;
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath(row.written), "export", &error));
    EXPECT_EQ(error, qt_error_string(EACCES));
    EXPECT_EQ(folder.read("private/secret.conf"), QByteArray("secret"));
    EXPECT_EQ(QDir(folder.filePath("private")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"secret.conf"});
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinksInSharedFolders,
    ::testing::Values(
        SharedFolderCase {"AnotherUsersLinkInAStickyFolderOpenToAll", 01777, false, true, "shared/job.twt", false},
        SharedFolderCase {"AnotherUsersLinkToAFolderOnTheWay", 01777, false, true, "shared/private/secret.conf",
                          false},
        SharedFolderCase {"TheWritersOwnLink", 01777, false, false, "shared/job.twt", true},
        SharedFolderCase {"ALinkOfTheFoldersOwner", 01777, true, true, "shared/job.twt", true},
        SharedFolderCase {"AFolderWithoutTheStickyBit", 0777, false, true, "shared/job.twt", true},
        SharedFolderCase {"AStickyFolderOthersMayNotWrite", 01775, false, true, "shared/job.twt", true}),
    [](const ::testing::TestParamInfo<SharedFolderCase>& info) { return std::string(info.param.name); });

}
