// The main job end to end: the real program, offscreen, correlates a
// generated job and exports its leak results, and the positions in the
// topography file are checked against the simulated leak.

#include "app/ExitCode.h"
#include "common/AppSettings.h"
#include "common/TaggedFile.h"
#include "document/PipeEnd.h"
#include "endtoend/FolderEvents.h"
#include "endtoend/ProgramFolder.h"
#include "document/PipeDatabaseFixture.h"
#include "fixtures/UnreadableFile.h"
#include "platform/settings/MemoryRegistry.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSampleRate = 4800;

using tw::test::ProgramFolder;

// The export beside the job: the same name with ".twt".
QString CBellvaneDocTopographyPath(const QString& job)
{
    return job.left(job.size() - 4) + QStringLiteral(".twt");
}

// One leak line of a topography file.
struct ExportedLeak
{
    QByteArray endA;
    QByteArray endB;
    float offset = 0;
    float confidence = 0;
    QByteArray loggerA;
    QByteArray loggerB;
};

QByteArray EndName(const QList<QByteArray>& fields, int first)
{
    return fields[first + 2].toInt() == PipeEnd::kJoin ? "J" + fields[first + 1] : fields[first];
}

QList<ExportedLeak> ReadLeaks(const QString& topography)
{
    QFile file(topography);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<ExportedLeak> leaks;
    bool inLeaks = false;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inLeaks = line == "[Leaks]";
            continue;
        }
        const QList<QByteArray> fields = line.split(',');
        if (!inLeaks || fields.size() < 10 || fields[0] == "StrID1")
            continue;
        leaks.append({EndName(fields, 0), EndName(fields, 3), fields[6].toFloat(), fields[7].toFloat(), fields[8],
                      fields[9]});
    }
    return leaks;
}

class CorrelateExportClose : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = std::make_unique<CAppSettings>(m_registry);
        m_settings->LoadDefaultsAndConfig();
        SetAppSettings(m_settings.get());
    }
    void TearDown() override { SetAppSettings(nullptr); }

    // One recording time of two seconds: enough to correlate, quick to run.
    static CDemoJobMaker::Options ShortJob()
    {
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        return options;
    }

    QString MakeJob(const CDemoJobMaker::Options& options, const QString& name = QStringLiteral("job.twd"))
    {
        const QString job = m_program.filePath(name);
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(job, &error)) << error.toStdString();
        return job;
    }

    tw::settings::MemoryRegistry m_registry;
    std::unique_ptr<CAppSettings> m_settings;
    ProgramFolder m_program;
};

struct LeakCase
{
    const char* name;
    int pipe;
    float offset;
    bool multiThread;
};

class LeakPositions : public CorrelateExportClose, public ::testing::WithParamInterface<LeakCase>
{
};

void ExpectLeakFound(const QString& job, int leakPipe, float leakOffset, const ProgramFolder::Run& run);

// The export's leak on the leaking pipe, from the pair of one velocity with
// the best confidence, lies where the leak was simulated. One lag moves a
// leak by half the distance sound travels in a sample; delays rounded to
// whole samples and a peak on a whole lag keep the error within three lags.
TEST_P(LeakPositions, TheExportedLeakLiesWhereTheLeakWasSimulated)
{
    const LeakCase& leakCase = GetParam();
    m_program.WriteSettings(leakCase.multiThread);
    CDemoJobMaker::Options options;
    options.leakPipe = leakCase.pipe;
    options.leakOffset = leakCase.offset;
    const QString job = MakeJob(options);

    const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ExpectLeakFound(job, leakCase.pipe, leakCase.offset, run);
}

void ExpectLeakFound(const QString& job, int leakPipe, float leakOffset, const ProgramFolder::Run& run)
{
    const CDemoJobMaker::Pipe& pipe = CDemoJobMaker::Pipes()[leakPipe];
    bool found = false;
    float best = -1.0f, offset = 0.0f;
    for (const ExportedLeak& leak : ReadLeaks(CBellvaneDocTopographyPath(job))) {
        const bool forward = leak.endA == pipe.endA && leak.endB == pipe.endB;
        const bool backward = leak.endA == pipe.endB && leak.endB == pipe.endA;
        if ((!forward && !backward) || !CDemoJobMaker().HasOneVelocity(leak.loggerA, leak.loggerB)
            || leak.confidence <= best)
            continue;
        found = true;
        best = leak.confidence;
        offset = forward ? leak.offset : pipe.length - leak.offset;
    }
    ASSERT_TRUE(found) << "no leak on the leaking pipe in the export: " << run.errors.toStdString();
    EXPECT_NEAR(offset, leakOffset, 3.0f * pipe.velocity / (2.0f * kSampleRate));
}

