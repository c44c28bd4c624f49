#include "platform/settings/SettingsFile.h"

#include "platform/settings/FileLock.h"
#include "platform/text/GuardedFile.h"

#include "fixtures/AppendOnlyFolder.h"
#include "fixtures/InPlaceWriter.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"
#include "fixtures/UserWithoutRights.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using tw::settings::SettingsFile;

namespace {

QByteArray nameOf(const tw::test::TempFolder& folder, const char* name)
{
    return QFile::encodeName(folder.filePath(QLatin1String(name)));
}

}

// The file holds the toolkit's own text: what it writes, the store reads,
// and what the store writes, it reads, section names with blanks included.
TEST(SettingsFile, KeepsTheToolkitsOwnText)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("config/Tidewhirl.conf");
    {
        SettingsFile file(path);
        EXPECT_TRUE(file.ReadError().isEmpty());
        file.Settings().setValue("Recent File List/File1", "/jobs/a, b.twd");
        file.Settings().setValue("Comms Port Map/COM1", "/dev/pts/7");
        ASSERT_TRUE(file.Save()) << file.ErrorString().toStdString();
    }
    QSettings toolkit(path, QSettings::IniFormat);
    EXPECT_EQ(toolkit.value("Recent File List/File1").toString(), "/jobs/a, b.twd");
    EXPECT_EQ(toolkit.value("Comms Port Map/COM1").toString(), "/dev/pts/7");
    EXPECT_TRUE(folder.read("config/Tidewhirl.conf").contains("[Comms%20Port%20Map]\nCOM1=/dev/pts/7\n"));
    toolkit.setValue("Comms Port Map/COM2", "/dev/ttyUSB3");
    toolkit.sync();
    SettingsFile reread(path);
    EXPECT_EQ(reread.Settings().value("Comms Port Map/COM2").toString(), "/dev/ttyUSB3");
    EXPECT_EQ(reread.Settings().value("Recent File List/File1").toString(), "/jobs/a, b.twd");
}

// Two stores of one file, as two programs would hold it: each keeps what
// the other wrote.
TEST(SettingsFile, KeepsWhatAnotherProgramWroteMeanwhile)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.ini");
    SettingsFile first(path);
    SettingsFile second(path);
    first.Settings().setValue("Comms/Baud Rate", "dword:0001c200");
    ASSERT_TRUE(first.Save());
    second.Settings().setValue("Comms/Port Number", "dword:00000002");
    ASSERT_TRUE(second.Save());
    QSettings toolkit(path, QSettings::IniFormat);
    EXPECT_EQ(toolkit.value("Comms/Baud Rate").toString(), "dword:0001c200");
    EXPECT_EQ(toolkit.value("Comms/Port Number").toString(), "dword:00000002");
}

// A settings file that leads onto the open job is never written: the job
// keeps its bytes, the name keeps its link, and the value set stays in force.
TEST(SettingsFile, OneThatLeadsOntoTheOpenJobLeavesItWhole)
{
    const struct
    {
        const char* what;
        std::function<int(const QByteArray& job, const QByteArray& settings)> make;
        bool symbolic;
    } cases[] = {
        {"a symbolic link", [](const QByteArray&, const QByteArray& settings) {
             return ::symlink("job.twd", settings.constData());
         }, true},
        {"a hard link", [](const QByteArray& job, const QByteArray& settings) {
             return ::link(job.constData(), settings.constData());
         }, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const QByteArray job("job bytes\0[General]\nkey=1\n", 26);
        folder.write("job.twd", job);
        const tw::text::GuardedFile guard(folder.filePath("job.twd"));
        ASSERT_EQ(row.make(nameOf(folder, "job.twd"), nameOf(folder, "Tidewhirl.ini")), 0);
        SettingsFile file(folder.filePath("Tidewhirl.ini"));
        file.Settings().setValue("Comms/Port Number", "dword:00000002");
        EXPECT_FALSE(file.Save());
        EXPECT_TRUE(file.ErrorString().startsWith("it would take the place of the job file")) << file.ErrorString().toStdString();
        EXPECT_EQ(file.Settings().value("Comms/Port Number").toString(), "dword:00000002");
        EXPECT_EQ(folder.read("job.twd"), job);
        EXPECT_EQ(QFileInfo(folder.filePath("Tidewhirl.ini")).isSymLink(), row.symbolic);
    }
}

// A FIFO, a device, a folder or a file far too large for settings under the
// file's name: the store begins empty at once, says why, and never writes there.
TEST(SettingsFile, OneThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const QString path = folder.filePath("Tidewhirl.conf");
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, path, SettingsFile::kMaxSize + 1));
        const std::optional<tw::test::FileStamp> before = tw::test::StampOf(path);
        ASSERT_TRUE(before);
        using Store = std::unique_ptr<SettingsFile>;
        const std::optional<Store> opened =
            tw::test::RunWithoutWaitingOn<Store>(path, [path] { return std::make_unique<SettingsFile>(path); });
        ASSERT_TRUE(opened) << "the store waited";
        const Store& file = *opened;
        EXPECT_TRUE(file->ReadError().startsWith(QLatin1String(row.reason))) << file->ReadError().toStdString();
        EXPECT_FALSE(file->Settings().value("Recent File List/File1").isValid());
        file->Settings().setValue("Recent File List/File1", "/jobs/a.twd");
        EXPECT_FALSE(file->Save());
        EXPECT_EQ(file->ErrorString(), file->ReadError());
        EXPECT_EQ(tw::test::StampOf(path), before) << "it was replaced";
    }
}

