#include "platform/text/SafeSave.h"

#include "platform/text/GroupChange.h"
#include "platform/text/GuardedFile.h"
#include "platform/text/ReplacementFile.h"

#include "fixtures/AppendOnlyFolder.h"
#include "fixtures/FuseMount.h"
#include "fixtures/RefusedCalls.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UserWithoutRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Another user than the test's own and the one without rights.
constexpr uid_t kOtherUser = 65533;

struct OwnerCase
{
    const char* name;
    // The old file's owner and group; the saver is the user without rights.
    uid_t owner;
    gid_t group;
    // How the refusal begins.
    const char* refusal;
};

class AFileWhoseOwnerTheSaveCannotKeep : public ::testing::TestWithParam<OwnerCase>
{
};

// As a user without rights who may write another user's file by its group:
// a new file in its place would be theirs, and would keep out the owner the
// old one let in. The save is refused before
// anything is written, with a line that says whose file it is and whose
// the new one would be, and the old file stays, bytes, owner and group.
TEST_P(AFileWhoseOwnerTheSaveCannotKeep, IsRefusedAndKept)
{
    const OwnerCase& row = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can make a file another user's";
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::MakeFolderOfUserWithoutRights(folder.path(), "work"));
    const QString target = folder.filePath("work/job.twt");
    folder.write("work/job.twt", "old export");
    const QByteArray name = QFile::encodeName(target);
    ASSERT_EQ(::chown(name.constData(), row.owner, row.group), 0);
    ASSERT_EQ(::chmod(name.constData(), 0664), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);

    const std::optional<QByteArray> report = tw::test::RunAsUserWithoutRights([&] {
        QString error;
        return tw::text::saveFileAtomically(target, "new export", &error) ? QByteArray("written") : error.toUtf8();
    });
    ASSERT_TRUE(report) << "the child ends normally";
    EXPECT_TRUE(report->startsWith(row.refusal)) << report->toStdString();
    EXPECT_TRUE(report->contains("user 65534")) << report->toStdString();
    EXPECT_TRUE(report->endsWith(": " + qt_error_string(EPERM).toUtf8())) << report->toStdString();
    EXPECT_EQ(folder.read("work/job.twt"), QByteArray("old export"));
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, row.owner);
    EXPECT_EQ(after.st_gid, row.group);
    EXPECT_EQ(QDir(folder.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"job.twt"})
        << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Owners, AFileWhoseOwnerTheSaveCannotKeep,
    ::testing::Values(OwnerCase {"AnotherUsersFileOfTheirGroup", kOtherUser, tw::test::kUserWithoutRights,
                                 "it belongs to user 65533, and a new file in its place would belong to user 65534"}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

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
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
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
    // The rights of job.twd before the save; none when there is none.
    std::optional<mode_t> old;
    // The entry of the other user ("---" keeps them out, "r--" lets them
    // read), on the old file or, as a default entry, on the folder.
    bool entryReadable;
    bool onFolder;
    // Whether the save is the open job's own, through its guard.
    bool ownSave;
    // Whether the other user reads the new file.
    bool readable;
};

class AnAccessList : public ::testing::TestWithParam<AccessListCase>
{
};