INSTANTIATE_TEST_SUITE_P(
    GeneratedJobs, LeakPositions,
    ::testing::Values(LeakCase{"MidPipeOneAtATime", 1, 90.0f, false}, LeakCase{"NearAnEndMultiThread", 0, 40.0f, true},
                      LeakCase{"BranchMultiThread", 3, 120.0f, true}, LeakCase{"ShortPipeOneAtATime", 2, 25.0f, false}),
    [](const ::testing::TestParamInfo<LeakCase>& info) { return std::string(info.param.name); });

TEST_F(CorrelateExportClose, AJobWithoutRecordingsEndsCleanly)
{
    m_program.WriteSettings(false);
    CDemoJobMaker::Options options;
    options.withRecordings = false;
    const ProgramFolder::Run run = m_program.CorrelateExportClose(MakeJob(options));
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("Tidewhirl: ")) << "the box went to stderr: " << run.errors.toStdString();
}

TEST_F(CorrelateExportClose, AJobWithoutLayoutIsCorrelatedOnASurveySweep)
{
    m_program.WriteSettings(true);
    CDemoJobMaker::Options options;
    options.withLayout = false;
    const QString job = MakeJob(options);
    const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(CBellvaneDocTopographyPath(job)));
}

TEST_F(CorrelateExportClose, AMeshedNetworkIsCorrelatedAndItsLeaksExported)
{
    // Fourteen joins each joined to every other: more simple paths between
    // the loggers than any search could list.
    m_program.WriteSettings(true);
    CDemoJobMaker::Options options;
    options.meshJoins = 14;
    options.recordingCount = 1;
    options.seconds = 4.0;
    const QString job = MakeJob(options);
    const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    ASSERT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(ReadLeaks(CBellvaneDocTopographyPath(job)).isEmpty()) << run.errors.toStdString();
}

TEST_F(CorrelateExportClose, ARelativeJobPathIsOpenedFromTheFolderTheRunStartedIn)
{
    m_program.WriteSettings(false);
    ASSERT_TRUE(QDir(m_program.filePath(QString())).mkdir(QStringLiteral("work")));
    const QString job = MakeJob(ShortJob(), QStringLiteral("work/job.twd"));
    const ProgramFolder::Run run =
        m_program.CorrelateExportClose(QStringLiteral("job.twd"), {.workingFolder = m_program.filePath(QStringLiteral("work"))});
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(CBellvaneDocTopographyPath(job)));
}

TEST_F(CorrelateExportClose, RecordingsThatCannotBeCorrelatedEndTheRunAsFailedPairByPair)
{
    m_program.WriteSettings(false);
    CDemoJobMaker::Options options = ShortJob();
    options.rateZero = true;
    const ProgramFolder::Run run = m_program.CorrelateExportClose(MakeJob(options));
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
    // The T's covering pairs each say that they failed, and why.
    EXPECT_GE(run.errors.count("->"), 2) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("->"), run.errors.count(" failed: the recordings have no sample rate"))
        << run.errors.toStdString();
}

// A program in a folder whose name holds Cyrillic, Chinese, a blank, a ';'
// and ".dsn", with the database beside it as the defaults name it and a
// home folder of its own, exports what the same job exports from a plain
// folder.
TEST_F(CorrelateExportClose, AProgramInAFolderOfAnyNameReadsTheDatabaseBesideIt)
{
    const ProgramFolder odd(QStringLiteral("Программы 日本;x.dsn"));
    const QString job = MakeJob(ShortJob());
    const QString oddJob = odd.filePath(QStringLiteral("job.twd"));
    ASSERT_TRUE(QFile::copy(job, oddJob));
    const tw::test::TempFolder home;
    using Run = std::tuple<const ProgramFolder*, QString, QMap<QString, QString>>;
    for (const auto& [program, file, environment] :
         {Run {&m_program, job, {}}, Run {&odd, oddJob, {{QStringLiteral("HOME"), home.path()}}}}) {
        SCOPED_TRACE(program->path().toStdString());
        const ProgramFolder::Run run = program->CorrelateExportClose(file, {.environment = environment});
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    }
    const QByteArray plain = tw::test::ReadWholeFile(CBellvaneDocTopographyPath(job));
    EXPECT_FALSE(ReadLeaks(CBellvaneDocTopographyPath(job)).isEmpty());
    EXPECT_EQ(tw::test::ReadWholeFile(CBellvaneDocTopographyPath(oddJob)), plain);
}

