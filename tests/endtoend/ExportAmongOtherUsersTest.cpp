// The unattended run's export among other users and other programs: a file
// its user may not write, a job that another program renames onto the
// export's name and back while the run goes on, another user's link in a
// folder open to all. The run never writes what its user could not, and
// never replaces the job.

#include "app/ExitCode.h"
#include "common/AppSettings.h"
#include "endtoend/FolderEvents.h"
#include "endtoend/ProgramFolder.h"
#include "fixtures/AppendOnlyFolder.h"
#include "fixtures/UserWithoutRights.h"
#include "platform/text/GroupChange.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using tw::test::ProgramFolder;

struct stat StatusOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// Writes `bytes` to the file `path`, with the rights `mode`.
void WriteOldFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A copy of the program folder that is `user`'s, where the program's
// settings and per-user files stay, and whose runs are `user`'s.
class UsersProgramFolder
{
public:
    explicit UsersProgramFolder(uid_t user)
        : m_user(user)
    {
        EXPECT_TRUE(tw::test::OpenToUserWithoutRights(m_program.path()));
        m_program.WriteSettings(false);
        EXPECT_TRUE(QDir(m_program.path()).mkdir(QStringLiteral("runtime")));
        EXPECT_EQ(::chmod(QFile::encodeName(filePath("runtime")).constData(), 0700), 0);
        for (const char* mine : {".", "runtime", CAppSettings::kConfigFileName})
            EXPECT_TRUE(Give(filePath(mine)));
    }

    QString filePath(const QString& name) const { return m_program.filePath(name); }

    // Makes the file or folder at `path` the user's.
    bool Give(const QString& path) const { return m_user == ::geteuid() || tw::test::GiveToUserWithoutRights(path); }

    // A short job of the user's at `path`.
    QString MakeJob(const QString& path) const
    {
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(path, &error)) << error.toStdString();
        EXPECT_TRUE(Give(path));
        return path;
    }

    // How the user's runs start.
    ProgramFolder::Options RunOptions() const
    {
        return {.environment = {{QStringLiteral("XDG_RUNTIME_DIR"), filePath(QStringLiteral("runtime"))}},
                .user = m_user};
    }

    // The unattended run of `job`; `whileRunning`, when given, is called
    // with the started program.
    ProgramFolder::Run CorrelateExportClose(const QString& job,
                                            const std::function<void(QProcess&)>& whileRunning = {}) const
    {
        return CorrelateExportClose(job, RunOptions(), whileRunning);
    }
    ProgramFolder::Run CorrelateExportClose(const QString& job, const ProgramFolder::Options& options,
                                            const std::function<void(QProcess&)>& whileRunning = {}) const
    {
        return m_program.CorrelateExportClose(job, options, whileRunning);
    }

private:
    ProgramFolder m_program;
    uid_t m_user;
};

// As a user without rights: their own export, made read-only, is not
// replaced. The run ends with the code of an output not written and the
// line that names the file and the system's reason, as a shell's ">" gives
// it; the export keeps its bytes and its rights.
TEST(ExportAmongOtherUsers, AReadOnlyExportOfTheUsersOwnIsRefusedAndKept)
{
    const UsersProgramFolder program(tw::test::kUserWithoutRights);
    const QString job = program.MakeJob(program.filePath(QStringLiteral("job.twd")));
    const QString topography = program.filePath(QStringLiteral("job.twt"));
    WriteOldFile(topography, "old export", 0444);
    ASSERT_TRUE(program.Give(topography));

    const ProgramFolder::Run run = program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("could not be created or written"), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QFile::encodeName(topography) + ": " + qt_error_string(EACCES).toUtf8() + "\n"))
        << run.errors.toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(topography), QByteArray("old export"));
    EXPECT_EQ(StatusOf(topography).st_mode & 07777, 0444u);
}

class AUserTheExportsAccessListKeptOut : public ::testing::TestWithParam<bool>
{
};

