#include "platform/text/SafeSave.h"

#include "platform/text/GuardedFile.h"
#include "platform/text/ReplacementFile.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UserWithoutRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <mutex>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

namespace {

struct PrivacyCase
{
    const char* name;
    // The rights of the file replaced; none when the file is new.
    std::optional<mode_t> old;
    // The rights the writer gives; none when they come from the old file or
    // the umask.
    std::optional<mode_t> given;
    mode_t umask;
    // The rights the file has once committed.
    mode_t committed;
};

class TheFileBeingWritten : public ::testing::TestWithParam<PrivacyCase>
{
};

// Whatever the umask and the rights the file is to have, the file being
// written is its owner's alone, and it takes its rights only at the commit.
TEST_P(TheFileBeingWritten, IsItsOwnersAloneUntilTheCommit)
{
    const PrivacyCase& row = GetParam();
    tw::test::TempFolder folder;
    const QString target = folder.filePath("job.twt");
    if (row.old) {
        folder.write("job.twt", "old secret");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *row.old), 0);
    }
    tw::text::ReplacementFile file;
    const mode_t umask = ::umask(row.umask);
    const bool opened = file.Open(target, row.given);
    ::umask(umask);
    ASSERT_TRUE(opened && file.Write("new secret") && file.Flush()) << file.ErrorString().toStdString();
    const QStringList temporaries = QDir(folder.path()).entryList({".job.twt.*.tmp"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(temporaries.size(), 1);
    EXPECT_EQ(permissionsOf(folder.filePath(temporaries.first())), 0600);

    ASSERT_TRUE(file.Commit()) << file.ErrorString().toStdString();
    EXPECT_EQ(permissionsOf(target), int(row.committed));
    EXPECT_EQ(folder.read("job.twt"), QByteArray("new secret"));
}

INSTANTIATE_TEST_SUITE_P(
    Rights, TheFileBeingWritten,
    ::testing::Values(PrivacyCase {"ReplacingAPrivateFile", 0600, std::nullopt, 0, 0600},
                      PrivacyCase {"ReplacingAnOpenFile", 0664, std::nullopt, 0, 0664},
                      PrivacyCase {"GivenOpenRights", std::nullopt, 0644, 0, 0644},
                      PrivacyCase {"NewUnderTheUmask", std::nullopt, std::nullopt, 027, 0640},
                      PrivacyCase {"NewWithoutUmask", std::nullopt, std::nullopt, 0, 0666}),
    [](const ::testing::TestParamInfo<PrivacyCase>& info) { return std::string(info.param.name); });

}

