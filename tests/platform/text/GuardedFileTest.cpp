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
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
// refusal for another reason than the job's place or the files moved by the
// other program.
struct Outcomes
{
    int written = 0;
    int refused = 0;
    QString otherRefusal;
};

constexpr int kEachOutcome = 50;
constexpr int kWrites = 10000;
// Only against a machine that never lets the other thread run.
constexpr auto kTimeLimit = std::chrono::minutes(5);

// Writes job.twt in `folder` over and over while another thread does
// `change` over and over, until both outcomes have come often and many
// writes were made, however the threads are scheduled. So many writes meet
// every moment of the change, however seldom: even there a write lands, or
// is refused because it would take the job's place (or because the other
// thread moved the new file away), never for want of a moment when the name
// was free.
Outcomes WriteWhile(const tw::test::TempFolder& folder, const std::function<void()>& change)
{
    std::atomic<bool> stop {false};
    std::thread other([&] {
        while (!stop)
            change();
    });
    Outcomes outcomes;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    for (int write = 0; (write < kWrites || outcomes.written < kEachOutcome || outcomes.refused < kEachOutcome)
                        && std::chrono::steady_clock::now() < deadline;
         ++write) {
        QString error;
        if (tw::text::saveFileAtomically(folder.filePath("job.twt"), "export", &error)) {
            ++outcomes.written;
            continue;
        }
        if (error.contains("take the place of the job"))
            ++outcomes.refused;
        else if (!error.startsWith("another program moved the files meanwhile") && outcomes.otherRefusal.isEmpty())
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

struct FileSystemCase
{
    const char* name;
    // The flags of renameat2() it cannot do, and its answer to them.
    unsigned lacks;
    int refusal;
    // Whether it makes no hard links.
    bool lacksLinks;
};

// A file system without some of the flags of renameat2(), or without hard
// links, made real: in a child process, the kernel answers as such a file
// system answers (with `refusal` to every renameat2() given any of the flags
// it lacks, with EPERM to every link). Runs `work` there and hands back what
// it returned; nothing when the child did not end normally.
std::optional<QByteArray> RunOn(const FileSystemCase& system, const std::function<QByteArray()>& work)
{
    // No size limit of any account: the child is needed for the filter.
    return tw::test::RunWithFileSizeLimit(std::numeric_limits<qint64>::max(), [&] {
        std::vector<sock_filter> filter {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
        if (system.lacksLinks) {
            for (const unsigned call : {SYS_link, SYS_linkat}) {
                filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
                filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
            }
        }
        filter.insert(filter.end(),
                      {
                          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 3),
                          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
                          BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, system.lacks, 0, 1),
                          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(system.refusal)),
                          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                      });
        const sock_fprog program {static_cast<unsigned short>(filter.size()), filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return QByteArray("no filter");
        return work();
    });
}

// A folder with the guarded job.twd and an old export, old.twt.
class FileSystems : public ::testing::TestWithParam<FileSystemCase>
{
protected:
    void SetUp() override
    {
        folder.write("job.twd", "job");
        folder.write("old.twt", "old export");
        ASSERT_EQ(::stat(nameOf(folder, "job.twd").constData(), &job), 0);
        guard = std::make_unique<tw::text::GuardedFile>(folder.filePath("job.twd"));
    }

    tw::test::TempFolder folder;
    struct stat job {};
    std::unique_ptr<tw::text::GuardedFile> guard;
};

// After the export's last check, another program moves the job onto the
// export's name: the commit finds the job there and refuses, and the job
// stays whole under that name; an old export there is replaced and a free
// name taken, whichever renames the file system can do, and no temporary
// file is left.
TEST_P(FileSystems, ReplaceNothingThatMustStay)
{
    const std::optional<QByteArray> report = RunOn(GetParam(), [&] {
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

// Another program renames the job onto the temporary file's name as it
// appears, before the commit: the commit moves none of it, neither over an
// old export nor onto a free name, and says where it is and that the new
// file it replaced is gone; the job stays whole there and the export's name
// as it was.
TEST_P(FileSystems, MoveNoFileButTheOneWritten)
{
    const std::optional<QByteArray> report = RunOn(GetParam(), [&] {
        QByteArray told;
        for (const QString target : {"old.twt", "new.twt"}) {
            tw::text::ReplacementFile file;
            if (!file.Open(tw::text::WriteTarget(folder.filePath(target))) || !file.Write("export"))
                return QByteArray("not opened");
            const QStringList temporary =
                QDir(folder.path()).entryList({'.' + target + ".*.tmp"}, QDir::Files | QDir::Hidden);
            const QString jobName = tw::test::NameOfInode(folder.path(), job.st_ino);
            if (temporary.size() != 1
                || ::rename(QFile::encodeName(folder.filePath(jobName)).constData(),
                            QFile::encodeName(folder.filePath(temporary.first())).constData())
                       != 0)
                return QByteArray("not renamed");
            told += (file.Commit() ? "committed" : file.ErrorString().toUtf8()) + '\n' + temporary.first().toUtf8()
                  + '\n';
        }
        return told;
    });
    ASSERT_TRUE(report) << "the child ends normally";
    const QList<QByteArray> told = report->split('\n');
    ASSERT_EQ(told.size(), 5) << report->toStdString();
    for (int target = 0; target < 2; ++target) {
        EXPECT_EQ(told[2 * target], "another program put another file under the new file's temporary name "
                                        + folder.filePath(told[2 * target + 1]).toUtf8()
                                        + ", which was left as it is; the new file is gone");
    }
    const QString jobName = QString::fromUtf8(told[3]);
    EXPECT_EQ(tw::test::NameOfInode(folder.path(), job.st_ino), jobName);
    EXPECT_EQ(folder.read(jobName), QByteArray("job"));
    EXPECT_EQ(folder.read("old.twt"), QByteArray("old export"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList {jobName, "old.twt"}))
        << "the job's place is named; nothing else is left";
}

// A program looks at the export's name all the while its file is replaced
// over and over: it finds the old file or the new one, never no file, until
// it has looked many times and seen many replacements, however the threads
// are scheduled.
TEST_P(FileSystems, NeverLeaveTheNameEmpty)
{
    constexpr int kReplacements = 10;
    constexpr int kLooks = 100000;
    const std::optional<QByteArray> report = RunOn(GetParam(), [&] {
        const tw::text::WriteTarget target(folder.filePath("old.twt"));
        std::atomic<bool> stop {false};
        std::atomic<int> looks {0};
        int missing = 0;
        std::thread looker([&] {
            while (!stop) {
                struct stat status {};
                if (::fstatat(target.Folder(), "old.twt", &status, 0) != 0)
                    ++missing;
                ++looks;
            }
        });
        int replacements = 0;
        QString error;
        const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
        while ((replacements < kReplacements || looks < kLooks) && error.isEmpty()
               && std::chrono::steady_clock::now() < deadline) {
            if (tw::text::saveFileAtomically(folder.filePath("old.twt"), "export " + QByteArray::number(replacements),
                                             &error))
                ++replacements;
        }
        stop = true;
        looker.join();
        return error.toUtf8() + '\n' + QByteArray::number(missing) + '\n'
             + QByteArray::number(replacements >= kReplacements && looks >= kLooks);
    });
    ASSERT_TRUE(report) << "the child ends normally";
    EXPECT_EQ(*report, "\n0\n1") << "a failure, the looks that found no file, whether all was done";
}

INSTANTIATE_TEST_SUITE_P(
    Renames, FileSystems,
    ::testing::Values(FileSystemCase {"ThatSwapNames", 0, 0, false},
                      FileSystemCase {"WithoutSwaps", RENAME_EXCHANGE, EINVAL, false},
                      FileSystemCase {"WithoutSwapsOrRenamesThatReplaceNothing", RENAME_EXCHANGE | RENAME_NOREPLACE,
                                      EINVAL, false},
                      FileSystemCase {"WithoutSwapsOrLinks", RENAME_EXCHANGE, EINVAL, true},
                      FileSystemCase {"WithoutRenameFlagsOrLinks", RENAME_EXCHANGE | RENAME_NOREPLACE | RENAME_WHITEOUT,
                                      EPERM, true}),
    [](const ::testing::TestParamInfo<FileSystemCase>& info) { return std::string(info.param.name); });

}