// The user's export, open to every user by its mode, keeps one of them out
// by its access control list: the run's new export keeps them out too, also
// when the run has no /proc (a container, a mount namespace of its own). A
// file beside it without that entry they read.
TEST_P(AUserTheExportsAccessListKeptOut, StaysOut)
{
    const bool withoutProc = GetParam();
    if (withoutProc && ::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can start a run without /proc";
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const UsersProgramFolder program(::geteuid());
    if (const QString missing = tw::test::AccessListsMissing(program.filePath(QString())); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString job = program.MakeJob(program.filePath(QStringLiteral("job.twd")));
    const QString topography = program.filePath(QStringLiteral("job.twt"));
    for (const QString& file : {job, topography}) {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::Append));
        old.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    }
    ASSERT_TRUE(tw::test::UserWithoutRightsCanRead(job));
    ASSERT_TRUE(tw::test::KeepOutUserWithoutRights(topography)) << "setfacl gives the entry";
    const ino_t old = StatusOf(topography).st_ino;

    ProgramFolder::Options options = program.RunOptions();
    options.withoutProc = withoutProc;
    const ProgramFolder::Run run = program.CorrelateExportClose(job, options);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_NE(StatusOf(topography).st_ino, old) << "the export was written anew";
    EXPECT_EQ(StatusOf(topography).st_mode & 07777, 0644u);
    EXPECT_FALSE(tw::test::UserWithoutRightsCanRead(topography));
}

INSTANTIATE_TEST_SUITE_P(Runs, AUserTheExportsAccessListKeptOut, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithoutProc" : "WithProc");
                         });

// The user's export has no access control list and keeps other users out
// by its mode, in a folder whose default list lets one of them read every
// file made in it: the run's new export lets in no one the old one kept
// out. A file made anew there they read.
TEST(ExportAmongOtherUsers, AnExportWithoutAListInAFolderThatLetsInKeepsOutWhomItKeptOut)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const UsersProgramFolder program(::geteuid());
    if (const QString missing = tw::test::AccessListsMissing(program.filePath(QString())); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString folder = program.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QString job = program.MakeJob(folder + QStringLiteral("/job.twd"));
    const QString topography = folder + QStringLiteral("/job.twt");
    WriteOldFile(topography, "old export", 0640);
    ASSERT_TRUE(tw::test::LetUserWithoutRightsRead(folder, true)) << "setfacl gives the default entry";
    ASSERT_FALSE(tw::test::UserWithoutRightsCanRead(topography));
    const ino_t kept = StatusOf(topography).st_ino;

    const ProgramFolder::Run run = program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_NE(StatusOf(topography).st_ino, kept) << "the export was written anew";
    EXPECT_EQ(StatusOf(topography).st_mode & 07777, 0640u);
    EXPECT_FALSE(tw::test::UserWithoutRightsCanRead(topography));
    WriteOldFile(folder + QStringLiteral("/made.twt"), "made", 0640);
    EXPECT_TRUE(tw::test::UserWithoutRightsCanRead(folder + QStringLiteral("/made.twt")))
        << "the folder lets them read new files";
}