// Another user looks for the temporary files of a private file's saves in a
// folder open to every user and opens each as it appears, keeping what it
// opened; once the saves are done, it reads nothing from any of them, even
// with no umask to take rights away.
TEST(SafeSave, AnotherUserWhoOpensAPrivateFileAsItIsWrittenReadsNothing)
{
    constexpr int kSaves = 200;
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::OpenToUserWithoutRights(folder.path()));
    ASSERT_TRUE(QDir(folder.path()).mkdir("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("shared")).constData(), 0755), 0);
    const QString target = folder.filePath("shared/job.twt");
    folder.write("shared/job.twt", "old secret");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    const QByteArray shared = QFile::encodeName(folder.filePath("shared"));
    const QByteArray done = QFile::encodeName(folder.filePath("done"));

    const mode_t umask = ::umask(0);
    std::thread saves([&] {
        for (int save = 0; save < kSaves; ++save)
            tw::text::saveFileAtomically(target, "new secret");
        ::close(::open(done.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    });
    // Only system calls in the child: the saves' thread is not there to
    // release what it held when the child was made.
    const std::optional<QByteArray> report = tw::test::RunAsUserWithoutRights([&] {
        std::vector<int> opened;
        while (::access(done.constData(), F_OK) != 0) {
            DIR* entries = ::opendir(shared.constData());
            while (const dirent* entry = entries ? ::readdir(entries) : nullptr) {
                const int descriptor = QByteArray(entry->d_name).startsWith(".job.twt.")
                                         ? ::openat(::dirfd(entries), entry->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                                         : -1;
                if (descriptor >= 0)
                    opened.push_back(descriptor);
            }
            if (entries)
                ::closedir(entries);
        }
        QByteArray read;
        for (const int descriptor : opened) {
            char bytes[64];
            const ssize_t count = ::read(descriptor, bytes, sizeof bytes);
            read.append(bytes, qMax<ssize_t>(count, 0));
            ::close(descriptor);
        }
        return read;
    });
    saves.join();
    ::umask(umask);
    ASSERT_TRUE(report) << "the child ends normally";
    EXPECT_EQ(*report, QByteArray());
    EXPECT_EQ(folder.read("shared/job.twt"), QByteArray("new secret"));
}

// Two programs save one file at once, over and over: each save whose whole
// file took the name succeeds, even when the other's replaced it right
// after, and the name holds one whole file in the end.
TEST(SafeSave, TwoSavesOfOneFileAtOnceBothSucceed)
{
    constexpr int kSaves = 200;
    tw::test::TempFolder folder;
    folder.write("job.twt", "old export");
    const QString target = folder.filePath("job.twt");
    std::mutex failuresMutex;
    QStringList failures;
    const auto save = [&](char mark) {
        for (int save = 0; save < kSaves; ++save) {
            QString error;
            if (!tw::text::saveFileAtomically(target, QByteArray(4096, mark), &error)) {
                const std::lock_guard lock(failuresMutex);
                failures.append(error);
            }
        }
    };
    std::thread one(save, 'a');
    std::thread other(save, 'b');
    one.join();
    other.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failed, first: " << failures.value(0).toStdString();
    const QByteArray text = folder.read("job.twt");
    EXPECT_TRUE(text == QByteArray(4096, 'a') || text == QByteArray(4096, 'b')) << text.left(64).toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"job.twt"});
}

namespace {

struct AccessListCase
{
    const char* name;
    // Whether job.twd is there before the save, and whether it or the
    // folder (by its default entry) keeps the other user out.
    bool old;
    bool folderKeepsOut;
    // Whether the save is the open job's own, through its guard.
    bool ownSave;
};

class AnAccessList : public ::testing::TestWithParam<AccessListCase>
{
};

// Whom the old file's access control list kept out (or, where the file
// has none, the folder's default entries) is kept out of the new file, the
// open job's own save included, though its mode lets every other user read
// it; a file beside it without the entry they read.
TEST_P(AnAccessList, KeepsOutOfTheNewFileWhomItKeptOut)
{
    const AccessListCase& row = GetParam();
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::OpenToUserWithoutRights(folder.path()));
    const QString target = folder.filePath("job.twd");
    if (row.old) {
        folder.write("job.twd", "old job");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    }
    ASSERT_TRUE(tw::test::KeepOutUserWithoutRights(row.folderKeepsOut ? folder.path() : target, row.folderKeepsOut))
        << "setfacl gives the entry";
    std::optional<tw::text::GuardedFile> guard;
    if (row.ownSave)
        guard.emplace(target);
    tw::text::ReplacementFile file;
    ASSERT_TRUE(file.Open(tw::text::WriteTarget(target), row.old ? std::nullopt : std::optional<mode_t>(0644),
                          guard ? &*guard : nullptr)
                && file.Write("new job") && file.Commit())
        << file.ErrorString().toStdString();
    EXPECT_EQ(folder.read("job.twd"), QByteArray("new job"));
    EXPECT_EQ(permissionsOf(target) & 0044, 0044);
    EXPECT_FALSE(tw::test::UserWithoutRightsCanRead(target));
    folder.write("beside.twd", "open");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("beside.twd")).constData(), 0644), 0);
    if (!row.folderKeepsOut) {
        EXPECT_TRUE(tw::test::UserWithoutRightsCanRead(folder.filePath("beside.twd")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AnAccessList,
    ::testing::Values(AccessListCase {"OfTheOldFile", true, false, false},
                      AccessListCase {"OfTheOpenJobInItsOwnSave", true, false, true},
                      AccessListCase {"OfTheFolderForANewFile", false, true, false},
                      AccessListCase {"OfTheFolderForAnOldFileWithoutOne", true, true, false}),
    [](const ::testing::TestParamInfo<AccessListCase>& info) { return std::string(info.param.name); });

// The folder `path` lets no name in it go (the append-only attribute, as
// `chattr +a` gives it) while this lives.
class AppendOnlyFolder
{
public:
    explicit AppendOnlyFolder(const QString& path)
        : m_folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int attributes = 0;
        if (m_folder >= 0 && ::ioctl(m_folder, FS_IOC_GETFLAGS, &attributes) == 0) {
            attributes |= FS_APPEND_FL;
            m_set = ::ioctl(m_folder, FS_IOC_SETFLAGS, &attributes) == 0;
        }
        if (!m_set)
            m_reason = qt_error_string(errno);
    }

    ~AppendOnlyFolder()
    {
        int attributes = 0;
        if (m_set && ::ioctl(m_folder, FS_IOC_GETFLAGS, &attributes) == 0) {
            attributes &= ~FS_APPEND_FL;
            ::ioctl(m_folder, FS_IOC_SETFLAGS, &attributes);
        }
        if (m_folder >= 0)
            ::close(m_folder);
    }

    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;

    bool IsSet() const { return m_set; }
    QString Reason() const { return m_reason; }

private:
    int m_folder;
    bool m_set = false;
    QString m_reason;
};

}

// In a folder that lets no name go, a save can neither take its file's
// name nor remove the file it made: over an old file and onto a free name
// alike it is refused with the system's reason and names the unfinished
// file it leaves, and the old file keeps its bytes.
TEST(SafeSave, InAnAppendOnlyFolderASaveIsRefusedAndNamesWhatItLeft)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("kept"));
    folder.write("kept/old.twt", "old export");
    const AppendOnlyFolder appendOnly(folder.filePath("kept"));
    if (!appendOnly.IsSet())
        GTEST_SKIP() << "the test folder's file system keeps no append-only attribute here: "
                     << appendOnly.Reason().toStdString();
    for (const QString name : {"old.twt", "new.twt"}) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("kept/" + name), "new export", &error));
        const QStringList left = QDir(folder.filePath("kept")).entryList({'.' + name + ".*.tmp"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(error.toStdString(), (qt_error_string(EPERM) + "; the unfinished new file "
                                        + folder.filePath("kept/" + left.first()) + " could not be removed: "
                                        + qt_error_string(EPERM))
                                           .toStdString());
    }
    EXPECT_EQ(folder.read("kept/old.twt"), QByteArray("old export"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("kept/new.twt")));
}