// The new file lets in exactly whom the old one let in: whom the old
// file's access control list kept out stays out, the open job's own save
// included, and an old file without a list has a successor without one,
// whatever default entries its folder has. Only a file made where none
// was takes the folder's entries. A file beside it without an entry the
// other user reads, the mode letting them.
TEST_P(AnAccessList, LetsIntoTheNewFileWhomTheOldOneLetIn)
{
    const AccessListCase& row = GetParam();
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    tw::test::TempFolder folder;
    if (const QString missing = tw::test::AccessListsMissing(folder.path()); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(tw::test::OpenToUserWithoutRights(folder.path()));
    const QString target = folder.filePath("job.twd");
    if (row.old) {
        folder.write("job.twd", "old job");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), *row.old), 0);
    }
    const QString entryOn = row.onFolder ? folder.path() : target;
    ASSERT_TRUE(row.entryReadable ? tw::test::LetUserWithoutRightsRead(entryOn, row.onFolder)
                                  : tw::test::KeepOutUserWithoutRights(entryOn, row.onFolder))
        << "setfacl gives the entry";
    ASSERT_EQ(tw::test::UserWithoutRightsCanRead(target), row.old && row.readable);
    std::optional<tw::text::GuardedFile> guard;
    if (row.ownSave)
        guard.emplace(target);
    tw::text::ReplacementFile file;
    ASSERT_TRUE(file.Open(tw::text::WriteTarget(target), row.old ? std::nullopt : std::optional<mode_t>(0644),
                          guard ? &*guard : nullptr)
                && file.Write("new job") && file.Commit())
        << file.ErrorString().toStdString();
    EXPECT_EQ(folder.read("job.twd"), QByteArray("new job"));
    EXPECT_EQ(permissionsOf(target), int(row.old.value_or(0644)));
    EXPECT_EQ(tw::test::UserWithoutRightsCanRead(target), row.readable);
    if (!row.onFolder) {
        folder.write("beside.twd", "open");
        ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("beside.twd")).constData(), 0644), 0);
        EXPECT_TRUE(tw::test::UserWithoutRightsCanRead(folder.filePath("beside.twd")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AnAccessList,
    ::testing::Values(AccessListCase {"OfTheOldFile", 0644, false, false, false, false},
                      AccessListCase {"OfTheOpenJobInItsOwnSave", 0644, false, false, true, false},
                      AccessListCase {"OfTheFolderForANewFile", std::nullopt, false, true, false, false},
                      AccessListCase {"NoneOfAnOldFileInAFolderThatLetsIn", 0640, true, true, false, false},
                      AccessListCase {"NoneOfTheOpenJobInAFolderThatLetsIn", 0640, true, true, true, false},
                      AccessListCase {"NoneOfAnOldFileInAFolderThatKeepsOut", 0644, false, true, false, true}),
    [](const ::testing::TestParamInfo<AccessListCase>& info) { return std::string(info.param.name); });

}

// The folder "kept", holding old.twt, append-only while the test runs.
class InAnAppendOnlyFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_folder.path()).mkdir("kept"));
        m_folder.write("kept/old.twt", "old export");
        m_appendOnly.emplace(m_folder.filePath("kept"));
        if (!m_appendOnly->IsSet())
            GTEST_SKIP() << "the append-only attribute cannot be set here: " << m_appendOnly->Reason().toStdString();
    }

    tw::test::TempFolder m_folder;

private:
    std::optional<tw::test::AppendOnlyFolder> m_appendOnly;
};

// A folder that lets no name go would keep every temporary file made in
// it: over an old file and onto a free name alike the save is refused with
// the system's reason before anything is made there, and the old file
// keeps its bytes.
TEST_F(InAnAppendOnlyFolder, ASaveIsRefusedBeforeAnythingIsMade)
{
    for (const QString name : {"old.twt", "new.twt"}) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        EXPECT_FALSE(tw::text::saveFileAtomically(m_folder.filePath("kept/" + name), "new export", &error));
        EXPECT_EQ(error.toStdString(), qt_error_string(EPERM).toStdString());
    }
    EXPECT_EQ(m_folder.read("kept/old.twt"), QByteArray("old export"));
    EXPECT_EQ(QDir(m_folder.filePath("kept")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"old.twt"});
}

// The same in a folder its user may write but not list: the attribute is
// asked of the folder itself, which need not be opened.
TEST(SafeSave, InAnAppendOnlyFolderItsUserMayNotListASaveIsRefusedToo)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::MakeFolderOfUserWithoutRights(folder.path(), "kept"));
    folder.write("kept/old.twt", "old export");
    ASSERT_TRUE(tw::test::GiveToUserWithoutRights(folder.filePath("kept/old.twt")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("kept")).constData(), 0300), 0);
    const tw::test::AppendOnlyFolder appendOnly(folder.filePath("kept"));
    if (!appendOnly.IsSet())
        GTEST_SKIP() << "the append-only attribute cannot be set here: " << appendOnly.Reason().toStdString();
    const std::optional<QByteArray> report = tw::test::RunAsUserWithoutRights([&] {
        QByteArray errors;
        for (const char* name : {"kept/old.twt", "kept/new.twt"}) {
            QString error;
            errors += tw::text::saveFileAtomically(folder.filePath(name), "new export", &error) ? "written"
                                                                                                : error.toUtf8();
            errors += '\n';
        }
        return errors;
    });
    ASSERT_TRUE(report) << "the child ends normally";
    const QByteArray refusal = qt_error_string(EPERM).toUtf8() + '\n';
    EXPECT_EQ(*report, refusal + refusal);
    EXPECT_EQ(folder.read("kept/old.twt"), QByteArray("old export"));
    EXPECT_EQ(QDir(folder.filePath("kept")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"old.twt"});
}