// A member of an export's group, who may write it by its mode, runs the
// job: a new export in its place would be the member's, and would keep its
// owner out. The run leaves the export as it was, owner, bytes and all, and
// ends with the code of an output not written and the line that says whose
// the file is and whose the new one would be.
TEST(ExportAmongOtherUsers, AGroupMembersRunKeepsTheExportOfItsOwner)
{
    constexpr uid_t kOwner = 65533;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file another user's";
    const UsersProgramFolder program(tw::test::kUserWithoutRights);
    const QString job = program.MakeJob(program.filePath(QStringLiteral("job.twd")));
    const QString topography = program.filePath(QStringLiteral("job.twt"));
    WriteOldFile(topography, "old export", 0664);
    const QByteArray name = QFile::encodeName(topography);
    ASSERT_EQ(::chown(name.constData(), kOwner, tw::test::kUserWithoutRights), 0);
    const ino_t kept = StatusOf(topography).st_ino;

    const ProgramFolder::Run run = program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
    const qsizetype line = run.errors.indexOf("could not be created or written. " + name
                                              + ": it belongs to user 65533, and a new file in its place would "
                                                "belong to user 65534");
    ASSERT_GE(line, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.mid(line).split('\n').first().endsWith(": " + qt_error_string(EPERM).toUtf8()))
        << run.errors.toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(topography), QByteArray("old export"));
    const struct stat after = StatusOf(topography);
    EXPECT_EQ(after.st_ino, kept);
    EXPECT_EQ(after.st_uid, kOwner);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(QDir(program.filePath(QString())).entryList({QStringLiteral(".job.twt.*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// As a user without rights: their own export of root's group, kept from
// every other user (left by `sudo cp` and `chown user`). The run saves it
// and ends with exit code 0 and one line that says the group changed; the
// new export is of the user's group, which may read it no more than every
// other user: a member of either group reads it only where the old one let
// them, here nowhere, while a file beside it open to all they read.
TEST(ExportAmongOtherUsers, AnExportOfTheUsersOwnOfAGroupTheyAreNotInIsSavedWithItsLine)
{
    constexpr uid_t kMember = 65532;
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const UsersProgramFolder program(tw::test::kUserWithoutRights);
    const QString job = program.MakeJob(program.filePath(QStringLiteral("job.twd")));
    const QString topography = program.filePath(QStringLiteral("job.twt"));
    WriteOldFile(topography, "old export", 0640);
    const QByteArray name = QFile::encodeName(topography);
    ASSERT_EQ(::chown(name.constData(), tw::test::kUserWithoutRights, 0), 0);
    const QString open = program.filePath(QStringLiteral("open.txt"));
    WriteOldFile(open, "open", 0644);
    ASSERT_TRUE(tw::test::UserCanRead(topography, kMember, 0)) << "the old group reads the old export";

    const ProgramFolder::Run run = program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("its group could not be kept"), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(name + " was saved, but its group could not be kept: it was root and is now "
                                    + tw::text::GroupName(tw::test::kUserWithoutRights) + ","))
        << run.errors.toStdString();
    EXPECT_NE(tw::test::ReadWholeFile(topography), QByteArray("old export"));
    const struct stat after = StatusOf(topography);
    EXPECT_EQ(after.st_uid, tw::test::kUserWithoutRights);
    EXPECT_EQ(after.st_gid, tw::test::kUserWithoutRights);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_FALSE(tw::test::UserCanRead(topography, kMember, 0));
    EXPECT_FALSE(tw::test::UserCanRead(topography, kMember, tw::test::kUserWithoutRights));
    EXPECT_TRUE(tw::test::UserCanRead(open, kMember, tw::test::kUserWithoutRights));
}

// The job, its old export and the settings file the run starts with are in
// a folder that lets no name in it go (`chattr +a`), the run's own: every
// file made there would stay for good. The run makes nothing there: the
// export is refused with its line and the system's reason, the run ends
// with the code of an output not written, and the folder holds what it
// held.
TEST(ExportAmongOtherUsers, InAnAppendOnlyFolderTheRunLeavesNothing)
{
    const UsersProgramFolder program(::geteuid());
    const QString folder = program.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString job = program.MakeJob(folder + QStringLiteral("/job.twd"));
    const QString topography = folder + QStringLiteral("/job.twt");
    WriteOldFile(topography, "old export", 0644);
    ASSERT_TRUE(QFile::copy(program.filePath(CAppSettings::kConfigFileName),
                            folder + u'/' + QLatin1String(CAppSettings::kConfigFileName)));
    const QStringList held = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const tw::test::AppendOnlyFolder appendOnly(folder);
    if (!appendOnly.IsSet())
        GTEST_SKIP() << "the append-only attribute cannot be set here: " << appendOnly.Reason().toStdString();

    ProgramFolder::Options options = program.RunOptions();
    options.workingFolder = folder;
    const ProgramFolder::Run run = program.CorrelateExportClose(job, options);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("could not be created or written. " + QFile::encodeName(topography) + ": "
                                    + qt_error_string(EPERM).toUtf8() + "\n"))
        << run.errors.toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(topography), QByteArray("old export"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), held);
}

// From the moment the run has read the job, another program renames the job
// onto the export's name and back, as fast as it can, until the run ends:
// whenever the export is written, before, at or after its last check, the
// job is never replaced. Each run ends with its export written, or refused
// with the line that says it would take the job's place (also when the job
// was renamed over the export once it had taken the name); the job's file,
// with its bytes, is still in its folder.
TEST(ExportAmongOtherUsers, AJobRenamedOntoItsExportsNameAndBackIsNeverReplaced)
{
    constexpr int kRuns = 24;
    const UsersProgramFolder program(::geteuid());
    const QString job = program.MakeJob(program.filePath(QStringLiteral("job.twd")));
    const QString topography = program.filePath(QStringLiteral("job.twt"));
    const QByteArray saved = tw::test::ReadWholeFile(job);
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QFile::remove(topography);
        const ino_t jobFile = StatusOf(job).st_ino;
        std::atomic<bool> stop {false};
        std::thread renamer;
        tw::test::FolderEvents watch(program.filePath(QString()));
        const ProgramFolder::Run result = program.CorrelateExportClose(job, [&](QProcess& process) {
            if (!watch.WaitForRead("job.twd", process))
                return;
            renamer = std::thread([&] {
                const QByteArray home = QFile::encodeName(job);
                const QByteArray output = QFile::encodeName(topography);
                while (!stop) {
                    ::rename(home.constData(), output.constData());
                    ::rename(output.constData(), home.constData());
                }
            });
        });
        stop = true;
        ASSERT_TRUE(renamer.joinable()) << "the run read the job: " << result.errors.toStdString();
        renamer.join();
        ASSERT_TRUE(result.finished) << "the run ends by itself";
        const QString jobName = tw::test::NameOfInode(program.filePath(QString()), jobFile);
        ASSERT_FALSE(jobName.isEmpty()) << "the job's file is gone: " << result.errors.toStdString();
        ASSERT_EQ(tw::test::ReadWholeFile(program.filePath(jobName)), saved);
        if (result.exitCode != kExitDone) {
            EXPECT_EQ(result.exitCode, kExitOutputNotWritable) << result.errors.toStdString();
            EXPECT_EQ(result.errors.count("it would take the place of the job file"), 1) << result.errors.toStdString();
        }
        // The next run starts from the job under its own name.
        if (program.filePath(jobName) != job)
            ASSERT_EQ(::rename(QFile::encodeName(program.filePath(jobName)).constData(), QFile::encodeName(job).constData()), 0);
    }
}