// Without the pipe-materials database no pair has its band-pass bands: the
// run fails, and names each pair with the database.
TEST_F(CorrelateExportClose, WithoutTheDatabaseEachPairIsNamedWithTheReason)
{
    const QString database = m_program.filePath(QStringLiteral("gone/PipeMaterials.db"));
    m_program.WriteSettings(false, database);
    const ProgramFolder::Run run = m_program.CorrelateExportClose(MakeJob(ShortJob()));
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
    const qsizetype named =
        run.errors.count(" failed: the pipe-materials database \"" + QFile::encodeName(database) + "\" could not be read");
    EXPECT_GE(named, 2) << run.errors.toStdString();
    EXPECT_EQ(named, run.errors.count("->")) << "every pair with its reason: " << run.errors.toStdString();
}

// A database that is a FIFO without a writer, a link to a device or a
// folder is never opened: it holds nothing up, one line names it as no
// regular file, and the run ends as it does without the database, each
// pair named with it. The name is left as it was.
TEST_F(CorrelateExportClose, ADatabaseThatIsNoRegularFileIsOneLineAndTheRunGoesOnWithoutIt)
{
    const QString job = MakeJob(ShortJob());
    const QString database = m_program.filePath(QStringLiteral("Materials.db"));
    const QByteArray name = QFile::encodeName(database);
    m_program.WriteSettings(false, database);
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        if (row.kind == tw::test::UnreadableKind::TooLarge)
            continue;
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, database, 0));
        const std::optional<tw::test::FileStamp> before = tw::test::StampOf(database);
        const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
        EXPECT_EQ(run.errors.count(name + ": not a regular file"), 1) << run.errors.toStdString();
        const qsizetype named =
            run.errors.count(" failed: the pipe-materials database \"" + name + "\" could not be read");
        EXPECT_GE(named, 2) << run.errors.toStdString();
        EXPECT_EQ(named, run.errors.count("->")) << "every pair with its reason: " << run.errors.toStdString();
        EXPECT_EQ(tw::test::StampOf(database), before);
        ASSERT_TRUE(QFile::remove(database) || QDir().rmdir(database));
    }
}

// Pairs that failed for what lies outside the job (the database gone, its
// driver not installed, a file that is no database, a database without its
// band-pass table or without the bands of the job's materials) say nothing of the job's pipes. The run ends with exit
// code 4 and leaves the export of an earlier good run byte for byte, with
// the line that says so; where there was none, none is made. The job's
// folder name is not Latin, and the line names it whole.
TEST_F(CorrelateExportClose, PairsFailedOutsideTheJobLeaveTheEarlierExportWhole)
{
    ASSERT_TRUE(QDir(m_program.path()).mkdir(QStringLiteral("обход")));
    const QString job = MakeJob(ShortJob(), QStringLiteral("обход/job.twd"));
    const QString topography = CBellvaneDocTopographyPath(job);
    m_program.WriteSettings(false);
    const ProgramFolder::Run good = m_program.CorrelateExportClose(job);
    ASSERT_EQ(good.exitCode, kExitDone) << good.errors.toStdString();
    const QByteArray earlier = tw::test::ReadWholeFile(topography);
    ASSERT_FALSE(ReadLeaks(topography).isEmpty());

    const QString noDatabase = m_program.filePath(QStringLiteral("no-database.db"));
    QFile noDatabaseFile(noDatabase);
    ASSERT_TRUE(noDatabaseFile.open(QIODevice::WriteOnly));
    noDatabaseFile.write(QByteArray(4096, 'x'));
    noDatabaseFile.close();
    const QString withoutBands = m_program.filePath(QStringLiteral("without-bands.db"));
    tw::test::MakeDatabase(withoutBands, tw::test::kEmptyPipeTables.mid(0, tw::test::kEmptyPipeTables.size() - 1));
    const QString otherBands = m_program.filePath(QStringLiteral("other-bands.db"));
    tw::test::MakeDatabase(otherBands, tw::test::kEmptyPipeTables +
                                           QStringList {"INSERT INTO [Band Pass Filters] VALUES (9, 200, 800)"});
    ASSERT_TRUE(QDir(m_program.path()).mkdir(QStringLiteral("no-drivers")));
    const struct
    {
        const char* name;
        QString database;
        QMap<QString, QString> environment;
    } causes[] = {
        {"the database gone", m_program.filePath(QStringLiteral("gone/PipeMaterials.db")), {}},
        {"the driver not installed", {}, {{QStringLiteral("ODBCSYSINI"), m_program.filePath(QStringLiteral("no-drivers"))}}},
        {"a file that is no database", noDatabase, {}},
        {"a database without its band-pass table", withoutBands, {}},
        {"a database without the bands of the job's materials", otherBands, {}},
    };
    const QDir folder = QFileInfo(job).dir();
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.name);
        m_program.WriteSettings(false, cause.database);
        for (const bool earlierExport : {true, false}) {
            SCOPED_TRACE(earlierExport ? "an earlier export" : "no export yet");
            if (!earlierExport)
                ASSERT_TRUE(QFile::remove(topography));
            const QStringList files = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            const ProgramFolder::Run run = m_program.CorrelateExportClose(job, {.environment = cause.environment});
            ASSERT_TRUE(run.finished) << "the run ends by itself";
            EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
            EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
            EXPECT_GE(run.errors.count(" failed: the pipe-materials database"), 2) << run.errors.toStdString();
            const QByteArray line =
                earlierExport ? "Tidewhirl: the topography file \"" + QFile::encodeName(topography)
                                    + "\" is not written over, and the earlier results in it are kept: pairs of the "
                                      "job failed for a cause outside it"
                              : QByteArray("Tidewhirl: no topography file was written: pairs of the job failed for a "
                                           "cause outside it");
            EXPECT_EQ(run.errors.count(line), 1) << run.errors.toStdString();
            EXPECT_TRUE(run.errors.endsWith("the unattended run ends with exit code 4\n")) << run.errors.toStdString();
            EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), files);
            if (earlierExport)
                EXPECT_EQ(tw::test::ReadWholeFile(topography), earlier) << "the earlier export byte for byte";
        }
        QFile restored(topography);
        ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
        ASSERT_EQ(restored.write(earlier), earlier.size());
    }
}

