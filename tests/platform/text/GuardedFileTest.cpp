#include "platform/text/GuardedFile.h"

#include "platform/text/ReplacementFile.h"
#include "platform/text/SafeSave.h"

#include "fixtures/FileSizeLimit.h"
#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray nameOf(const tw::test::TempFolder& folder, const char* name)
{
    return QFile::encodeName(folder.filePath(QLatin1String(name)));
}

void symlinkOrFail(const tw::test::TempFolder& folder, const char* target, const char* link)
{
    ASSERT_EQ(::symlink(target, nameOf(folder, link).constData()), 0) << link;
}

struct GuardCase
{
    const char* name;
    // Makes what leads onto the guarded job.twd; returns the name written.
    std::function<const char*(const tw::test::TempFolder&)> make;
};

class GuardedJob : public ::testing::TestWithParam<GuardCase>
{
};

// Whatever name leads onto the job, the write is refused with a reason that
// names the job, the job keeps its bytes and no temporary file is left; the
// same write goes through once the job is no longer open.
TEST_P(GuardedJob, RefusesEveryWriteThatWouldReplaceIt)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    const char* written = GetParam().make(folder);
    const QStringList files = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    auto guard = std::make_unique<tw::text::GuardedFile>(folder.filePath("job.twd"));
    const int refusedBefore = tw::text::GuardedFile::RefusedWrites();
    QString error;
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath(QLatin1String(written)), "export", &error));
    EXPECT_EQ(error, "it would take the place of the job file " + folder.filePath("job.twd"));
    EXPECT_EQ(tw::text::GuardedFile::RefusedWrites(), refusedBefore + 1);
    EXPECT_EQ(folder.read("job.twd"), QByteArray("job"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), files);
    guard.reset();
    EXPECT_TRUE(tw::text::saveFileAtomically(folder.filePath(QLatin1String(written)), "export", &error))
        << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, GuardedJob,
    ::testing::Values(GuardCase{"ItsOwnName", [](const tw::test::TempFolder&) { return "job.twd"; }},
                      GuardCase{"ARelativeLink",
                                [](const tw::test::TempFolder& f) {
                                    symlinkOrFail(f, "job.twd", "Tidewhirl.cfg");
                                    return "Tidewhirl.cfg";
                                }},
                      GuardCase{"DotDotAfterALinkedFolder",
                                [](const tw::test::TempFolder& f) {
                                    EXPECT_TRUE(QDir(f.path()).mkpath("x/y"));
                                    symlinkOrFail(f, "x/y", "s");
                                    symlinkOrFail(f, "s/../../job.twd", "job.twt");
                                    return "job.twt";
                                }},
                      GuardCase{"AHardLink",
                                [](const tw::test::TempFolder& f) {
                                    EXPECT_EQ(::link(nameOf(f, "job.twd").constData(), nameOf(f, "copy.twd").constData()),
                                              0);
                                    return "copy.twd";
                                }},
                      GuardCase{"ALinkedFolder",
                                [](const tw::test::TempFolder& f) {
                                    symlinkOrFail(f, ".", "alias");
                                    return "alias/job.twd";
                                }}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST(GuardedFile, AJobSavedUnderItsNameStaysGuarded)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    folder.write("saved.twd", "saved job");
    ASSERT_EQ(::rename(nameOf(folder, "saved.twd").constData(), nameOf(folder, "job.twd").constData()), 0);
    symlinkOrFail(folder, "job.twd", "job.twt");
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("job.twt"), "export"));
    EXPECT_EQ(folder.read("job.twd"), QByteArray("saved job"));
}

// The job is known by its file, not only by its name: renamed while it is
// open, with job.twt then made a link onto its new name, it is not replaced.
TEST(GuardedFile, AJobRenamedWhileGuardedStaysGuarded)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    ASSERT_EQ(::rename(nameOf(folder, "job.twd").constData(), nameOf(folder, "job2.twd").constData()), 0);
    symlinkOrFail(folder, "job2.twd", "job.twt");
    QString error;
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("job.twt"), "export", &error));
    EXPECT_EQ(error, "it would take the place of the job file " + folder.filePath("job.twd"));
    EXPECT_EQ(folder.read("job2.twd"), QByteArray("job"));
}

