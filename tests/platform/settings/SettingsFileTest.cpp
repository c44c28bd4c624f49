#include "platform/settings/SettingsFile.h"

#include "platform/text/GuardedFile.h"

#include "fixtures/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using tw::settings::SettingsFile;

namespace {

QByteArray nameOf(const tw::test::TempFolder& folder, const char* name)
{
    return QFile::encodeName(folder.filePath(QLatin1String(name)));
}

// The store made on a thread of its own, so that one that waits fails the
// test rather than holding it; null when it waited.
std::unique_ptr<SettingsFile> openAside(const QString& path)
{
    auto opening = std::async(std::launch::async, [path] { return std::make_unique<SettingsFile>(path); });
    if (opening.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return opening.get();
    // Lets a store that waits on a FIFO go on, so the test ends.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    opening.get();
    return nullptr;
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

// A FIFO, a device or a file far too large for settings under the file's
// name: the store begins empty at once, says why, and never writes there.
TEST(SettingsFile, OneThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const struct
    {
        const char* what;
        std::function<bool(const QByteArray& settings)> make;
        const char* reason;
    } cases[] = {
        {"a FIFO without a writer", [](const QByteArray& s) { return ::mkfifo(s.constData(), 0600) == 0; },
         "not a regular file"},
        {"a link to /dev/zero", [](const QByteArray& s) { return ::symlink("/dev/zero", s.constData()) == 0; },
         "not a regular file"},
        {"a file far too large",
         [](const QByteArray& s) {
             // Sparse: it takes no room on the disk.
             QFile large(QFile::decodeName(s));
             return large.open(QIODevice::WriteOnly) && large.resize(SettingsFile::kMaxSize + 1);
         },
         "too large"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const QString path = folder.filePath("Tidewhirl.conf");
        ASSERT_TRUE(row.make(QFile::encodeName(path)));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        const std::unique_ptr<SettingsFile> file = openAside(path);
        ASSERT_TRUE(file) << "the store waited";
        EXPECT_TRUE(file->ReadError().startsWith(QLatin1String(row.reason))) << file->ReadError().toStdString();
        EXPECT_FALSE(file->Settings().value("Recent File List/File1").isValid());
        file->Settings().setValue("Recent File List/File1", "/jobs/a.twd");
        EXPECT_FALSE(file->Save());
        EXPECT_EQ(file->ErrorString(), file->ReadError());
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "it was replaced";
        EXPECT_EQ(after.st_size, before.st_size);
    }
}
