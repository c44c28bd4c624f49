// The real program's unattended runs on one user's files: many at once, with
// no usable temporary folder, ended from outside, with data-source files
// that are no files, and with a damaged settings file.

#include "app/ExitCode.h"
#include "common/AppSettings.h"
#include "document/PipeDatabase.h"
#include "endtoend/FolderEvents.h"
#include "endtoend/ProgramFolder.h"
#include "fixtures/InPlaceWriter.h"
#include "fixtures/LongPath.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"
#include "platform/settings/IniRegistry.h"
#include "platform/settings/SettingsFile.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tw::test::FolderEvents;
using tw::test::ProgramFolder;

const QString kCompany = QStringLiteral("Tarvek Technologies");
const QString kProduct = QStringLiteral("Tidewhirl");

QString TopographyOf(const QString& job)
{
    return job.left(job.size() - 4) + QStringLiteral(".twt");
}

// A file system of its own mounted over `folder` while the object lives,
// full to the last byte and the last file, as a temporary folder on a full
// disk is. Only root may mount one.
class FullFileSystem
{
public:
    explicit FullFileSystem(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = QDir().mkpath(folder)
                    && ::mount("tidewhirl-full", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                               "size=64k,nr_inodes=2,mode=1777") == 0;
        if (m_mounted)
            fill();
    }
    ~FullFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }

    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool IsFull() const { return m_mounted && !QFile(QFile::decodeName(m_folder) + "/more").open(QIODevice::WriteOnly); }

private:
    void fill() const
    {
        QFile filler(QFile::decodeName(m_folder) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) > 0) {
        }
    }

    QByteArray m_folder;
    bool m_mounted = false;
};

// One user's home (with its configuration folder and data-source file) and
// temporary folder, and one installation of the program, whose folder holds
// the configuration record: every run of a test shares them.
class UserFiles
{
public:
    UserFiles()
    {
        for (const char* folder : {"home/.config", "tmp", "runtime"})
            EXPECT_TRUE(QDir(m_folder.path()).mkpath(QLatin1String(folder)));
        // The toolkit's runtime folder is the user's own, not in the temporary folder.
        EXPECT_TRUE(QFile::setPermissions(Path(QStringLiteral("runtime")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }
    QString ConfigFolder() const { return Path(QStringLiteral("home/.config")); }
    QString RegistryFile() const { return tw::settings::IniRegistry(ConfigFolder()).fileName(kCompany, kProduct); }
    QString ProfileFile() const
    {
        return ConfigFolder() + QStringLiteral("/Local AppWizard-Generated Applications/Tidewhirl.conf");
    }
    QString DataSourceFile() const { return Path(QStringLiteral("home/.odbc.ini")); }
    QString ProgramFile(const QString& name) const { return m_program.filePath(name); }

    // The settings of the configuration record, where the program keeps it.
    void WithConfig(const std::function<void(CAppSettings&)>& use) const { m_program.WithSettings(use); }
    // No configuration record: the next run takes the registry's values.
    bool RemoveConfig() const { return QFile::remove(m_program.filePath(QLatin1String(CAppSettings::kConfigFileName))); }

    // The configuration record from the defaults, which name the
    // installation's database.
    void WriteConfig() const
    {
        WithConfig([this](CAppSettings& settings) {
            settings.pipeMaterialsDatabaseFilename = QFile::encodeName(m_program.filePath(QStringLiteral("PipeMaterials.db")));
            settings.SaveConfig();
        });
    }

    void SetRegistryValue(const QString& section, const QString& name, const tw::settings::RegistryValue& value) const
    {
        const auto key = tw::settings::IniRegistry(ConfigFolder()).openKey(kCompany, kProduct, false);
        ASSERT_TRUE(key && key->setValue(section, name, value));
    }

    // A short job, job.twd in a folder of its own.
    QString MakeJob(const QString& folder) const
    {
        EXPECT_TRUE(QDir(m_folder.path()).mkpath(folder));
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        const QString job = Path(folder + QStringLiteral("/job.twd"));
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(job, &error)) << error.toStdString();
        return job;
    }

    // The unattended run on `job`, started; `changes` set (or, when null,
    // remove) variables of the user's environment.
    std::unique_ptr<QProcess> Start(const QString& job, const QMap<QString, QString>& changes = {}) const
    {
        QMap<QString, QString> environment {
            {QStringLiteral("HOME"), Path(QStringLiteral("home"))},
            {QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder()},
            {QStringLiteral("ODBCINI"), DataSourceFile()},
            {QStringLiteral("TMPDIR"), Path(QStringLiteral("tmp"))},
            {QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime"))},
            {QStringLiteral("ODBCSYSINI"), QString()},
        };
        environment.insert(changes);
        auto process = m_program.Launch({QByteArrayLiteral("CorrelateExportClose"), QFile::encodeName(job)},
                                        {.workingFolder = QFileInfo(job).absolutePath(), .environment = environment});
        EXPECT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
        return process;
    }

    ProgramFolder::Run CorrelateExportClose(const QString& job, const QMap<QString, QString>& changes = {}) const
    {
        return ProgramFolder::Finish(*Start(job, changes));
    }

    // The regular files under the user's files and the installation that
    // hold `text`.
    QStringList FilesHolding(const QByteArray& text) const
    {
        QStringList holding;
        for (const QString& folder : {m_folder.path(), m_program.path()}) {
            QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString file = files.next();
                // Settings are small; the program is not searched.
                if (QFileInfo(file).size() <= tw::settings::SettingsFile::kMaxSize && tw::test::ReadWholeFile(file).contains(text))
                    holding.append(file);
            }
        }
        return holding;
    }

private:
    tw::test::TempFolder m_folder;
    ProgramFolder m_program;
};

int RunsAtOnce()
{
    // 32 on a machine of its own: TW_RUNS_AT_ONCE=32.
    const int asked = qEnvironmentVariableIntValue("TW_RUNS_AT_ONCE");
    return asked > 0 ? asked : 8;
}

// The export of a lone run on a job of its own, with the configuration
// record from the defaults; empty, the test failed, when the run did not
// end well.
QByteArray LoneRunsExport(const UserFiles& user)
{
    user.WriteConfig();
    const QString lone = user.MakeJob(QStringLiteral("lone"));
    const ProgramFolder::Run run = user.CorrelateExportClose(lone);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    return run.exitCode == kExitDone ? tw::test::ReadWholeFile(TopographyOf(lone)) : QByteArray();
}

// RunsAtOnce() runs side by side, each on a job of its own folder: each
// ends as a lone run does, with the export `expected`.
void ExpectRunsAtOnceToEndAsALoneRun(const UserFiles& user, const QByteArray& expected)
{
    std::vector<QString> jobs;
    for (int i = 0; i < RunsAtOnce(); ++i)
        jobs.push_back(user.MakeJob(QStringLiteral("job%1").arg(i)));
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& job : jobs)
        runs.push_back(user.Start(job));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(jobs[i].toStdString());
        const ProgramFolder::Run run = ProgramFolder::Finish(*runs[i]);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_EQ(tw::test::ReadWholeFile(TopographyOf(jobs[i])), expected) << run.errors.toStdString();
    }
}

}