// The job's own save passes its guard, and only its own: the file it puts
// in place is the one guarded from then on, under any later name.
TEST(GuardedFile, OnlyTheJobsOwnSavePassesAndWhatItSavedStaysGuarded)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    tw::text::GuardedFile guard(folder.filePath("job.twd"));
    tw::text::GuardedFile other(folder.filePath("other.twd"));
    tw::text::ReplacementFile save;
    ASSERT_TRUE(save.Open(tw::text::WriteTarget(folder.filePath("job.twd")), std::nullopt, &guard))
        << save.ErrorString().toStdString();
    ASSERT_TRUE(save.Write("saved job") && save.Commit()) << save.ErrorString().toStdString();
    EXPECT_EQ(folder.read("job.twd"), QByteArray("saved job"));

    tw::text::ReplacementFile stranger;
    EXPECT_FALSE(stranger.Open(tw::text::WriteTarget(folder.filePath("job.twd")), std::nullopt, &other));
    ASSERT_EQ(::rename(nameOf(folder, "job.twd").constData(), nameOf(folder, "moved.twd").constData()), 0);
    symlinkOrFail(folder, "moved.twd", "job.twt");
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("job.twt"), "export"));
    EXPECT_EQ(folder.read("moved.twd"), QByteArray("saved job"));
}

// How often a write of job.twt went through or was refused, and the first
// refusal for another reason than the job's place.
struct Outcomes
{
    int written = 0;
    int refused = 0;
    QString otherRefusal;
};

constexpr int kEachOutcome = 50;

// Writes job.twt in `folder` over and over while another thread does
// `change` over and over. So many writes meet every moment of the change,
// however seldom: even there a write lands, or is refused because it would
// take the job's place, never for want of a moment when the name was free.
Outcomes WriteWhile(const tw::test::TempFolder& folder, const std::function<void()>& change)
{
    constexpr int kWrites = 10000;
    std::atomic<bool> stop {false};
    std::thread other([&] {
        while (!stop)
            change();
    });
    Outcomes outcomes;
    for (int write = 0; write < kWrites; ++write) {
        QString error;
        if (tw::text::saveFileAtomically(folder.filePath("job.twt"), "export", &error)) {
            ++outcomes.written;
            continue;
        }
        ++outcomes.refused;
        if (!error.contains("take the place of the job") && outcomes.otherRefusal.isEmpty())
            outcomes.otherRefusal = error;
    }
    stop = true;
    other.join();
    return outcomes;
}

// Another process turns job.twt into a link onto the job and back into a
// file, over and over, while the export is written: a check that found the
// file and a write that then followed the link would replace the job. Each
// write finds its target once, so it either lands in job.twt or is refused.
TEST(GuardedFile, ALinkSwappedInWhileWritesGoOnNeverLeadsOneOntoTheJob)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    const QByteArray output = nameOf(folder, "job.twt");
    const QByteArray link = nameOf(folder, "swap.link");
    const QByteArray file = nameOf(folder, "swap.file");
    const Outcomes outcomes = WriteWhile(folder, [&] {
        ::symlink("job.twd", link.constData());
        ::rename(link.constData(), output.constData());
        ::close(::open(file.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644));
        ::rename(file.constData(), output.constData());
    });
    EXPECT_EQ(folder.read("job.twd"), QByteArray("job"));
    EXPECT_TRUE(outcomes.otherRefusal.isEmpty()) << outcomes.otherRefusal.toStdString();
    // Both ways were taken: the swap met the writes.
    EXPECT_GE(outcomes.written, kEachOutcome);
    EXPECT_GE(outcomes.refused, kEachOutcome);
}

// Another program renames the job onto the export's name and back, over and
// over, while exports are written: whatever moment a write meets, between
// its last check and its rename included, the export either lands beside the
// job or is refused, and the job is never replaced: its file, with its bytes,
// is still in the folder.
TEST(GuardedFile, AJobRenamedOntoTheTargetAndBackIsNeverReplaced)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    struct stat job {};
    ASSERT_EQ(::stat(nameOf(folder, "job.twd").constData(), &job), 0);
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    const QByteArray home = nameOf(folder, "job.twd");
    const QByteArray output = nameOf(folder, "job.twt");
    const Outcomes outcomes = WriteWhile(folder, [&] {
        ::rename(home.constData(), output.constData());
        ::rename(output.constData(), home.constData());
    });
    const QString jobName = tw::test::NameOfInode(folder.path(), job.st_ino);
    ASSERT_FALSE(jobName.isEmpty()) << "the job's file is gone";
    EXPECT_EQ(folder.read(jobName), QByteArray("job"));
    EXPECT_TRUE(outcomes.otherRefusal.isEmpty()) << outcomes.otherRefusal.toStdString();
    // Both ways were taken: the renames met the writes.
    EXPECT_GE(outcomes.written, kEachOutcome);
    EXPECT_GE(outcomes.refused, kEachOutcome);
}