// A limit on the size of the files the run writes (`ulimit -f`) that the
// export meets at its last bytes, half way or at its first byte: the run is
// not killed but ends with its own code and its line, the older export is
// left as it was and no part of the new one lies beside it.
TEST_F(CorrelateExportClose, AnExportTheDiskRefusesEndsWithItsOwnCodeAndKeepsTheOldOne)
{
    m_program.WriteSettings(false);
    const QString job = MakeJob(ShortJob());
    const QString topography = CBellvaneDocTopographyPath(job);
    ASSERT_EQ(m_program.CorrelateExportClose(job).exitCode, kExitDone);
    const qint64 size = QFileInfo(topography).size();
    ASSERT_GT(size, 1);
    const QByteArray older = "an older export\r\n";
    const QDir folder = QFileInfo(job).dir();
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    for (const qint64 limit : {size - 1, size / 2, qint64(0)}) {
        SCOPED_TRACE(limit);
        QFile file(topography);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(older), older.size());
        file.close();
        const ProgramFolder::Run run = m_program.CorrelateExportClose(job, {.maxFileSize = limit});
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("could not be created or written")) << run.errors.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), older);
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), files);
    }
}

// Eight unattended runs of one job at once, their exports replacing one
// another: each export that took its name is a run that did its job, so
// every run ends as done, and the export left is the one a lone run writes,
// whole, with nothing beside it.
TEST_F(CorrelateExportClose, EightRunsOfOneJobAtOnceEachEndDone)
{
    constexpr int kRuns = 8;
    m_program.WriteSettings(false);
    const QString job = MakeJob(ShortJob());
    const QString topography = CBellvaneDocTopographyPath(job);
    ASSERT_EQ(m_program.CorrelateExportClose(job).exitCode, kExitDone);
    const QByteArray alone = tw::test::ReadWholeFile(topography);
    const QStringList files = QFileInfo(job).dir().entryList(QDir::Files | QDir::Hidden);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int run = 0; run < kRuns; ++run)
        runs.push_back(m_program.Launch({QByteArrayLiteral("CorrelateExportClose"), QFile::encodeName(job)}));
    for (const std::unique_ptr<QProcess>& process : runs) {
        const ProgramFolder::Run run = ProgramFolder::Finish(*process);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    }
    EXPECT_EQ(tw::test::ReadWholeFile(topography), alone);
    EXPECT_EQ(QFileInfo(job).dir().entryList(QDir::Files | QDir::Hidden), files);
}

