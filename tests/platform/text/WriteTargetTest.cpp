#include "platform/text/WriteTarget.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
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

// The replacement goes where the check looked: through the link, to the
// file it names, even when that is not there yet.
TEST(WriteTarget, FollowsLinksToTheNameTheyGive)
{
    tw::test::TempFolder folder;
    symlinkOrFail("missing.twt", folder.filePath("link.twt"));
    EXPECT_EQ(tw::text::writeTarget(folder.filePath("link.twt")), folder.filePath("missing.twt"));
    symlinkOrFail("loop.b", folder.filePath("loop.a"));
    symlinkOrFail("loop.a", folder.filePath("loop.b"));
    EXPECT_EQ(tw::text::writeTarget(folder.filePath("loop.a")), folder.filePath("loop.a"));
}

}