// Runs side by side, each on a job of its own folder, all finding the data
// source still to be registered: each ends as a lone run does, with the same
// export.
TEST(UserFiles, RunsAtOnceEachEndAsALoneRun)
{
    UserFiles user;
    const QByteArray expected = LoneRunsExport(user);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_TRUE(QFile::remove(user.DataSourceFile()));
    ExpectRunsAtOnceToEndAsALoneRun(user, expected);
}

// A first run takes the registry's values into the configuration record,
// whatever the temporary folder: with none to be had (none can be made
// there, or its disk is full), the values asked for are kept and correlated
// with, as with one. Each settings file is written a few times, not once
// per value.
TEST(UserFiles, AFirstRunKeepsTheRegistrysValuesWithoutATemporaryFolder)
{
    enum class Temporary { Unusable, Full, Usable };
    const struct
    {
        const char* what;
        Temporary folder;
    } cases[] = {
        {"a folder where nothing can be made", Temporary::Unusable},
        {"a folder on a full disk", Temporary::Full},
        {"a usable folder", Temporary::Usable},
    };
    QByteArray lone;
    // Only the superuser can mount a file system of the test's own.
    const bool fullDiskMade = ::geteuid() == 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        if (row.folder == Temporary::Full && !fullDiskMade)
            continue;
        UserFiles user;
        user.SetRegistryValue(QStringLiteral("Graph"), QStringLiteral("Peak Detection Method"),
                              tw::settings::RegistryValue::dword(1));
        user.SetRegistryValue(QStringLiteral("Graph"), QStringLiteral("Peak Detection Number of Peaks"),
                              tw::settings::RegistryValue::dword(3));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(user.ProfileFile()).path()));
        FolderEvents registryFolder(QFileInfo(user.RegistryFile()).path());
        FolderEvents profileFolder(QFileInfo(user.ProfileFile()).path());
        const QString job = user.MakeJob(QStringLiteral("work"));
        const FullFileSystem full(user.Path(QStringLiteral("full")));
        QMap<QString, QString> changes;
        if (row.folder == Temporary::Unusable)
            changes.insert(QStringLiteral("TMPDIR"), QStringLiteral("/proc"));
        if (row.folder == Temporary::Full) {
            ASSERT_TRUE(full.IsFull()) << "a full file system of the test's own needs root";
            changes.insert(QStringLiteral("TMPDIR"), user.Path(QStringLiteral("full")));
        }
        const ProgramFolder::Run run = user.CorrelateExportClose(job, changes);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains("could not be saved")) << run.errors.toStdString();
        EXPECT_LE(registryFolder.Replacements("Tidewhirl.ini"), 3);
        EXPECT_LE(profileFolder.Replacements("Tidewhirl.conf"), 3);
        user.WithConfig([](CAppSettings& settings) {
            EXPECT_EQ(settings.peakDetectionMethod, 1);
            EXPECT_EQ(settings.peakDetectionNumberOfPeaks, 3);
        });
        const QByteArray exported = tw::test::ReadWholeFile(TopographyOf(job));
        EXPECT_FALSE(exported.isEmpty());
        if (lone.isEmpty())
            lone = exported;
        EXPECT_EQ(exported, lone);
    }
    if (!fullDiskMade)
        GTEST_SKIP() << "a folder on a full disk: only the superuser can mount a full file system of the test's own";
}