namespace {

// Values of every kind of text the toolkit escapes, quotes or encodes.
const QString kTexts[] = {
    "plain",
    "/jobs/a, b.twd",
    "  blanks at both ends  ",
    "a = b; c",
    "quote \" and backslash \\ ",
    "@at the start",
    "line\nbreak\ttab\r",
    "K\u00fcnstst\u00f6ff \u20ac \U0001F600",
    "\x01\x1f control",
    "",
};

}

// What the toolkit writes, the store reads; what the store writes, the
// toolkit reads; and a change saved through either gives the same text.
TEST(SettingsFile, ReadsAndWritesEveryTextAsTheToolkitDoes)
{
    tw::test::TempFolder folder;
    // The toolkit keeps a file it wrote in memory: the change goes through
    // another name, which it reads afresh.
    const QString first = folder.filePath("first.ini");
    const QString byToolkit = folder.filePath("toolkit.ini");
    const QString byStore = folder.filePath("store.ini");
    {
        QSettings toolkit(first, QSettings::IniFormat);
        for (int i = 0; i < int(std::size(kTexts)); ++i)
            toolkit.setValue(QStringLiteral("Section %1/Name %1").arg(i), kTexts[i]);
        toolkit.setValue("Top Level", "value");
        toolkit.setValue("Group/Sub/Deep", "value");
    }
    ASSERT_TRUE(QFile::copy(first, byToolkit));
    ASSERT_TRUE(QFile::copy(first, byStore));
    SettingsFile store(byStore);
    for (int i = 0; i < int(std::size(kTexts)); ++i)
        EXPECT_EQ(store.Settings().value(QStringLiteral("Section %1/Name %1").arg(i)).toString(), kTexts[i]) << i;
    {
        QSettings toolkit(byToolkit, QSettings::IniFormat);
        toolkit.setValue("Comms Port Map/COM1", "/dev/pts/7");
        toolkit.setValue("Section 3/Added", "a, b");
    }
    store.Settings().setValue("Comms Port Map/COM1", "/dev/pts/7");
    store.Settings().setValue("Section 3/Added", "a, b");
    ASSERT_TRUE(store.Save()) << store.ErrorString().toStdString();
    EXPECT_EQ(folder.read("store.ini"), folder.read("toolkit.ini"));
    for (int i = 0; i < int(std::size(kTexts)); ++i) {
        const QString key = QStringLiteral("Section %1/Name %1").arg(i);
        store.Settings().setValue(key, kTexts[(i + 1) % std::size(kTexts)]);
    }
    ASSERT_TRUE(store.Save());
    QSettings reader(byStore, QSettings::IniFormat);
    for (int i = 0; i < int(std::size(kTexts)); ++i)
        EXPECT_EQ(reader.value(QStringLiteral("Section %1/Name %1").arg(i)).toString(), kTexts[(i + 1) % std::size(kTexts)])
            << i;
    EXPECT_EQ(reader.value("Group/Sub/Deep").toString(), "value");
}

