// The real program's unattended runs on databases and settings folders
// named by bytes that are no UTF-8 text, and on databases that something
// which is no file takes the place of, or lies beside.

#include "app/ExitCode.h"
#include "common/AppSettings.h"
#include "endtoend/ProgramFolder.h"
#include "fixtures/TempFolder.h"
#include "platform/settings/MemoryRegistry.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tw::test::ProgramFolder;

// The name a folder named `bytes` reads as in a text: each byte that is no
// UTF-8 becomes U+FFFD.
QByteArray ReadAs(const QByteArray& bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes));
}

class DatabasePaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        QString error;
        ASSERT_TRUE(CDemoJobMaker(options).Write(Job(), &error)) << error.toStdString();
        ASSERT_TRUE(QDir().mkdir(m_program.filePath(QStringLiteral("runtime"))));
        ASSERT_TRUE(QFile::setPermissions(m_program.filePath(QStringLiteral("runtime")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The options of a run, with the toolkit's runtime folder the user's
    // own, as a session gives it.
    ProgramFolder::Options InSession(ProgramFolder::Options options = {}) const
    {
        options.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_program.filePath(QStringLiteral("runtime")));
        return options;
    }

    ProgramFolder::Run CorrelateExportClose() const
    {
        return m_program.CorrelateExportClose(Job(), InSession());
    }

    QString Job() const { return m_program.filePath(QStringLiteral("job.twd")); }
    QString Topography() const { return m_program.filePath(QStringLiteral("job.twt")); }
    QByteArray Root() const { return QFile::encodeName(m_program.path()); }

    // A folder named by these bytes in the program's folder, holding a
    // link to each of the program's files named.
    QByteArray FolderWith(const QByteArray& name, const QStringList& files) const
    {
        const QByteArray folder = Root() + '/' + name;
        EXPECT_EQ(::mkdir(folder.constData(), 0700), 0) << folder.constData();
        for (const QString& file : files)
            EXPECT_EQ(::link(QFile::encodeName(m_program.filePath(file)).constData(),
                             (folder + '/' + QFile::encodeName(file)).constData()),
                      0);
        return folder;
    }

    void WriteSettings(const QByteArray& database) const
    {
        m_program.WithSettings([&database](CAppSettings& settings) {
            settings.pipeMaterialsDatabaseFilename = database;
            settings.exhaustiveCorrelationTotalCover = 1;
            settings.SaveConfig();
        });
    }

    QByteArray DatabaseSetting() const
    {
        QByteArray database;
        m_program.WithSettings([&database](CAppSettings& settings) { database = settings.pipeMaterialsDatabaseFilename; });
        return database;
    }

    // The run could not read the database and said why, naming it as
    // `shown`, once at start-up and in the line of each pair it could not
    // correlate: no results, from whatever other file.
    void ExpectRefusedWithItsLine(const ProgramFolder::Run& run, const QByteArray& shown) const
    {
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Topography()));
        const QByteArray reason = "\"" + shown + "\" (the pipe-materials database: its name is not UTF-8 text";
        const QList<QByteArray> lines = run.errors.split('\n');
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const QByteArray& line) {
                                    return line.contains(reason) && !line.contains(" failed: ");
                                }),
                  1)
            << run.errors.toStdString();
        for (const QByteArray& line : lines)
            if (line.contains(" failed: "))
                EXPECT_TRUE(line.contains(reason)) << line.toStdString();
    }

    // The run refused the file `named` as no regular file, in one line
    // before the pairs' own, without waiting on it, and exported nothing.
    void ExpectRefusedAsNoRegularFile(const ProgramFolder::Run& run, const QByteArray& named) const
    {
        ASSERT_TRUE(run.finished) << "a run waited";
        EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Topography()));
        const QByteArray reason = named + ": not a regular file";
        const QList<QByteArray> lines = run.errors.split('\n');
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const QByteArray& line) {
                                    return line.contains(reason) && !line.contains(" failed: ");
                                }),
                  1)
            << run.errors.toStdString();
    }

    ProgramFolder m_program;
};