// Another program replaces the job by a rename, which frees the job's old
// file of its last name. Held by its guard, that file keeps its number from
// every file made after it, and an export over one of those is never
// refused as though it were the job.
TEST(GuardedFile, AJobReplacedByARenameLendsItsNumberToNoNewFile)
{
    constexpr int kNewFiles = 100;
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    struct stat job {};
    ASSERT_EQ(::stat(nameOf(folder, "job.twd").constData(), &job), 0);
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    folder.write("saved.twd", "another program's job");
    ASSERT_EQ(::rename(nameOf(folder, "saved.twd").constData(), nameOf(folder, "job.twd").constData()), 0);
    for (int file = 0; file < kNewFiles; ++file) {
        const QString name = QStringLiteral("export%1.twt").arg(file);
        folder.write(name, "old export");
        struct stat made {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(name)).constData(), &made), 0);
        EXPECT_NE(made.st_ino, job.st_ino) << name.toStdString();
        QString error;
        EXPECT_TRUE(tw::text::saveFileAtomically(folder.filePath(name), "export", &error)) << error.toStdString();
    }
}

// A file system that cannot do some of the flags of renameat2(), made real:
// in a child process, the kernel answers EINVAL to every renameat2() given
// any of `flags`, as such a file system answers. Runs `work` there and hands
// back what it returned; nothing when the child did not end normally.
std::optional<QByteArray> RunWithoutRenameFlags(unsigned flags, const std::function<QByteArray()>& work)
{
    // No size limit of any account: the child is needed for the filter.
    return tw::test::RunWithFileSizeLimit(std::numeric_limits<qint64>::max(), [&] {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, flags, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return QByteArray("no filter");
        return work();
    });
}

struct FileSystemCase
{
    const char* name;
    // The flags of renameat2() it cannot do.
    unsigned lacks;
};

class FileSystems : public ::testing::TestWithParam<FileSystemCase>
{
};

// After the export's last check, another program moves the job onto the
// export's name: the commit finds the job there and refuses, and the job
// stays whole under that name; an old export there is replaced and a free
// name taken, whichever renames the file system can do, and no temporary
// file is left.
TEST_P(FileSystems, ReplaceNothingThatMustStay)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "job");
    folder.write("old.twt", "old export");
    struct stat job {};
    ASSERT_EQ(::stat(nameOf(folder, "job.twd").constData(), &job), 0);
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    const std::optional<QByteArray> report = RunWithoutRenameFlags(GetParam().lacks, [&] {
        tw::text::ReplacementFile file;
        if (!file.Open(tw::text::WriteTarget(folder.filePath("job.twt"))) || !file.Write("export"))
            return QByteArray("not opened");
        ::rename(nameOf(folder, "job.twd").constData(), nameOf(folder, "job.twt").constData());
        QByteArray told = file.Commit() ? "committed" : file.ErrorString().toUtf8();
        for (const char* name : {"old.twt", "new.twt"}) {
            QString error;
            told += '\n' + (tw::text::saveFileAtomically(folder.filePath(name), "new export", &error) ? "written"
                                                                                                     : error.toUtf8());
        }
        return told;
    });
    ASSERT_TRUE(report) << "the child ends normally";
    EXPECT_EQ(*report, "it would take the place of the job file " + folder.filePath("job.twd").toUtf8()
                           + "\nwritten\nwritten");
    EXPECT_EQ(folder.read("job.twt"), QByteArray("job"));
    EXPECT_EQ(tw::test::NameOfInode(folder.path(), job.st_ino), "job.twt");
    EXPECT_EQ(folder.read("old.twt"), QByteArray("new export"));
    EXPECT_EQ(folder.read("new.twt"), QByteArray("new export"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList {"job.twt", "new.twt", "old.twt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Renames, FileSystems,
    ::testing::Values(FileSystemCase {"ThatSwapNames", 0}, FileSystemCase {"WithoutSwaps", RENAME_EXCHANGE},
                      FileSystemCase {"WithoutSwapsOrRenamesThatReplaceNothing", RENAME_EXCHANGE | RENAME_NOREPLACE}),
    [](const ::testing::TestParamInfo<FileSystemCase>& info) { return std::string(info.param.name); });

}