// Nothing of the store goes through the temporary folder: with none to be
// had, the file is read and written all the same.
TEST(SettingsFile, NeedsNoTemporaryFolder)
{
    tw::test::TempFolder folder;
    folder.write("Tidewhirl.ini", "[Graph]\nPeak%20Detection%20Number%20of%20Peaks=dword:00000003\n");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/proc");
    SettingsFile file(folder.filePath("Tidewhirl.ini"));
    EXPECT_EQ(file.Settings().value("Graph/Peak Detection Number of Peaks").toString(), "dword:00000003");
    file.Settings().setValue("Graph/Peak Detection Method", "dword:00000001");
    EXPECT_TRUE(file.Save()) << file.ErrorString().toStdString();
    qputenv("TMPDIR", previous);
    EXPECT_EQ(folder.read("Tidewhirl.ini"), "[Graph]\nPeak%20Detection%20Method=dword:00000001\n"
                                            "Peak%20Detection%20Number%20of%20Peaks=dword:00000003\n");
}

// A damaged file gives what it holds besides the damage, is never written
// over, and its reason names the line.
TEST(SettingsFile, ADamagedFileIsNeverWrittenOverAndSaysWhere)
{
    const struct
    {
        const char* what;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"a line without =", "[Comms]\nPort%20Number=dword:00000002\nBaud Rate 9600\n",
         "it is damaged at line 3: a line without \"=\""},
        {"a section without ]", "[Comms]\nPort%20Number=dword:00000002\n\n[Graph\nx=1\n",
         "it is damaged at line 4: a section without \"]\""},
        {"binary data", QByteArray("[Comms]\nPort%20Number=dword:00000002\nx=\x01\x02\0\x7f\n", 44),
         "it is damaged at line 3: binary data"},
        {"a quote left open", "[Comms]\nPort%20Number=dword:00000002\nq=\"open\n\n[Recent%20File%20List]\nFile1=/a.twd\n",
         "it is damaged at line 3: a quote left open"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        folder.write("Tidewhirl.ini", row.text);
        SettingsFile file(folder.filePath("Tidewhirl.ini"));
        EXPECT_EQ(file.ReadError(), row.reason);
        EXPECT_EQ(file.Settings().value("Comms/Port Number").toString(), "dword:00000002");
        EXPECT_TRUE(file.Save()) << "nothing had changed";
        file.Settings().setValue("Comms/Baud Rate", "dword:0001c200");
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(file.ErrorString(), row.reason);
        EXPECT_EQ(folder.read("Tidewhirl.ini"), row.text);
    }
}

// Two programs saving one file over and over at the same time: each keeps
// every value of the other.
TEST(SettingsFile, TwoProgramsSavingAtOnceKeepEachOthersValues)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.ini");
    constexpr int kSaves = 150;
    const auto saveMany = [&path](const QString& program) {
        SettingsFile file(path);
        for (int i = 0; i < kSaves; ++i) {
            file.Settings().setValue(QStringLiteral("%1/Value %2").arg(program).arg(i), QString::number(i));
            if (!file.Save())
                return false;
        }
        return true;
    };
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0)
        ::_exit(saveMany(QStringLiteral("Other")) ? 0 : 1);
    EXPECT_TRUE(saveMany(QStringLiteral("This")));
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SettingsFile reread(path);
    for (const QString& program : {QStringLiteral("This"), QStringLiteral("Other")}) {
        reread.Settings().beginGroup(program);
        EXPECT_EQ(reread.Settings().childKeys().size(), kSaves) << program.toStdString();
        reread.Settings().endGroup();
    }
}

// The lines after a quote left open are read as lines of their own, not as
// part of its value.
TEST(SettingsFile, AQuoteLeftOpenEndsWithItsLine)
{
    tw::test::TempFolder folder;
    folder.write("Tidewhirl.conf", "[General]\nq=\"open\n[Recent%20File%20List]\nFile1=/a.twd\n");
    SettingsFile file(folder.filePath("Tidewhirl.conf"));
    EXPECT_EQ(file.ReadError(), "it is damaged at line 2: a quote left open");
    EXPECT_EQ(file.Settings().value("Recent File List/File1").toString(), "/a.twd");
    EXPECT_EQ(file.Settings().value("q").toString(), "open");
}