// In a folder open to all users with the sticky bit, as the system's
// temporary folder, another user has made the export's name a link onto a
// private file of the one who runs the job. The run does not follow it,
// whatever the system's own setting for such links: the private file keeps
// its bytes, and the run ends with the line that names the export and the
// reason the system gives for such a link.
TEST(ExportAmongOtherUsers, AnotherUsersLinkInAFolderOpenToAllIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the link must be another user's than the run's";
    const UsersProgramFolder program(::geteuid());
    const QString shared = program.filePath(QStringLiteral("shared"));
    const QString secret = program.filePath(QStringLiteral("private/secret.conf"));
    ASSERT_TRUE(QDir(program.filePath(QString())).mkdir(QStringLiteral("shared")));
    ASSERT_TRUE(QDir(program.filePath(QString())).mkdir(QStringLiteral("private")));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    file.close();
    const QString job = program.MakeJob(shared + QStringLiteral("/job.twd"));
    const QString topography = shared + QStringLiteral("/job.twt");
    const std::optional<QByteArray> planted = tw::test::RunAsUserWithoutRights([&] {
        return QByteArray::number(::symlink("../private/secret.conf", QFile::encodeName(topography).constData()));
    });
    ASSERT_EQ(planted, QByteArray("0")) << "the other user made the link";
    ASSERT_EQ(StatusOf(topography).st_uid, tw::test::kUserWithoutRights);

    const ProgramFolder::Run run = program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("could not be created or written. " + QFile::encodeName(topography) + ": "
                                    + qt_error_string(EACCES).toUtf8() + "\n"))
        << run.errors.toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(secret), QByteArray("secret"));
    EXPECT_EQ(QDir(program.filePath(QStringLiteral("private"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"secret.conf"});
}


// As a user without rights: a recent-file list they may not write (another
// user's, readable) is kept as it is, with its one line, and the run, whose
// results are whole, ends with exit code 0 and its export.
TEST(ExportAmongOtherUsers, ARecentFileListTheUserMayNotWriteIsOneLineAndExitZero)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const UsersProgramFolder program(tw::test::kUserWithoutRights);
    const QString first = program.MakeJob(program.filePath(QStringLiteral("first.twd")));
    const ProgramFolder::Run made = program.CorrelateExportClose(first);
    ASSERT_TRUE(made.finished);
    ASSERT_EQ(made.exitCode, kExitDone) << made.errors.toStdString();
    const QString list = program.filePath(QStringLiteral("config/Local AppWizard-Generated Applications/Tidewhirl.conf"));
    const QByteArray kept = tw::test::ReadWholeFile(list);
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_EQ(::lchown(QFile::encodeName(list).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0644), 0);

    const QString job = program.MakeJob(program.filePath(QStringLiteral("job.twd")));
    const ProgramFolder::Run run = program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("could not be saved"), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("could not be saved in " + QFile::encodeName(list) + " ("
                                    + qt_error_string(EACCES).toUtf8() + ")"))
        << run.errors.toStdString();
    EXPECT_FALSE(tw::test::ReadWholeFile(program.filePath(QStringLiteral("job.twt"))).isEmpty());
    EXPECT_EQ(tw::test::ReadWholeFile(list), kept);
}

}
