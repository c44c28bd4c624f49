#include "platform/settings/SettingsFile.h"

#include "platform/text/GuardedFile.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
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