// A save that would make the file larger than its reader takes leaves the
// file as it is and says why.
TEST(SettingsFile, ASaveThatWouldPassTheSizeLimitKeepsTheFile)
{
    tw::test::TempFolder folder;
    const QByteArray head = "[General]\nfiller=";
    const QByteArray text = head + QByteArray(SettingsFile::kMaxSize - head.size() - 10, 'x') + "\nsmall=1\n";
    ASSERT_EQ(text.size(), SettingsFile::kMaxSize - 1);
    folder.write("Tidewhirl.conf", text);
    SettingsFile file(folder.filePath("Tidewhirl.conf"));
    ASSERT_TRUE(file.ReadError().isEmpty()) << file.ReadError().toStdString();
    file.Settings().setValue("Recent File List/File1", "/jobs/a.twd");
    EXPECT_FALSE(file.Save());
    EXPECT_TRUE(file.ErrorString().startsWith("it would grow to")) << file.ErrorString().toStdString();
    EXPECT_EQ(folder.read("Tidewhirl.conf"), text);
    file.Settings().remove("Recent File List");
    file.Settings().setValue("small", "2");
    EXPECT_TRUE(file.Save()) << "a save within the limit is made";
}

namespace {

// Holds the suite's lock on `path` from this process, as another program
// would, while it lives.
class HeldLock
{
public:
    explicit HeldLock(const QString& path)
        : m_descriptor(::open(QFile::encodeName(path + ".lck").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_GE(m_descriptor, 0);
        EXPECT_EQ(::flock(m_descriptor, LOCK_EX), 0);
    }
    ~HeldLock() { ::close(m_descriptor); }

    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_descriptor;
};

}

// A lock another program keeps is waited for a few seconds, not for as long
// as it is held, and the program pays for it once: a save after that waits
// a moment only. The file is left as it was, with the reason, and the next
// save once the lock is free writes it. The wait cuts short no call of
// another thread.
TEST(SettingsFile, ALockHeldByAnotherProgramEndsTheWaitWithItsReason)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.conf");
    folder.write("Tidewhirl.conf", "[Other]\nkept=1\n");
    SettingsFile file(path);
    file.Settings().setValue("Recent File List/File1", "/jobs/a.twd");
    {
        const HeldLock held(path);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ssize_t read = 0;
        std::thread reader([&read, &ends] {
            char byte = 0;
            read = ::read(ends[0], &byte, 1);
        });
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(file.ErrorString(), "another program has held its lock (Tidewhirl.conf.lck) for more than 5 seconds");
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(file.ErrorString(), "another program holds its lock (Tidewhirl.conf.lck), and this run has waited "
                                      "5 seconds for locks already");
        EXPECT_EQ(folder.read("Tidewhirl.conf"), "[Other]\nkept=1\n");
        EXPECT_EQ(::write(ends[1], "x", 1), 1);
        reader.join();
        EXPECT_EQ(read, 1) << "the other thread's read was cut short";
        ::close(ends[0]);
        ::close(ends[1]);
    }
    EXPECT_TRUE(file.Save()) << file.ErrorString().toStdString();
    EXPECT_EQ(folder.read("Tidewhirl.conf"), "[Other]\nkept=1\n\n[Recent%20File%20List]\nFile1=/jobs/a.twd\n");
}

// A wait for a lock another program holds is bounded by a timer; when the
// system cannot make one (no signal may be queued for this user: EAGAIN,
// which reads as the lock's own refusal), the save fails with that reason,
// at once, not as a lock held too long.
TEST(SettingsFile, ALockWaitWithoutATimerEndsWithTheSystemsReason)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.conf");
    folder.write("Tidewhirl.conf", "[Other]\nkept=1\n");
    SettingsFile file(path);
    file.Settings().setValue("Recent File List/File1", "/jobs/a.twd");
    const HeldLock held(path);
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_SIGPENDING, &previous), 0);
    rlimit none = previous;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_SIGPENDING, &none), 0);
    const bool saved = file.Save();
    ::setrlimit(RLIMIT_SIGPENDING, &previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(file.ErrorString().toStdString(),
              "no timer to end the wait for its lock (Tidewhirl.conf.lck) could be made: " + qt_error_string(EAGAIN).toStdString());
    EXPECT_EQ(folder.read("Tidewhirl.conf"), "[Other]\nkept=1\n");
}