// An append-only folder the save is not shown as such: `statx` refused
// (a filter; a FUSE mount answers it without the attributes). The save
// over an old file and onto a free name alike is refused with the system's
// reason, the old file kept, and the temporary file the folder keeps is
// named in the save's one line.
TEST_F(InAnAppendOnlyFolder, NotShownAsSuchEachTemporaryFileLeftIsNamed)
{
    const std::optional<QByteArray> report = tw::test::RunWithCallsRefused({SYS_statx}, ENOSYS, [&] {
        QByteArray lines;
        for (const char* name : {"kept/old.twt", "kept/new.twt"}) {
            QString error;
            const bool saved = tw::text::saveFileAtomically(m_folder.filePath(name), "new export", &error);
            lines += (saved ? QByteArray("written") : error.toUtf8()) + '\n';
        }
        return lines;
    });
    ASSERT_TRUE(report) << "the child ends normally";
    ASSERT_NE(*report, QByteArray("no filter"));
    const QList<QByteArray> lines = report->trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.startsWith(qt_error_string(EPERM).toUtf8())) << line.toStdString();
    EXPECT_EQ(m_folder.read("kept/old.twt"), QByteArray("old export"));
    const QStringList left =
        QDir(m_folder.filePath("kept")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains("new.twt"));
    for (const QString& name : left) {
        if (name == "old.twt")
            continue;
        const QByteArray path = m_folder.filePath("kept/" + name).toUtf8();
        EXPECT_EQ(lines[0].count(path) + lines[1].count(path), 1) << name.toStdString() << " left unnamed";
    }
}

namespace {

struct RefusedRemovalCase
{
    const char* name;
    // What the system answers every call that removes an extended attribute.
    int refusal;
    // Whether the folder's default entry gives each new file a list.
    bool folderGivesAList;
};

class ARefusedRemovalOfAnAccessList : public ::testing::TestWithParam<RefusedRemovalCase>
{
};

// An old file without a list, on a system that refuses every removal of an
// extended attribute (a filter, as containers have; FUSE's FAT and exFAT
// answer EPERM the same way): a new file that carries no list is saved,
// with the old file's mode. Only a list the new file does carry, from its
// folder's default entries, refuses the save, with the system's words, and
// the old file stays.
TEST_P(ARefusedRemovalOfAnAccessList, RefusesOnlyASaveWhoseNewFileCarriesOne)
{
    const RefusedRemovalCase& row = GetParam();
    tw::test::TempFolder folder;
    folder.write("job.twt", "old export");
    const QString target = folder.filePath("job.twt");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    if (row.folderGivesAList) {
        if (const QString missing = tw::test::AccessListsMissing(folder.path()); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(tw::test::LetUserWithoutRightsRead(folder.path(), true)) << "setfacl gives the default entry";
    }

    const std::optional<QByteArray> report =
        tw::test::RunWithCallsRefused({SYS_removexattr, SYS_lremovexattr, SYS_fremovexattr}, row.refusal, [&] {
            QString error;
            return tw::text::saveFileAtomically(target, "new export", &error) ? QByteArray("written")
                                                                               : error.toUtf8();
        });
    ASSERT_TRUE(report) << "the child ends normally";
    if (row.folderGivesAList) {
        EXPECT_TRUE(report->endsWith(": " + qt_error_string(row.refusal).toUtf8())) << report->toStdString();
        EXPECT_EQ(folder.read("job.twt"), QByteArray("old export"));
    } else {
        EXPECT_EQ(*report, QByteArray("written"));
        EXPECT_EQ(folder.read("job.twt"), QByteArray("new export"));
    }
    EXPECT_EQ(permissionsOf(target), 0640);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"job.twt"});
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ARefusedRemovalOfAnAccessList,
    ::testing::Values(RefusedRemovalCase {"NotPermittedWithoutAList", EPERM, false},
                      RefusedRemovalCase {"NotImplementedWithoutAList", ENOSYS, false},
                      RefusedRemovalCase {"NotPermittedWithAListFromTheFolder", EPERM, true},
                      RefusedRemovalCase {"NotImplementedWithAListFromTheFolder", ENOSYS, true},
                      // A system that answers it keeps no lists, of a file
                      // that carries one.
                      RefusedRemovalCase {"NotSupportedWithoutAList", EOPNOTSUPP, false},
                      RefusedRemovalCase {"NotSupportedWithAListFromTheFolder", EOPNOTSUPP, true}),
    [](const ::testing::TestParamInfo<RefusedRemovalCase>& info) { return std::string(info.param.name); });