// A FIFO without a writer would hold the run for ever, /dev/zero would be
// read until memory ran out, and 8 GiB of zero bytes must be refused before
// they are read whole: each is refused as a job that cannot be opened,
// at once, with the one line that names it and says why.
TEST_F(CorrelateExportClose, AJobThatIsNotAFileEndsTheRunAsNotOpened)
{
    m_program.WriteSettings(false);
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        SCOPED_TRACE(row.what);
        const QString job = m_program.filePath(QStringLiteral("job.twd"));
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, job, qint64(8) << 30));
        const auto run = tw::test::RunWithoutWaitingOn<ProgramFolder::Run>(
            job, std::function<ProgramFolder::Run()>([&] { return m_program.CorrelateExportClose(job); }));
        ASSERT_TRUE(run && run->finished) << "the run ends by itself";
        EXPECT_EQ(run->status, QProcess::NormalExit) << run->errors.toStdString();
        EXPECT_EQ(run->exitCode, kExitJobNotOpened) << run->errors.toStdString();
        // A file that is there but damaged has its place for support after
        // what happened to it; any other, its reason after its name.
        const bool damaged = row.kind == tw::test::UnreadableKind::TooLarge;
        const QByteArray reason = damaged ? QByteArray(" The file is damaged: ") : ": " + QByteArray(row.reason) + "\n";
        EXPECT_TRUE(run->errors.contains("The job file could not be opened or is damaged. " + QFile::encodeName(job)
                                         + reason))
            << run->errors.toStdString();
        if (damaged) {
            EXPECT_TRUE(run->errors.contains("For support: chunk 1 at byte 0 cannot be part of a job\n"))
                << run->errors.toStdString();
        }
        EXPECT_FALSE(QFile::exists(CBellvaneDocTopographyPath(job))) << "nothing is written";
        ASSERT_TRUE(QFile::remove(job) || QDir().rmdir(job));
    }
}

TEST_F(CorrelateExportClose, AnExportThatCannotBeWrittenEndsWithItsOwnCode)
{
    m_program.WriteSettings(false);
    const QString job = MakeJob(ShortJob());
    // A folder where the export goes: it cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkdir(CBellvaneDocTopographyPath(job)));
    const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo(CBellvaneDocTopographyPath(job)).isDir()) << "the folder is left as it was";
    // One line with the file and the system's reason.
    EXPECT_EQ(run.errors.count("could not be created or written"), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("could not be created or written. " + QFile::encodeName(CBellvaneDocTopographyPath(job))
                                    + ": Is a directory\n"))
        << run.errors.toStdString();
}

// The warning that the settings cannot be saved must not wait on a window
// in an unattended run: it is one line on standard error and the run goes
// on with the settings it has.
TEST_F(CorrelateExportClose, ASettingsFileThatCannotBeWrittenIsOneLineAndTheRunGoesOn)
{
    // A folder of the settings file's name: no file can take its place.
    ASSERT_TRUE(QDir(m_program.filePath(QString())).mkdir(QString::fromLatin1(CAppSettings::kConfigFileName)));
    const QString job = MakeJob(ShortJob());
    const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("could not be saved"), 1) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(CBellvaneDocTopographyPath(job)));
}

// A settings file of any of the program's three kinds, a link onto the job:
// the job keeps its bytes, the settings' one line names it, the run goes on
// with the settings it has and its code says that a file was not written.
// The configuration record is written at start-up, the registry file when
// its values are imported (no configuration record is there yet), the
// recent-file list when the job joins it.
struct LinkedSettingsCase
{
    const char* name;
    // The settings file, within the program folder.
    const char* file;
};

class SettingsLinkedOntoTheJob : public CorrelateExportClose, public ::testing::WithParamInterface<LinkedSettingsCase>
{
};