// A save killed at the moment it would put its file in place leaves its
// temporary beside the file; the next save of that file removes it, and
// nothing else: no file of another name, of another user, or that is no
// regular file.
TEST(SettingsFile, TheNextSaveRemovesTheTemporaryOfAKilledSave)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.ini");
    folder.write("Tidewhirl.ini", "[Comms]\nPort%20Number=dword:00000001\n");
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        // Killed by the system at its first rename, once the new file is whole.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 1, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(2);
        SettingsFile file(path);
        file.Settings().setValue("Database/Password", "kept-out-of-sight");
        file.Save();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status;
    const QStringList left = QDir(folder.path()).entryList({".Tidewhirl.ini.*.tmp"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << "the killed save left its temporary";
    ASSERT_EQ(left.first().size(), QStringLiteral(".Tidewhirl.ini.12345678.tmp").size());

    const QStringList others = {".Tidewhirl.ini.0123ABCD.tmp", ".Tidewhirl.ini.0123abc.tmp", ".Other.ini.0123abcd.tmp",
                                "Tidewhirl.ini.0123abcd.tmp", ".Tidewhirl.ini.0123abcd.tmp.kept"};
    for (const QString& name : others)
        folder.write(name, "not ours to remove");
    QStringList kept = others + QStringList {".Tidewhirl.ini.22222222.tmp"};
    // Only the superuser can make a file another user's.
    if (::geteuid() == 0) {
        folder.write(".Tidewhirl.ini.11111111.tmp", "another user's");
        ASSERT_TRUE(tw::test::GiveToUserWithoutRights(folder.filePath(".Tidewhirl.ini.11111111.tmp")));
        kept << QStringLiteral(".Tidewhirl.ini.11111111.tmp");
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(".Tidewhirl.ini.22222222.tmp"));
    ASSERT_TRUE(QFile::link("Tidewhirl.ini", folder.filePath(".Tidewhirl.ini.33333333.tmp")));

    SettingsFile file(path);
    file.Settings().setValue("Comms/Baud Rate", "dword:0001c200");
    ASSERT_TRUE(file.Save()) << file.ErrorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(left.first())));
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(".Tidewhirl.ini.33333333.tmp")).isSymLink());
}

// Another program rewrites the file in place, as many do: it reads it,
// truncates it, waits and writes it back. Saves made meanwhile never take
// the file empty or cut short: the other program's section is there at the
// end, whole.
TEST(SettingsFile, AProgramRewritingTheFileInPlaceLosesNothingOfIt)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.conf");
    const QByteArray others = "[Other%20Program]\nfirst=1\nsecond=2\n";
    folder.write("Tidewhirl.conf", others);
    tw::test::InPlaceWriter writer({{path, {}}});
    // Saves go on over many rounds of the writer, so that many meet the
    // file truncated. A save may find the file rewritten every time it
    // looks, and keep it as it is: they go on until a few were made.
    SettingsFile file(path);
    int saved = 0;
    const QDeadlineTimer limit(60000);
    for (int i = 0; (saved < 5 || writer.Rounds() < 10) && !limit.hasExpired(); ++i) {
        file.Settings().setValue(QStringLiteral("Recent File List/File%1").arg(i), QStringLiteral("/jobs/%1.twd").arg(i));
        if (file.Save())
            ++saved;
        else
            EXPECT_EQ(file.ErrorString(), "it kept changing while it was read");
    }
    EXPECT_GE(saved, 5);
    EXPECT_GE(writer.Rounds(), 10);
    EXPECT_TRUE(writer.Stop());
    const QByteArray text = folder.read("Tidewhirl.conf");
    EXPECT_TRUE(text.startsWith(others)) << text.toStdString();
    SettingsFile reread(path);
    EXPECT_TRUE(reread.ReadError().isEmpty()) << reread.ReadError().toStdString();
}

namespace {

// The opens of one file, counted from the moment this is made. Closes are
// watched too: the kernel folds an event into the one before it when they
// are alike and that one is still unread.
class FileOpens
{
public:
    explicit FileOpens(const QString& path) : m_watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        EXPECT_GE(::inotify_add_watch(m_watch, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE), 0);
    }
    ~FileOpens() { ::close(m_watch); }

    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    int Count() const
    {
        int count = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t length; (length = ::read(m_watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < length; at += ssize_t(sizeof(inotify_event))) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
            }
        }
        return count;
    }

private:
    int m_watch;
};

}

// A text that a rewrite under way could leave (no last line end, empty, a
// quote left open) in a file that has held still for longer than such a
// rewrite takes is no rewrite under way: it is read once and taken, with
// its line when it is damaged.
TEST(SettingsFile, ASettledFileInDoubtIsReadOnce)
{
    const struct
    {
        const char* name;
        QByteArray text;
        const char* readError;
    } cases[] = {
        {"without-last-line-end.ini", "[Comms]\nPort%20Number=dword:00000002", ""},
        {"empty.ini", "", ""},
        {"quote-left-open.ini", "[Comms]\nPort%20Number=dword:00000002\nq=\"open\n", "it is damaged at line 3: a quote left open"},
    };
    tw::test::TempFolder folder;
    for (const auto& row : cases)
        folder.write(QLatin1String(row.name), row.text);
    const timespec rest {0, 400 * 1000 * 1000};
    ::nanosleep(&rest, nullptr);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(QLatin1String(row.name));
        const FileOpens opens(path);
        SettingsFile file(path);
        EXPECT_EQ(file.ReadError(), row.readError);
        EXPECT_EQ(opens.Count(), 1);
        const QString port = row.text.isEmpty() ? QString() : QStringLiteral("dword:00000002");
        EXPECT_EQ(file.Settings().value("Comms/Port Number").toString(), port);
    }
}