class AFuseMountWithoutUid : public ::testing::TestWithParam<tw::test::FuseMount::Kind>
{
};

// A FAT or exFAT data partition mounted without uid=: every file is the
// superuser's, every user may write it, and the file system keeps no lists
// and refuses to remove one. A user's save over a file there is made, and
// the file keeps the mode it had.
TEST_P(AFuseMountWithoutUid, TakesAUsersSaveWithTheModeItHad)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::OpenToUserWithoutRights(folder.path()));
    ASSERT_TRUE(QDir(folder.path()).mkdir("data"));
    const tw::test::FuseMount mount(GetParam(), folder.filePath("image"), folder.filePath("data"));
    if (!mount.IsMounted())
        GTEST_SKIP() << "no such file system can be mounted here: " << mount.Reason().toStdString();
    folder.write("data/job.twt", "old export");
    const QString target = folder.filePath("data/job.twt");
    const int mode = permissionsOf(target);

    const std::optional<QByteArray> report = tw::test::RunAsUserWithoutRights([&] {
        QString error;
        return tw::text::saveFileAtomically(target, "new export", &error) ? QByteArray("written") : error.toUtf8();
    });
    ASSERT_TRUE(report) << "the child ends normally";
    EXPECT_EQ(*report, QByteArray("written"));
    EXPECT_EQ(folder.read("data/job.twt"), QByteArray("new export"));
    EXPECT_EQ(permissionsOf(target), mode);
    EXPECT_EQ(QDir(folder.filePath("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"job.twt"});
}

// A FAT disk through FUSE takes what fits of a write and refuses the rest
// with EPERM: the save is refused with the file system's own words and the
// likely cause, the old file kept whole and nothing left beside it.
TEST(SafeSave, OnAFullFatDiskTheLineSaysWhatTheFileSystemAnsweredAndThatTheDiskMayBeFull)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("data"));
    const tw::test::FuseMount mount(tw::test::FuseMount::Kind::Fat, folder.filePath("image"), folder.filePath("data"));
    if (!mount.IsMounted())
        GTEST_SKIP() << "no such file system can be mounted here: " << mount.Reason().toStdString();
    folder.write("data/job.twt", "old export");
    QString error;
    const QByteArray moreThanTheDiskHolds(9 * 1024 * 1024, 'x');
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("data/job.twt"), moreThanTheDiskHolds, &error));
    EXPECT_EQ(error, qt_error_string(EPERM)
                         + QStringLiteral(", after the file system took only part of a write: the disk may be full"));
    EXPECT_EQ(folder.read("data/job.twt"), QByteArray("old export"));
    EXPECT_EQ(QDir(folder.filePath("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"job.twt"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, AFuseMountWithoutUid,
                         ::testing::Values(tw::test::FuseMount::Kind::Fat, tw::test::FuseMount::Kind::ExFat),
                         [](const ::testing::TestParamInfo<tw::test::FuseMount::Kind>& info) {
                             return std::string(info.param == tw::test::FuseMount::Kind::Fat ? "Fat" : "ExFat");
                         });

}

namespace {

// A user who is neither the file's owner nor named by its list.
constexpr uid_t kMember = 65532;
// The user a list's entry lets read.
constexpr uid_t kNamed = 65533;

struct GroupChangeCase
{
    const char* name;
    // The rights of the user's file of root's group.
    mode_t mode;
    // Whether its list lets kNamed read.
    bool namedEntry;
    // The new file's rights, and whether a member of the old and of the new
    // group read it.
    mode_t committed;
    bool oldGroupReads;
    bool newGroupReads;
};

class TheUsersOwnFileOfAGroupTheyAreNotIn : public ::testing::TestWithParam<GroupChangeCase>
{
};

// As a user without rights, their own file of root's group (left by `sudo
// cp` and `chown user`): the save is made, and the one notice says which
// group the file had and has now. The new file is of the user's group,
// whose rights are no wider than every other user's: a member of either
// group reads it only where the old file let them, and a user its list
// named keeps their entry.
TEST_P(TheUsersOwnFileOfAGroupTheyAreNotIn, IsSavedWithTheirGroupLettingInNoOneMore)
{
    const GroupChangeCase& row = GetParam();
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::MakeFolderOfUserWithoutRights(folder.path(), "work"));
    const QString target = folder.filePath("work/job.twt");
    folder.write("work/job.twt", "old export");
    const QByteArray name = QFile::encodeName(target);
    ASSERT_EQ(::chown(name.constData(), tw::test::kUserWithoutRights, 0), 0);
    ASSERT_EQ(::chmod(name.constData(), row.mode), 0);
    if (row.namedEntry) {
        if (const QString missing = tw::test::AccessListsMissing(folder.path()); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(QProcess::execute("setfacl", {"-m", QStringLiteral("u:%1:r--").arg(kNamed), target}) == 0);
    }
    ASSERT_EQ(tw::test::UserCanRead(target, kMember, 0), (row.mode & S_IRGRP) != 0);

    const std::optional<QByteArray> report = tw::test::RunAsUserWithoutRights([&] {
        QByteArray notices;
        tw::text::SetGroupChangeNotice([&notices](const tw::text::GroupChange& change) {
            notices += QFile::encodeName(change.path) + ' ' + QByteArray::number(change.oldGroup) + ' '
                     + QByteArray::number(change.newGroup) + '\n';
        });
        QString error;
        const bool saved = tw::text::saveFileAtomically(target, "new export", &error);
        return (saved ? QByteArray("written") : error.toUtf8()) + '\n' + notices;
    });
    ASSERT_TRUE(report) << "the child ends normally";
    EXPECT_EQ(*report, "written\n" + name + " 0 65534\n");
    EXPECT_EQ(folder.read("work/job.twt"), QByteArray("new export"));
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_uid, tw::test::kUserWithoutRights);
    EXPECT_EQ(after.st_gid, tw::test::kUserWithoutRights);
    EXPECT_EQ(after.st_mode & 07777, row.committed);
    EXPECT_EQ(tw::test::UserCanRead(target, kMember, 0), row.oldGroupReads);
    EXPECT_EQ(tw::test::UserCanRead(target, kMember, tw::test::kUserWithoutRights), row.newGroupReads);
    EXPECT_EQ(tw::test::UserCanRead(target, kNamed, kNamed), row.namedEntry || (row.mode & S_IROTH) != 0);
    EXPECT_EQ(QDir(folder.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"job.twt"});
}

INSTANTIATE_TEST_SUITE_P(
    Rights, TheUsersOwnFileOfAGroupTheyAreNotIn,
    ::testing::Values(GroupChangeCase {"KeptFromOthers", 0640, false, 0600, false, false},
                      GroupChangeCase {"WritableByItsGroup", 0664, false, 0644, true, true},
                      // The mode's group bits are the list's mask: the
                      // group's own entry is what narrows.
                      GroupChangeCase {"WithAListThatNamesAUser", 0640, true, 0640, false, false},
                      // A program that ran as root's group would run as the
                      // user's: the set-group-ID bit goes, and the
                      // set-user-ID bit with it.
                      GroupChangeCase {"SetGroupIdOfTheOldGroup", 02755, false, 0755, true, true},
                      GroupChangeCase {"SetUserIdAndGroupId", 06755, false, 0755, true, true}),
    [](const ::testing::TestParamInfo<GroupChangeCase>& info) { return std::string(info.param.name); });

}