TEST_P(SettingsLinkedOntoTheJob, LeavesTheJobWhole)
{
    const QString job = MakeJob(ShortJob());
    const QByteArray saved = tw::test::ReadWholeFile(job);
    const QString settings = m_program.filePath(QLatin1String(GetParam().file));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    ASSERT_EQ(::symlink(QFile::encodeName(job).constData(), QFile::encodeName(settings).constData()), 0);
    const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
    // The program's one line; the toolkit may add notes of its own.
    EXPECT_EQ(run.errors.count("Tidewhirl: "), 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("could not be saved in " + QFile::encodeName(settings)
                                  + " (it would take the place of the job file " + QFile::encodeName(job) + ")"))
        << run.errors.toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(job), saved);
    EXPECT_TRUE(QFileInfo(settings).isSymLink());
    EXPECT_TRUE(QFile::exists(CBellvaneDocTopographyPath(job)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLinkedOntoTheJob,
    ::testing::Values(LinkedSettingsCase{"ConfigurationRecord", "Tidewhirl.cfg"},
                      LinkedSettingsCase{"RegistryFile", "config/Tarvek Technologies/Tidewhirl.ini"},
                      LinkedSettingsCase{"RecentFileList",
                                         "config/Local AppWizard-Generated Applications/Tidewhirl.conf"}),
    [](const ::testing::TestParamInfo<LinkedSettingsCase>& info) { return std::string(info.param.name); });

// The configuration record a FIFO without a writer, a link to /dev/zero, a
// folder or a file far too large: none holds the run or is read without
// end. The record is not read, the settings come from the registry, the one
// line says that they could not be saved there, and the run goes on; the
// name is left as it was.
TEST_F(CorrelateExportClose, ASettingsRecordThatIsNoRegularFileIsOneLineAndTheRunGoesOn)
{
    const QString job = MakeJob(ShortJob());
    const QString settings = m_program.filePath(QString::fromLatin1(CAppSettings::kConfigFileName));
    const QByteArray name = QFile::encodeName(settings);
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, settings, CTaggedFile::kMaxFileSize + 1));
        const std::optional<tw::test::FileStamp> before = tw::test::StampOf(settings);
        ASSERT_TRUE(before);
        QFile::remove(CBellvaneDocTopographyPath(job));
        const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
        ASSERT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.errors.count("Tidewhirl: "), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("could not be saved in " + name + " (" + row.reason))
            << run.errors.toStdString();
        EXPECT_TRUE(QFile::exists(CBellvaneDocTopographyPath(job)));
        EXPECT_EQ(tw::test::StampOf(settings), before) << "it was replaced";
        ASSERT_TRUE(QFile::remove(settings) || QDir().rmdir(settings));
    }
}

struct LinkedTopographyCase
{
    const char* name;
    // Where the job is made, and the name it is given to the run by.
    const char* job;
    const char* named;
    // Makes the folders and links in the program folder.
    std::function<void(const ProgramFolder&)> links;
    // A file the run must leave as it is, or not make.
    const char* untouched;
};

class LinkedTopographyNames : public CorrelateExportClose, public ::testing::WithParamInterface<LinkedTopographyCase>
{
};

// A link at `link` to `target`, both within the program folder.
void LinkIn(const ProgramFolder& program, const char* target, const char* link)
{
    EXPECT_EQ(::symlink(target, QFile::encodeName(program.filePath(QLatin1String(link))).constData()), 0) << link;
}

// Links with ".." read from the folders that really hold them, as the
// system reads them: the topography file's name leads onto the job, so
// nothing is correlated, the job keeps its bytes and no other file is
// written in its stead.
TEST_P(LinkedTopographyNames, LeadingOntoTheJobAreNotRun)
{
    const LinkedTopographyCase& row = GetParam();
    m_program.WriteSettings(false);
    ASSERT_TRUE(QDir(m_program.filePath(QString())).mkpath(QFileInfo(QLatin1String(row.job)).path()));
    const QString job = MakeJob(ShortJob(), QLatin1String(row.job));
    const QByteArray saved = tw::test::ReadWholeFile(job);
    row.links(m_program);
    const QString untouched = m_program.filePath(QLatin1String(row.untouched));
    const bool untouchedExists = QFileInfo::exists(untouched);
    const QByteArray untouchedBytes = tw::test::ReadWholeFile(untouched);
    const ProgramFolder::Run run = m_program.CorrelateExportClose(m_program.filePath(QLatin1String(row.named)));
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, kExitOutputNotWritable) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("would take the place of the job file itself"), 1) << run.errors.toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(job), saved);
    EXPECT_EQ(QFileInfo::exists(untouched), untouchedExists);
    EXPECT_EQ(tw::test::ReadWholeFile(untouched), untouchedBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedTopographyNames,
    ::testing::Values(
        // s is x/y: two folders up from there is work/, whose job.twd is
        // the job; read as text, the link would name a job.twd above work/.
        LinkedTopographyCase{"DotDotAfterALinkedFolder", "work/job.twd", "work/job.twd",
                             [](const ProgramFolder& program) {
                                 EXPECT_TRUE(QDir(program.filePath(QStringLiteral("work"))).mkpath("x/y"));
                                 LinkIn(program, "x/y", "work/s");
                                 LinkIn(program, "s/../../job.twd", "work/job.twt");
                             },
                             "job.twd"},
        // The job named through sub/alias, a link to ../real: real/job.twt
        // is read from real/ and leads back to the job, not to the other
        // job in sub/real/.
        LinkedTopographyCase{"AJobNamedThroughALinkedFolder", "real/job.twd", "sub/alias/job.twd",
                             [](const ProgramFolder& program) {
                                 EXPECT_TRUE(QDir(program.filePath(QString())).mkpath("sub/real"));
                                 QFile other(program.filePath(QStringLiteral("sub/real/job.twd")));
                                 EXPECT_TRUE(other.open(QIODevice::WriteOnly));
                                 other.write("another job");
                                 LinkIn(program, "../real", "sub/alias");
                                 LinkIn(program, "../real/job.twd", "real/job.twt");
                             },
                             "sub/real/job.twd"}),
    [](const ::testing::TestParamInfo<LinkedTopographyCase>& info) { return std::string(info.param.name); });