// The setting names a database in a folder whose name is not UTF-8. A
// database lies at the name that folder reads as, and beside the program in
// the working folder: neither is read. The run says in one line which file
// it cannot read, as its bytes show it, and fails as a run without its
// database does; the setting keeps the user's bytes.
TEST_F(DatabasePaths, ADatabaseInAFolderNamedByNoTextIsReadByNoOtherName)
{
    const struct
    {
        QByteArray name;
        QByteArray shown;
    } folders[] = {{"a\xff" "b", "a\\xffb"}, {"\xe9t\xe9", "\\xe9t\\xe9"}};
    for (const auto& row : folders) {
        SCOPED_TRACE(row.shown.toStdString());
        const QStringList database = {QStringLiteral("PipeMaterials.db")};
        const QByteArray named = FolderWith(row.name, database) + "/PipeMaterials.db";
        FolderWith(ReadAs(row.name), database);
        WriteSettings(named);
        const ProgramFolder::Run run = CorrelateExportClose();
        ExpectRefusedWithItsLine(run, Root() + '/' + row.shown + "/PipeMaterials.db");
        EXPECT_EQ(DatabaseSetting(), named);
    }
}

// With no configuration file, the settings file of the user's is read, as
// typed in by hand: its line names the database by bytes that are no UTF-8.
// A database lies at the name those bytes decode to: it is not read. The
// run refuses the database in one line that shows its bytes, as it does
// where the program stored them itself, and the configuration file it
// writes keeps them; the line stays as typed.
TEST_F(DatabasePaths, ASettingTypedInByHandWithBytesOfNoTextReadsNoOtherDatabase)
{
    const struct
    {
        QByteArray name;
        QByteArray shown;
    } folders[] = {{"a\xff" "b", "a\\xffb"}, {"\xe9t\xe9", "\\xe9t\\xe9"}, {"\xc3\xa9\xd0", "\xc3\xa9\\xd0"}};
    const QString settingsFile = m_program.filePath(QStringLiteral("config/Tarvek Technologies/Tidewhirl.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).path()));
    for (const auto& row : folders) {
        SCOPED_TRACE(row.shown.toStdString());
        const QStringList database = {QStringLiteral("PipeMaterials.db")};
        const QByteArray named = FolderWith(row.name, database) + "/PipeMaterials.db";
        FolderWith(ReadAs(row.name), database);
        QFile::remove(m_program.filePath(QLatin1String(CAppSettings::kConfigFileName)));
        const QByteArray line = "Pipe%20Materials%20Database%20Filename=" + named + '\n';
        QFile typed(settingsFile);
        ASSERT_TRUE(typed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(typed.write("[General]\n" + line), 10 + line.size());
        typed.close();

        const ProgramFolder::Run run = CorrelateExportClose();
        ExpectRefusedWithItsLine(run, Root() + '/' + row.shown + "/PipeMaterials.db");
        EXPECT_EQ(DatabaseSetting(), named);
        EXPECT_TRUE(tw::test::ReadWholeFile(settingsFile).contains('\n' + line));
    }
}

// The programs in a folder whose name is not UTF-8: the default database
// beside them is named by the folder's own bytes in the settings, never
// "./PipeMaterials.db" nor the name the folder reads as, where databases
// lie too; the run that cannot hand that name on says so in one line.
TEST_F(DatabasePaths, ProgramsInAFolderNamedByNoTextReadNoOtherDatabase)
{
    const QByteArray name = "p\xff" "q";
    const QStringList programFiles = {QStringLiteral("Tidewhirl"), QStringLiteral("twhlword.eng"),
                                      QStringLiteral("PipeMaterials.db")};
    const QByteArray folder = FolderWith(name, programFiles);
    FolderWith(ReadAs(name), programFiles);
    const ProgramFolder::Run run =
        m_program.Start({QByteArrayLiteral("CorrelateExportClose"), QFile::encodeName(Job())},
                        InSession({.program = folder + "/Tidewhirl"}));
    ExpectRefusedWithItsLine(run, Root() + "/p\\xffq/PipeMaterials.db");
    EXPECT_EQ(DatabaseSetting(), folder + "/PipeMaterials.db");
}

// What SQLite would open beside the database (its journal, write-ahead log
// and log index) standing there as a FIFO, a folder or a device holds no
// run: the run says so in one line naming it before anything waits, and
// fails without an export. So does a FIFO in the database's own place, or
// where a link in that place leads.
TEST_F(DatabasePaths, NoFileBesideTheDatabaseOrInItsPlaceHoldsARun)
{
    const QString database = m_program.filePath(QStringLiteral("PipeMaterials.db"));
    const QString linked = m_program.filePath(QStringLiteral("linked.db"));
    ASSERT_EQ(::symlink("fifo", QFile::encodeName(linked).constData()), 0);
    const QByteArray fifo = QFile::encodeName(m_program.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const auto asFifo = [](const QByteArray& name) { return ::mkfifo(name.constData(), 0600); };
    const auto asFolder = [](const QByteArray& name) { return ::mkdir(name.constData(), 0700); };
    const auto asDevice = [](const QByteArray& name) { return ::symlink("/dev/null", name.constData()); };
    const struct
    {
        const char* beside;
        std::function<int(const QByteArray&)> make;
    } cases[] = {{"-journal", asFifo}, {"-wal", asFifo}, {"-shm", asFifo}, {"-journal", asFolder},
                 {"-wal", asDevice}};
    WriteSettings(QFile::encodeName(database));
    for (const auto& row : cases) {
        const QByteArray name = QFile::encodeName(database) + row.beside;
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(row.make(name), 0);
        ExpectRefusedAsNoRegularFile(CorrelateExportClose(), name);
        ASSERT_EQ(::remove(name.constData()), 0);
    }
    for (const QString& named : {m_program.filePath(QStringLiteral("fifo")), linked}) {
        SCOPED_TRACE(named.toStdString());
        WriteSettings(QFile::encodeName(named));
        ExpectRefusedAsNoRegularFile(CorrelateExportClose(), QFile::encodeName(named));
    }
}

// The user's entry names a home folder whose name is not UTF-8, HOME a good
// one; or the configuration folder is named so. Nothing is made under the
// name either reads as (where such a folder lies), nor in it: the user
// data-source file, or the settings, are refused in one line naming the
// folder, and the run reads its database and exports.
TEST_F(DatabasePaths, FoldersOfTheUserNamedByNoTextHoldNothingOfTheRun)
{
    WriteSettings(QFile::encodeName(m_program.filePath(QStringLiteral("PipeMaterials.db"))));
    const QByteArray badHome = FolderWith("home\xff", {});
    const QByteArray readAsHome = FolderWith(ReadAs("home\xff"), {});
    const QByteArray badConfig = FolderWith("config\xff", {});
    const QByteArray readAsConfig = FolderWith(ReadAs("config\xff"), {});
    const tw::test::TempFolder accounts;
    accounts.write(QStringLiteral("passwd"), "tester:x:" + QByteArray::number(::getuid()) + ':'
                                                 + QByteArray::number(::getgid()) + "::" + badHome + ":/bin/sh\n");
    accounts.write(QStringLiteral("group"), "testers:x:" + QByteArray::number(::getgid()) + ":\n");
    const QMap<QString, QString> entry = {
        {QStringLiteral("ODBCINI"), QString()},
        {QStringLiteral("LD_PRELOAD"), QStringLiteral("libnss_wrapper.so")},
        {QStringLiteral("NSS_WRAPPER_PASSWD"), accounts.filePath(QStringLiteral("passwd"))},
        {QStringLiteral("NSS_WRAPPER_GROUP"), accounts.filePath(QStringLiteral("group"))}};
    const QByteArray program = QFile::encodeName(m_program.filePath(QStringLiteral("Tidewhirl")));
    const QByteArray job = QFile::encodeName(Job());
    const struct
    {
        const char* what;
        QList<QByteArray> arguments;
        ProgramFolder::Options options;
        QByteArray line;
    } cases[] = {
        {"the entry's home folder",
         {"CorrelateExportClose", job},
         {.environment = entry},
         "Tidewhirl: Unable to setup ODBC Data Source ( \"" + Root() + "/home\\xff/.odbc.ini\" (the user data-source "
             "file: its name is not UTF-8 text, in which the program names its files) )\n"},
        {"the configuration folder",
         {"XDG_CONFIG_HOME=" + badConfig, program, "CorrelateExportClose", job},
         {.program = "/usr/bin/env"},
         "Tidewhirl: The settings could not be saved in \"" + Root() + "/config\\xff\" (the configuration folder "
             "XDG_CONFIG_HOME names: its name is not UTF-8 text, in which the program names its files). The program "
             "goes on with them as they are; changes made now are lost when it ends.\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const ProgramFolder::Run run = m_program.Start(row.arguments, InSession(row.options));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_TRUE(tw::test::ReadWholeFile(Topography()).contains("[Leaks]"));
        EXPECT_EQ(run.errors.toStdString(), row.line.toStdString());
        for (const QByteArray& folder : {badHome, readAsHome, badConfig, readAsConfig})
            EXPECT_EQ(tw::test::EntryNames(folder), (QList<QByteArray> {".", ".."})) << folder.constData();
        QFile::remove(Topography());
    }
}

}
