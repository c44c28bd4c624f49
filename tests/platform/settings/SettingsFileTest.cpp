#include "platform/settings/SettingsFile.h"

#include "platform/text/GuardedFile.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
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