struct ChangeWhileRunningCase
{
    const char* name;
    // Done in the program folder once the run has read day1/job.twd.
    std::function<void(const ProgramFolder&)> change;
    int exitCode;
    // The file of day1 the job's bytes are found in afterwards.
    const char* job;
};

class ChangesWhileRunning : public CorrelateExportClose, public ::testing::WithParamInterface<ChangeWhileRunningCase>
{
};

// The job is named through current/, a link to day1/. Once the run has read
// it, the link is switched to day2/, or the job renamed and its topography's
// name made a link onto it. The run writes into the folder it read the job
// from and never over the job under any name: day2/ and the job keep every
// byte.
TEST_P(ChangesWhileRunning, LeaveTheJobAndTheOtherFolderWhole)
{
    const ChangeWhileRunningCase& row = GetParam();
    m_program.WriteSettings(false);
    ASSERT_TRUE(QDir(m_program.filePath(QString())).mkpath(QStringLiteral("day2")));
    ASSERT_TRUE(QDir(m_program.filePath(QString())).mkpath(QStringLiteral("day1")));
    const QString job = MakeJob(ShortJob(), QStringLiteral("day1/job.twd"));
    const QByteArray saved = tw::test::ReadWholeFile(job);
    QFile otherJob(m_program.filePath(QStringLiteral("day2/job.twd")));
    ASSERT_TRUE(otherJob.open(QIODevice::WriteOnly));
    otherJob.write("the job of day two");
    otherJob.close();
    LinkIn(m_program, "day1", "current");
    tw::test::FolderEvents watch(m_program.filePath(QStringLiteral("day1")));
    bool exportedBeforeTheChange = true;
    const ProgramFolder::Run run = m_program.Start(
        {QByteArrayLiteral("CorrelateExportClose"), QFile::encodeName(m_program.filePath(QStringLiteral("current/job.twd")))},
        {}, [&](QProcess& process) {
            ASSERT_TRUE(watch.WaitForRead("job.twd", process)) << "the run read the job";
            row.change(m_program);
            // Correlating takes far longer than the change; were the export
            // there already, the run would prove nothing.
            exportedBeforeTheChange = QFileInfo::exists(m_program.filePath(QStringLiteral("day1/job.twt")))
                                   && !QFileInfo(m_program.filePath(QStringLiteral("day1/job.twt"))).isSymLink();
        });
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    ASSERT_FALSE(exportedBeforeTheChange);
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, row.exitCode) << run.errors.toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(m_program.filePath(QLatin1String(row.job))), saved);
    EXPECT_EQ(QDir(m_program.filePath(QStringLiteral("day2"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList {"job.twd"});
    EXPECT_EQ(tw::test::ReadWholeFile(m_program.filePath(QStringLiteral("day2/job.twd"))), QByteArray("the job of day two"));
    if (row.exitCode == kExitDone)
        EXPECT_FALSE(ReadLeaks(m_program.filePath(QStringLiteral("day1/job.twt"))).isEmpty()) << run.errors.toStdString();
    else
        EXPECT_EQ(run.errors.count("it would take the place of the job file"), 1) << run.errors.toStdString();
}

// Replaces the link at `link` with one to `target`, in one step.
void SwitchLink(const ProgramFolder& program, const char* target, const char* link)
{
    const QByteArray next = QFile::encodeName(program.filePath(QStringLiteral("next.link")));
    EXPECT_EQ(::symlink(target, next.constData()), 0);
    EXPECT_EQ(::rename(next.constData(), QFile::encodeName(program.filePath(QLatin1String(link))).constData()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    OnceTheJobIsRead, ChangesWhileRunning,
    ::testing::Values(
        ChangeWhileRunningCase{"TheJobsFolderLinkSwitchedToAnotherDay",
                               [](const ProgramFolder& program) { SwitchLink(program, "day2", "current"); }, kExitDone,
                               "day1/job.twd"},
        ChangeWhileRunningCase{"TheJobRenamedAndItsTopographyNameLinkedOntoIt",
                               [](const ProgramFolder& program) {
                                   EXPECT_EQ(::rename(QFile::encodeName(program.filePath(QStringLiteral("day1/job.twd"))).constData(),
                                                      QFile::encodeName(program.filePath(QStringLiteral("day1/job2.twd"))).constData()),
                                             0);
                                   LinkIn(program, "job2.twd", "day1/job.twt");
                               },
                               kExitOutputNotWritable, "day1/job2.twd"}),
    [](const ::testing::TestParamInfo<ChangeWhileRunningCase>& info) { return std::string(info.param.name); });

struct CommandLineCase
{
    const char* name;
    // The arguments after the switch, given the test's job file.
    std::function<QList<QByteArray>(const QString& job)> arguments;
    int exitCode;
    const char* told;
};

class CommandLines : public CorrelateExportClose, public ::testing::WithParamInterface<CommandLineCase>
{
};

// What the unattended run makes of the job file named after its switch,
// and the one line on standard error that says so; the job stays as it was.
TEST_P(CommandLines, EndWithTheirCodeAndSayWhy)
{
    const CommandLineCase& row = GetParam();
    m_program.WriteSettings(false);
    const QString job = MakeJob(ShortJob());
    QFile jobFile(job);
    ASSERT_TRUE(jobFile.open(QIODevice::ReadOnly));
    const QByteArray saved = jobFile.readAll();
    jobFile.close();
    const ProgramFolder::Run run =
        m_program.Start(QList<QByteArray>{QByteArrayLiteral("CorrelateExportClose")} + row.arguments(job));
    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, row.exitCode) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count(row.told), 1) << run.errors.toStdString();
    ASSERT_TRUE(jobFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(jobFile.readAll(), saved) << "the job is never written over";
}

// The job file under another name in the same folder, the same file.
QByteArray LinkedJob(const QString& job, const QByteArray& name)
{
    const QByteArray link = QFile::encodeName(QFileInfo(job).absolutePath()) + '/' + name;
    EXPECT_EQ(::link(QFile::encodeName(job).constData(), link.constData()), 0) << name.toStdString();
    return link;
}

// A symbolic link at `link` (a name in the job's folder) to `target`, as
// given: a relative target is read from the link's own folder.
QByteArray SymbolicLink(const QString& job, const QByteArray& target, const QByteArray& link)
{
    const QByteArray path = QFile::encodeName(QFileInfo(job).absolutePath()) + '/' + link;
    EXPECT_EQ(::symlink(target.constData(), path.constData()), 0) << link.toStdString();
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLines,
    ::testing::Values(
        CommandLineCase{"AnAbsoluteNameAtTheRootIsAJobFile", [](const QString&) { return QList<QByteArray>{"/nojob.twd"}; },
                        kExitJobNotOpened, "could not be opened"},
        CommandLineCase{"AnEmptyArgumentNamesNoJob", [](const QString&) { return QList<QByteArray>{""}; },
                        kExitNoJobFile, "exit code 2"},
        CommandLineCase{"AJobNamedLikeItsTopographyFileIsNotRun",
                        [](const QString& job) { return QList<QByteArray>{LinkedJob(job, "job.twt")}; },
                        kExitOutputNotWritable, "would take the place of the job file itself"},
        CommandLineCase{"ARelativeLinkOfTheTopographysNameIsNotRun",
                        [](const QString& job) {
                            SymbolicLink(job, "job.twd", "job.twt");
                            return QList<QByteArray>{QFile::encodeName(job)};
                        },
                        kExitOutputNotWritable, "would take the place of the job file itself"},
        CommandLineCase{"AnAbsoluteLinkOfTheTopographysNameIsNotRun",
                        [](const QString& job) {
                            SymbolicLink(job, QFile::encodeName(job), "job.twt");
                            return QList<QByteArray>{QFile::encodeName(job)};
                        },
                        kExitOutputNotWritable, "would take the place of the job file itself"},
        CommandLineCase{"BothNamesLinksIntoAnotherFolderAreNotRun",
                        [](const QString& job) {
                            EXPECT_TRUE(QDir(QFileInfo(job).absolutePath()).mkdir(QStringLiteral("links")));
                            SymbolicLink(job, QFile::encodeName(job), "links/job.twt");
                            return QList<QByteArray>{SymbolicLink(job, "../job.twd", "links/job.twd")};
                        },
                        kExitOutputNotWritable, "would take the place of the job file itself"},
        // Latin-1 bytes where file names are UTF-8: the file exists, but no
        // file call of the toolkit reaches a name it cannot decode.
        CommandLineCase{"ANameInAnotherEncodingIsToldAsSuch",
                        [](const QString& job) { return QList<QByteArray>{LinkedJob(job, "caf\xe9.twd")}; },
                        kExitJobNotOpened, "not in the encoding of this system's file names"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}