// A file its user may not write is kept as they have it: the save says
// why, and it counts as no write the run refused (those that would take the
// job's place are).
TEST(SettingsFile, AFileItsUserMayNotWriteIsKeptAndNoRefusedWrite)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::MakeFolderOfUserWithoutRights(folder.path(), "config"));
    const QString path = folder.filePath("config/Tidewhirl.conf");
    folder.write("config/Tidewhirl.conf", "[Other]\nkept=1\n");
    const std::optional<QByteArray> outcome = tw::test::RunAsUserWithoutRights([&path] {
        const int refusedBefore = tw::text::GuardedFile::RefusedWrites();
        SettingsFile file(path);
        file.Settings().setValue("Recent File List/File1", "/jobs/a.twd");
        const bool saved = file.Save();
        return QByteArray(saved ? "saved" : "kept") + ' ' + file.ErrorString().toUtf8() + ' '
             + QByteArray::number(tw::text::GuardedFile::RefusedWrites() - refusedBefore);
    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, "kept " + qt_error_string(EACCES).toUtf8() + " 0");
    EXPECT_EQ(folder.read("config/Tidewhirl.conf"), "[Other]\nkept=1\n");
}

// In a folder that lets no name go, every file a save made would stay
// there for good: the save is refused with the system's reason before the
// lock file or a temporary one is made, for a file that is there and for
// one still to be made, and the old file keeps its text.
TEST(SettingsFile, InAnAppendOnlyFolderASaveMakesNothing)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("config"));
    folder.write("config/Tidewhirl.conf", "[Other]\nkept=1\n");
    const tw::test::AppendOnlyFolder appendOnly(folder.filePath("config"));
    if (!appendOnly.IsSet())
        GTEST_SKIP() << "the append-only attribute cannot be set here: " << appendOnly.Reason().toStdString();
    for (const char* name : {"Tidewhirl.conf", "new.conf"}) {
        SCOPED_TRACE(name);
        SettingsFile file(folder.filePath(QStringLiteral("config/") + QLatin1String(name)));
        file.Settings().setValue("Recent File List/File1", "/jobs/a.twd");
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(file.ErrorString().toStdString(), qt_error_string(EPERM).toStdString());
    }
    EXPECT_EQ(folder.read("config/Tidewhirl.conf"), "[Other]\nkept=1\n");
    EXPECT_EQ(QDir(folder.filePath("config")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"Tidewhirl.conf"});
}

// An editor saves the file in place over and over, one key more each time
// (it reads the file, truncates it, waits and writes it back), while
// programs of the suite save it beside it: none of the editor's keys is
// lost. (What such an editor read just before a save took the name, it
// writes back over that save: the savers' values are its to lose.)
TEST(SettingsFile, AnEditorSavingInPlaceBesideSavesLosesNoneOfItsKeys)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("Tidewhirl.ini");
    folder.write("Tidewhirl.ini", "[Editor]\n");
    constexpr int kSavers = 4;
    constexpr int kRounds = 5;
    tw::test::InPlaceWriter writer({{path, {}, "[Editor]"}});
    std::vector<pid_t> savers;
    for (int saver = 0; saver < kSavers; ++saver) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsFile file(path);
            int count = 0;
            for (; writer.Rounds() < kRounds; ++count) {
                file.Settings().setValue(QStringLiteral("Saver %1/Value %2").arg(saver).arg(count), "1");
                file.Save();
            }
            // The last save takes what a save before could not.
            ::_exit(count > 0 && file.Save() ? 0 : 1);
        }
        savers.push_back(child);
    }
    for (const pid_t child : savers) {
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a saver saved";
    }
    EXPECT_TRUE(writer.Stop());
    const QByteArray text = folder.read("Tidewhirl.ini");
    EXPECT_TRUE(tw::test::InPlaceWriter::HoldsEveryKey(text, "[Editor]", writer.Rounds())) << text.toStdString();
}