// The setting names a database at a long path of Cyrillic or Chinese: a
// first run reads it and exports. Through a link onto a folder so long that
// SQLite could not open it, one line names it with the limit, and the run
// ends as it does without the database.
TEST(UserFiles, ADatabaseOfALongPathIsReadOrOneLine)
{
    const struct
    {
        const char* what;
        QString letters;
        // The database's path, with the link followed.
        qsizetype bytes;
        bool linked;
        bool reads;
    } cases[] = {
        {"Cyrillic, 380 bytes", QStringLiteral("Трубопроводы"), 380, false, true},
        {"Chinese, 390 bytes", QStringLiteral("管道材料数据库"), 390, false, true},
        {"through a link, 505 bytes with it followed", QStringLiteral("Трубопроводы"), 505, true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UserFiles user;
        const QString materials = QStringLiteral("PipeMaterials.db");
        const QString folder = tw::test::FolderOfLength(user.Path(QString()), row.letters, materials, row.bytes);
        ASSERT_TRUE(QDir(user.Path(QString())).mkpath(folder));
        ASSERT_EQ(QFile::encodeName(user.Path(folder + u'/' + materials)).size(), row.bytes);
        // Moved from where the defaults name it, so that no other is read.
        ASSERT_TRUE(QFile::rename(user.ProgramFile(materials), user.Path(folder + u'/' + materials)));
        if (row.linked) {
            ASSERT_TRUE(QFile::link(user.Path(folder), user.Path(QStringLiteral("link"))));
        }
        const QString database = user.Path((row.linked ? QStringLiteral("link") : folder) + u'/' + materials);
        user.SetRegistryValue(QString(), QStringLiteral("Pipe Materials Database Filename"),
                              tw::settings::RegistryValue::string(QFile::encodeName(database)));
        const QString job = user.MakeJob(QStringLiteral("work"));
        const ProgramFolder::Run run = user.CorrelateExportClose(job);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        if (row.reads) {
            EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
            EXPECT_TRUE(QFile::exists(TopographyOf(job)));
        } else {
            EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
            EXPECT_EQ(run.errors.count(QFile::encodeName(database) + ": SQLite opens a path of at most 504 bytes"), 1)
                << run.errors.toStdString();
        }
    }
}

// A run killed or terminated while it works, as it has read its job or the
// pipe-materials database, leaves nothing of the settings anywhere but in
// the settings files, the database's password included, and nothing in the
// temporary folder.
TEST(UserFiles, ARunEndedFromOutsideLeavesNoSettingsBehind)
{
    const struct
    {
        int signal;
        bool atDatabase;
    } ends[] = {{SIGKILL, false}, {SIGTERM, false}, {SIGKILL, true}, {SIGTERM, true}};
    for (const auto& end : ends) {
        SCOPED_TRACE(std::to_string(end.signal) + (end.atDatabase ? " at the database" : " at the job"));
        const int signal = end.signal;
        UserFiles user;
        user.WriteConfig();
        const QByteArray secret = "kept-out-of-sight-7Qx";
        user.SetRegistryValue(QLatin1String(tw::document::kPipeDatabaseLoginSection),
                              QLatin1String(tw::document::kPipeDatabasePasswordValue),
                              tw::settings::RegistryValue::string(secret));
        const QString job = user.MakeJob(QStringLiteral("work"));
        const QString read = end.atDatabase ? user.ProgramFile(QStringLiteral("PipeMaterials.db")) : job;
        FolderEvents folder(QFileInfo(read).path());
        const std::unique_ptr<QProcess> process = user.Start(job);
        ASSERT_TRUE(folder.WaitForRead(QFile::encodeName(QFileInfo(read).fileName()), *process))
            << "the run read " << read.toStdString();
        ::kill(pid_t(process->processId()), signal);
        const ProgramFolder::Run run = ProgramFolder::Finish(*process);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(QDir(user.Path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList());
        EXPECT_EQ(user.FilesHolding(secret), QStringList{user.RegistryFile()});
    }
}

// The files the ODBC library reads, each a FIFO, a device, a folder or far
// too large: the run neither waits nor reads without end, and one line names
// the file. Without the drivers' files the run goes on as without its data
// source; the user's data-source file only keeps other programs from the
// data source, as the run's own connection names its driver and database.
TEST(UserFiles, DataSourceFilesThatAreNoFilesAreOneLineAndTheRunGoesOn)
{
    const struct
    {
        const char* what;
        const char* file;
        bool systemFolder;
        bool driversFile;
    } roles[] = {
        {"the user's data sources", "home/.odbc.ini", false, false},
        {"the user's drivers", "home/.odbcinst.ini", false, true},
        {"the system's drivers", "system/odbcinst.ini", true, true},
    };
    for (const auto& role : roles) {
        for (const tw::test::UnreadableFile& kind : tw::test::kUnreadableFiles) {
            SCOPED_TRACE(std::string(role.what) + " as " + kind.what);
            UserFiles user;
            user.WriteConfig();
            const QString file = user.Path(QLatin1String(role.file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
            ASSERT_TRUE(tw::test::MakeUnreadableFile(kind.kind, file, tw::settings::SettingsFile::kMaxSize + 1));
            QMap<QString, QString> changes;
            if (role.systemFolder)
                changes.insert(QStringLiteral("ODBCSYSINI"), QFileInfo(file).path());
            const ProgramFolder::Run run = user.CorrelateExportClose(user.MakeJob(QStringLiteral("work")), changes);
            ASSERT_TRUE(run.finished) << "the run ends by itself";
            EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
            EXPECT_EQ(run.exitCode, role.driversFile ? kExitRunFailed : kExitDone) << run.errors.toStdString();
            EXPECT_EQ(run.errors.count("Unable to setup ODBC Data Source"), 1) << run.errors.toStdString();
            EXPECT_EQ(run.errors.count("Unable to setup ODBC Data Source ( " + QFile::encodeName(file) + ": "
                                       + kind.reason),
                      1)
                << run.errors.toStdString();
            if (role.driversFile) {
                EXPECT_GE(run.errors.count(" failed: the pipe-materials database"), 2)
                    << run.errors.toStdString();
            } else {
                EXPECT_EQ(run.errors.count("\n"), 1) << run.errors.toStdString();
            }
        }
    }
}

// A damaged settings file is never written over; the one line says that it
// is damaged, and where. The registry file is written when its values are
// imported (no configuration record is there yet), the recent-file list
// when the job joins it.
TEST(UserFiles, ADamagedSettingsFileIsKeptAndItsLineSaysWhere)
{
    const struct
    {
        const char* what;
        bool registry;
        QByteArray text;
        const char* where;
    } cases[] = {
        {"a line without =", true, "[Comms]\nPort%20Number=dword:00000001\nBaud Rate 9600\n",
         "line 3: a line without \"=\""},
        {"a section without ]", true, "[Comms\nPort%20Number=dword:00000001\n", "line 1: a section without \"]\""},
        {"binary data", true, "[Comms]\nPort%20Number=dword:00000001\n\x01\x02\x03\xff\xfe\n", "line 3: binary data"},
        {"a recent-file list", false, "[Recent%20File%20List]\nFile1 /jobs/a.twd\n", "line 2: a line without \"=\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UserFiles user;
        if (!row.registry)
            user.WriteConfig();
        const QString file = row.registry ? user.RegistryFile() : user.ProfileFile();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        ASSERT_EQ(damaged.write(row.text), row.text.size());
        damaged.close();
        const QString job = user.MakeJob(QStringLiteral("work"));
        const ProgramFolder::Run run = user.CorrelateExportClose(job);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_EQ(run.errors.count("could not be saved"), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("could not be saved in " + QFile::encodeName(file) + " (it is damaged at "
                                        + row.where + ")"))
            << run.errors.toStdString();
        EXPECT_EQ(tw::test::ReadWholeFile(file), row.text);
        EXPECT_TRUE(QFile::exists(TopographyOf(job)));
    }
}

namespace {

// The data source's section as runs on the user's files write it.
QByteArray OwnDataSource(const UserFiles& user)
{
    const QByteArray text = tw::test::ReadWholeFile(user.DataSourceFile());
    const qsizetype start = text.indexOf("[Tidewhirl Pipe Materials]");
    const qsizetype end = text.indexOf("\n[", start);
    return start < 0 ? QByteArray() : text.mid(start, end < 0 ? -1 : end + 1 - start);
}

// A lone run's export, and the data source's section it wrote; both empty
// when the run wrote nothing.
std::pair<QByteArray, QByteArray> LoneRunAndItsDataSource(const UserFiles& user)
{
    const QByteArray exported = LoneRunsExport(user);
    return {exported, exported.isEmpty() ? QByteArray() : OwnDataSource(user)};
}

const QByteArray kOtherDataSources = "[ODBC Data Sources]\nKept Source=Other\n\n[Kept Source]\nDriver=Other\n"
                                     "Database=/elsewhere/kept.db\n\n";
const QByteArray kOtherSettings = "[Other%20Program]\nkept=1\n\n";

}

// Another program rewrites the user's data-source file and the recent-file
// list in place, over and over (truncating each, waiting, writing it back
// with one key more, and taking the data source out of the first each time,
// as `odbcinst -u` would), while runs go on beside it: each ends as a lone
// run does, and nothing of the other program's sections is lost, none of
// its keys included.
TEST(UserFiles, RunsBesideAProgramRewritingTheirFilesInPlaceLoseNothingOfThem)
{
    UserFiles user;
    const auto [expected, ours] = LoneRunAndItsDataSource(user);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_FALSE(ours.isEmpty());
    const auto writeFile = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    ASSERT_TRUE(writeFile(user.DataSourceFile(), kOtherDataSources + ours));
    ASSERT_TRUE(writeFile(user.ProfileFile(), kOtherSettings + tw::test::ReadWholeFile(user.ProfileFile())));

    tw::test::InPlaceWriter writer({{user.DataSourceFile(), "[Tidewhirl Pipe Materials]", "[Kept Source]"},
                                    {user.ProfileFile(), {}, "[Other%20Program]"}});
    ExpectRunsAtOnceToEndAsALoneRun(user, expected);
    EXPECT_TRUE(writer.Stop());
    const QByteArray dataSources = tw::test::ReadWholeFile(user.DataSourceFile());
    const QByteArray settings = tw::test::ReadWholeFile(user.ProfileFile());
    EXPECT_TRUE(tw::test::InPlaceWriter::WithoutAddedKeys(dataSources).startsWith(kOtherDataSources)) << dataSources.toStdString();
    EXPECT_TRUE(tw::test::InPlaceWriter::WithoutAddedKeys(settings).startsWith(kOtherSettings)) << settings.toStdString();
    EXPECT_TRUE(tw::test::InPlaceWriter::HoldsEveryKey(dataSources, "[Kept Source]", writer.Rounds()));
    EXPECT_TRUE(tw::test::InPlaceWriter::HoldsEveryKey(settings, "[Other%20Program]", writer.Rounds()));
}

// Another program holds the suite's lock on a file a run saves, for far
// longer than the run takes: the run waits a few seconds for it, goes on
// without saving that file, and says so in one line naming it.
TEST(UserFiles, ALockHeldByAnotherProgramIsOneLineAndTheRunEnds)
{
    const struct
    {
        const char* what;
        QString (UserFiles::*file)() const;
        bool config;
        const char* line;
    } cases[] = {
        {"the recent-file list", &UserFiles::ProfileFile, true, "could not be saved in "},
        {"the registry file, written at a first run", &UserFiles::RegistryFile, false, "could not be saved in "},
        {"the user's data-source file", &UserFiles::DataSourceFile, true, "Unable to setup ODBC Data Source ( "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UserFiles user;
        if (row.config)
            user.WriteConfig();
        const QString file = (user.*row.file)();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        const int held = ::open(QFile::encodeName(file + ".lck").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const QString job = user.MakeJob(QStringLiteral("work"));
        const ProgramFolder::Run run = user.CorrelateExportClose(job);
        ::close(held);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_EQ(run.errors.count("another program has held its lock"), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(row.line + QFile::encodeName(file))) << run.errors.toStdString();
        EXPECT_TRUE(QFile::exists(TopographyOf(job)));
    }
}

// Another program holds the suite's locks on all three files a first run
// saves: the run waits once, a few seconds in all, not a few seconds for
// each file. One line names each file; the first lock waited for says how
// long it was held, the others that the run had waited already.
TEST(UserFiles, LocksHeldByAnotherProgramCostTheRunOneWait)
{
    UserFiles user;
    const QStringList files = {user.ProfileFile(), user.RegistryFile(), user.DataSourceFile()};
    std::vector<int> held;
    for (const QString& file : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        held.push_back(::open(QFile::encodeName(file + ".lck").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_GE(held.back(), 0);
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    const ProgramFolder::Run run = user.CorrelateExportClose(user.MakeJob(QStringLiteral("work")));
    for (const int descriptor : held)
        ::close(descriptor);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("another program has held its lock"), 1) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("and this run has waited 5 seconds for locks already"), 2) << run.errors.toStdString();
    for (const QString& file : files)
        EXPECT_EQ(run.errors.count(QFile::encodeName(file) + ": another program")
                      + run.errors.count(QFile::encodeName(file) + " (another program"),
                  1)
            << file.toStdString();
}

// A data-source file the run cannot or need not write, holding the data
// source already (read-only, after a byte-order mark, after a stray first
// line): the run reads its database as a run with a file of its own does,
// and the file keeps its bytes.
TEST(UserFiles, AnOddDataSourceFileHoldingTheDataSourceChangesNothingOfTheRun)
{
    UserFiles user;
    const auto [expected, ours] = LoneRunAndItsDataSource(user);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_FALSE(ours.isEmpty());
    const struct
    {
        const char* what;
        QByteArray text;
        mode_t mode;
    } cases[] = {
        {"read-only", kOtherDataSources + ours, 0444},
        {"after a byte-order mark", "\xef\xbb\xbf" + ours + '\n' + kOtherDataSources, 0644},
        {"after a stray first line", "a stray line\n" + ours, 0644},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const QByteArray file = QFile::encodeName(user.DataSourceFile());
        ::unlink(file.constData());
        QFile written(user.DataSourceFile());
        ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(row.text) == row.text.size());
        written.close();
        ASSERT_EQ(::chmod(file.constData(), row.mode), 0);
        const QString job = user.MakeJob(QStringLiteral("work"));
        const ProgramFolder::Run run = user.CorrelateExportClose(job);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_EQ(tw::test::ReadWholeFile(TopographyOf(job)), expected) << run.errors.toStdString();
        EXPECT_EQ(tw::test::ReadWholeFile(user.DataSourceFile()), row.text);
    }
}

// A home folder whose name is not ASCII: the first run keeps the default job
// folder in the registry file as its own text, makes that folder, and a run
// that takes the registry's values again finds the same folder.
TEST(UserFiles, AHomeFolderBeyondAsciiIsKeptAsItIs)
{
    UserFiles user;
    const QString home = user.Path(QString::fromUtf8("Auftr\u00e4ge"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QMap<QString, QString> changes {{QStringLiteral("HOME"), home}};
    const QByteArray folder = QFile::encodeName(home + QStringLiteral("/Tidewhirl"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        user.RemoveConfig();
        const ProgramFolder::Run ended = user.CorrelateExportClose(user.MakeJob(QStringLiteral("work")), changes);
        ASSERT_TRUE(ended.finished);
        EXPECT_EQ(ended.exitCode, kExitDone) << ended.errors.toStdString();
        const QByteArray registry = tw::test::ReadWholeFile(user.RegistryFile());
        EXPECT_TRUE(registry.contains("Default%20Open%20Path=utf8:" + folder + '\n')) << registry.toStdString();
        EXPECT_TRUE(QFileInfo(QFile::decodeName(folder)).isDir());
        user.WithConfig([&folder](CAppSettings& settings) { EXPECT_EQ(settings.defaultOpenPath, folder); });
    }
    EXPECT_EQ(QDir(user.Path(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter("Auftr").size(), 1);
}

// Without HOME, the run keeps its files in the home folder of the user's
// entry, read from a passwd file of the test's own through the system's own
// calls: an entry far longer than the system's first guess is read whole.
// A home folder whose name is no UTF-8 text cannot be named in the paths
// the program makes: the run keeps nothing, neither in it nor beside it
// (where a folder of the name it reads as may be another user's), says so
// in one line, and does its job as a run without settings does.
TEST(UserFiles, WithoutHomeTheUserEntryGivesTheHomeFolderWhateverItsLengthOrBytes)
{
    const struct
    {
        const char* what;
        QByteArray home;
        qsizetype commentLength;
        bool named;
    } entries[] = {
        {"an entry of 64 KiB", "account", 64 * 1024, true},
        {"a home folder named with a byte 0xff", "bad\xff", 0, false},
        {"a home folder named with a byte 0x81", "bad\x81", 0, false},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.what);
        UserFiles user;
        // The first run's settings come from the defaults, its job folder
        // in the home folder among them.
        user.RemoveConfig();
        const QByteArray root = QFile::encodeName(QDir::cleanPath(user.Path(QString()))) + '/';
        const QByteArray home = root + entry.home;
        ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
        const QByteArray passwd = "tester:x:" + QByteArray::number(::getuid()) + ':' + QByteArray::number(::getgid())
                                + ':' + QByteArray(entry.commentLength, 'c') + ':' + home + ":/bin/sh\n";
        const QByteArray group = "testers:x:" + QByteArray::number(::getgid()) + ":\n";
        const tw::test::TempFolder accounts;
        accounts.write(QStringLiteral("passwd"), passwd);
        accounts.write(QStringLiteral("group"), group);
        const QString job = user.MakeJob(QStringLiteral("work"));
        const QList<QByteArray> besideBefore = tw::test::EntryNames(root);
        const ProgramFolder::Run run = user.CorrelateExportClose(
            job,
            {{QStringLiteral("HOME"), QString()},
             {QStringLiteral("XDG_CONFIG_HOME"), QString()},
             {QStringLiteral("ODBCINI"), QString()},
             {QStringLiteral("LD_PRELOAD"), QStringLiteral("libnss_wrapper.so")},
             {QStringLiteral("NSS_WRAPPER_PASSWD"), accounts.filePath(QStringLiteral("passwd"))},
             {QStringLiteral("NSS_WRAPPER_GROUP"), accounts.filePath(QStringLiteral("group"))}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_TRUE(QFileInfo::exists(TopographyOf(job)));
        if (entry.named) {
            EXPECT_EQ(run.errors, QByteArray());
            for (const QString& kept : {QStringLiteral(".odbc.ini"), QStringLiteral("Tidewhirl"),
                                        QStringLiteral(".config/Tarvek Technologies")})
                EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(home) + u'/' + kept)) << kept.toStdString();
            continue;
        }
        const QByteArray shown = "bad\\x" + entry.home.right(1).toHex();
        EXPECT_EQ(run.errors, "Tidewhirl: The settings could not be saved in \"" + root + shown
                                  + "\" (the home folder: its name is not UTF-8 text, in which the program names its "
                                    "files). The program goes on with them as they are; changes made now are lost "
                                    "when it ends.\n");
        EXPECT_EQ(tw::test::EntryNames(root), besideBefore) << "nothing made beside the home folder";
        EXPECT_EQ(tw::test::EntryNames(home), (QList<QByteArray>{".", ".."})) << "nothing kept in it";
        EXPECT_FALSE(QFileInfo::exists(user.ProgramFile(QLatin1String(CAppSettings::kConfigFileName))));
    }
}

// A database path far beyond the 200 bytes of the configuration record's
// field (of 450 or 700 bytes, or of 400 Cyrillic characters), typed into the
// user's settings file: the runs take that very database (the one beside
// the program is gone, so no other would do), the first from the settings
// file, the next from the configuration record it wrote, and the settings
// file keeps the line as the user wrote it. SQLite opens no file by a path
// much beyond 500 bytes: every pair then names the database it could not
// read, whole.
TEST(UserFiles, ALongDatabasePathInTheSettingsFileIsTakenWholeAndKeptAsTheUserWroteIt)
{
    const auto named = [](char16_t letter, int count) { return QString(count, QChar(letter)); };
    const struct
    {
        const char* what;
        QStringList folders;
        char16_t fileLetter;
        // The whole path's length in bytes, which the file's name fills up;
        // when 0, the file's name is of 100 letters.
        qsizetype bytes;
        bool opened;
    } cases[] = {
        {"450 bytes", {named(u'd', 150), named(u'e', 150)}, u'p', 450, true},
        {"700 bytes", {named(u'd', 150), named(u'e', 150), named(u'f', 150)}, u'p', 700, false},
        {"400 Cyrillic characters", {named(0x0436, 100), named(0x0449, 100), named(0x044F, 100)}, 0x0434, 0, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UserFiles user;
        user.RemoveConfig();
        const QString folder = QDir::cleanPath(user.Path(QString())) + u'/' + row.folders.join(u'/') + u'/';
        const qsizetype fileLength = row.bytes > 0 ? row.bytes - QFile::encodeName(folder).size() - 3 : 100;
        const QString database = folder + named(row.fileLetter, int(fileLength)) + QStringLiteral(".db");
        if (row.bytes > 0) {
            ASSERT_EQ(QFile::encodeName(database).size(), row.bytes);
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(database).path()));
        ASSERT_TRUE(QFile::copy(user.ProgramFile(QStringLiteral("PipeMaterials.db")), database));
        ASSERT_TRUE(QFile::remove(user.ProgramFile(QStringLiteral("PipeMaterials.db"))));
        const QByteArray line = "Pipe%20Materials%20Database%20Filename=" + QFile::encodeName(database) + '\n';
        ASSERT_TRUE(QDir().mkpath(QFileInfo(user.RegistryFile()).path()));
        QFile written(user.RegistryFile());
        ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("[General]\n" + line) == line.size() + 10);
        written.close();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            const QString job = user.MakeJob(QStringLiteral("work%1").arg(run));
            const ProgramFolder::Run ended = user.CorrelateExportClose(job);
            ASSERT_TRUE(ended.finished);
            if (row.opened) {
                EXPECT_EQ(ended.exitCode, kExitDone) << ended.errors.toStdString();
                EXPECT_TRUE(QFileInfo::exists(TopographyOf(job)));
            } else {
                EXPECT_EQ(ended.exitCode, kExitRunFailed) << ended.errors.toStdString();
                EXPECT_EQ(ended.errors.count("the pipe-materials database \"" + QFile::encodeName(database) + '"'),
                          ended.errors.count("->"))
                    << ended.errors.toStdString();
            }
            const QByteArray kept = tw::test::ReadWholeFile(user.RegistryFile());
            EXPECT_TRUE(kept.contains("\n" + line)) << kept.toStdString();
            user.WithConfig([&database](CAppSettings& settings) {
                EXPECT_EQ(settings.pipeMaterialsDatabaseFilename, QFile::encodeName(database));
            });
        }
    }
}

// A database path longer than the program takes: one line names the
// setting, the settings file keeps the line as the user wrote it, and no
// configuration record takes the default in its place.
TEST(UserFiles, ADatabasePathTooLongToTakeIsOneLineAndStaysInTheSettingsFile)
{
    UserFiles user;
    user.RemoveConfig();
    const QByteArray line = "Pipe%20Materials%20Database%20Filename=/" + QByteArray(5000, 'p') + ".db\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user.RegistryFile()).path()));
    QFile written(user.RegistryFile());
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("[General]\n" + line) == line.size() + 10);
    written.close();
    const ProgramFolder::Run run = user.CorrelateExportClose(user.MakeJob(QStringLiteral("work")));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.startsWith("Tidewhirl: Bellvane Registry Error: Cannot read registry value "
                                      "(SOFTWARE\\Tarvek Technologies\\Tidewhirl\\\\Pipe Materials Database "
                                      "Filename): it is 5004 bytes long"))
        << run.errors.toStdString();
    EXPECT_TRUE(tw::test::ReadWholeFile(user.RegistryFile()).contains("\n" + line));
    EXPECT_FALSE(QFileInfo::exists(user.ProgramFile(QLatin1String(CAppSettings::kConfigFileName))));
}

// A run that ends with exit code 4 says why, each box once: the driver
// that is not found (ODBCSYSINI empty, a folder that is not there, a file,
// or a folder without the driver file) in the data source's line, which
// names the file it was looked for in; each pair with the database it could
// not read and the same reason; and the run's end. Nothing is made for a driver that is not there:
// no data-source file, no driver file.
TEST(UserFiles, ARunEndingWithCode4SaysWhyOnceAndMakesNoDataSourceFileForAMissingDriver)
{
    const struct
    {
        const char* what;
        std::optional<QString> systemFolder;
        QByteArray reason;
    } cases[] = {
        {"ODBCSYSINI empty", QLatin1String(""), "the ODBC driver \"SQLite3\" is not installed: /odbcinst.ini is not there"},
        {"ODBCSYSINI a folder that is not there", QStringLiteral("@/gone"),
         "the ODBC driver \"SQLite3\" is not installed: @/gone/odbcinst.ini is not there"},
        {"ODBCSYSINI a file", QStringLiteral("@/file"),
         "the ODBC driver \"SQLite3\" is not installed: @/file/odbcinst.ini is not there"},
        {"ODBCSYSINI a folder without it", QStringLiteral("@/empty"),
         "the ODBC driver \"SQLite3\" is not installed: @/empty/odbcinst.ini is not there"},
        {"the database gone", std::nullopt, "the pipe-materials database \"@/gone.db\" could not be read"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        UserFiles user;
        const QString root = QDir::cleanPath(user.Path(QString()));
        if (row.systemFolder) {
            user.WriteConfig();
        } else {
            user.WithConfig([&root](CAppSettings& settings) {
                settings.pipeMaterialsDatabaseFilename = QFile::encodeName(root + QStringLiteral("/gone.db"));
                settings.SaveConfig();
            });
        }
        QFile(root + QStringLiteral("/file")).open(QIODevice::WriteOnly);
        QDir(root).mkdir(QStringLiteral("empty"));
        QMap<QString, QString> changes;
        if (row.systemFolder)
            changes.insert(QStringLiteral("ODBCSYSINI"), QString(*row.systemFolder).replace(u'@', root));
        const ProgramFolder::Run run = user.CorrelateExportClose(user.MakeJob(QStringLiteral("work")), changes);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
        const QByteArray reason = QByteArray(row.reason).replace('@', QFile::encodeName(root));
        EXPECT_EQ(run.errors.count(reason), (row.systemFolder ? 1 : 0) + run.errors.count("->"))
            << run.errors.toStdString();
        EXPECT_GE(run.errors.count(" failed: the pipe-materials database"), 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.endsWith("the unattended run ends with exit code 4\n")) << run.errors.toStdString();
        if (row.systemFolder) {
            EXPECT_FALSE(QFileInfo::exists(user.DataSourceFile()));
            EXPECT_FALSE(QFileInfo::exists(user.Path(QStringLiteral("empty/odbcinst.ini"))));
        }
    }
}
