#include "ShellFixture.h"

#include "app/ExitCode.h"
#include "tools/demojob/DemoJobMaker.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::test {
namespace {

// The program itself, offscreen, with every per-user file in a folder of
// the test's own. The word file there keeps the program in that folder,
// where its settings file goes, instead of moving into its own folder.
class ProgramRun : public ::testing::Test
{
protected:
    ProgramRun() { QFile::copy(QStringLiteral(TW_PROGRAM_DIR "/twhlword.eng"), m_folder.filePath("twhlword.eng")); }

    int Run(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_folder.path());
        environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
        environment.insert("ODBCINI", m_folder.filePath("odbc.ini"));
        // Without one the toolkit's note that it is missing comes before
        // anything the program says.
        environment.insert("XDG_RUNTIME_DIR", m_folder.path());
        if (m_processLimit > 0 && ::geteuid() == 0)
            environment.insert("XDG_RUNTIME_DIR", RuntimeFolderOfLimitedUser());
        QProcess program;
        program.setProcessEnvironment(environment);
        // A crash leaves no core in the test's folder or elsewhere.
        program.setChildProcessModifier([limit = m_addressSpace, processes = m_processLimit, user = m_limitedUser] {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (limit > 0) {
                const rlimit addressSpace{rlim_t(limit), rlim_t(limit)};
                ::setrlimit(RLIMIT_AS, &addressSpace);
            }
            if (processes > 0) {
                const rlimit processLimit{rlim_t(processes), rlim_t(processes)};
                ::setrlimit(RLIMIT_NPROC, &processLimit);
                // The superuser is above that limit: the program runs as
                // a user without rights, whose processes it counts.
                if (::geteuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0))
                    ::_exit(kChildSetupFailed);
            }
        });
        program.setWorkingDirectory(m_folder.path());
        program.start(QStringLiteral(TW_PROGRAM_DIR "/Tidewhirl"), arguments);
        EXPECT_TRUE(program.waitForFinished(60000)) << "the unattended run must never wait";
        m_errors = QString::fromLocal8Bit(program.readAllStandardError());
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // One the user without rights owns, in the test's folder: without it
    // the toolkit makes one of its own outside.
    QString RuntimeFolderOfLimitedUser() const
    {
        const QString runtime = m_folder.filePath("runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(m_folder.path(), QFile::permissions(m_folder.path()) | QFile::ExeOther);
        const QByteArray path = QFile::encodeName(runtime);
        EXPECT_EQ(::chown(path.constData(), m_limitedUser, m_limitedUser), 0);
        EXPECT_EQ(::chmod(path.constData(), 0700), 0);
        return runtime;
    }

    TempFolder m_folder;
    QString m_errors;
    // The program's address-space limit in bytes; none when 0.
    qint64 m_addressSpace = 0;
    // The limit on the processes and threads of the user the program runs
    // as; none when 0.
    int m_processLimit = 0;
    // The user without rights a limited program runs as when the tests run
    // as the superuser. The limit counts every process of that user, so
    // tests that may run at once each take a user no other process has.
    uid_t m_limitedUser = 65534;
    static constexpr int kChildSetupFailed = 120;
};

TEST_F(ProgramRun, CorrelateExportCloseWithoutAJobFile)
{
    EXPECT_EQ(Run({"CorrelateExportClose"}), kExitNoJobFile) << m_errors.toStdString();
}

TEST_F(ProgramRun, CorrelateExportCloseWithAJobThatDoesNotOpen)
{
    m_folder.write("Damaged.twd", "not a job");
    const QString part = m_folder.filePath("Part.twd");
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(part, &error)) << error.toStdString();
    const std::optional<DamagedChunk> damage = DamagePartWay(part);
    ASSERT_TRUE(damage);
    const struct {
        const char* job;
        QString reason;
    } cases[] = {
        // A damaged job: the line says where the damage is, wherever it is.
        {"Damaged", "The job file " + m_folder.filePath("Damaged.twd")
                        + " is damaged at byte 0 (chunk 1) and was not opened. The chunk runs past the end of the file."},
        // The file and why, after the sentence, as for every file refused.
        {"Missing", "The job file could not be opened or is damaged. " + m_folder.filePath("Missing.twd")
                        + ": No such file or directory"},
        {"Part", QStringLiteral("The job file %1 is damaged at byte %2 (chunk %3) and was not opened. The chunk runs "
                                "past the end of the file.")
                     .arg(part)
                     .arg(damage->offset)
                     .arg(damage->number)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        EXPECT_EQ(Run({"CorrelateExportClose", m_folder.filePath(QLatin1String(c.job) + ".twd")}),
                  kExitJobNotOpened)
            << m_errors.toStdString();
        EXPECT_FALSE(QFile::exists(m_folder.filePath(QLatin1String(c.job) + ".twt"))) << "nothing is written";
        const QStringList lines = m_errors.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << "the reason is the one line: " << m_errors.toStdString();
        EXPECT_TRUE(lines[0].endsWith(c.reason)) << m_errors.toStdString();
        EXPECT_FALSE(lines[0].contains("has been opened")) << m_errors.toStdString();
    }
}

// The program under a real address-space limit, swept from where it does
// not even start up to where the whole run fits. Every run ends by itself,
// without a crash, with an exit code and the lines that say why; a run that
// ends with 0 has written what an unlimited run writes, byte for byte, and
// any other run leaves an older topography file as it was. The job lies in
// a folder whose name is not Latin, which every line names whole. Where the
// limits fall depends on the machine (its libraries, its number of cores),
// so the limit at which the job just fits is searched for first.
TEST_F(ProgramRun, CorrelateExportCloseUnderAnAddressSpaceLimit)
{
    CDemoJobMaker::Options options;
    options.chainLoggers = 4;
    options.recordingCount = 4;
    options.seconds = 60;
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("работа")));
    const QString job = m_folder.filePath(QStringLiteral("работа/mid.twd"));
    const QString topography = m_folder.filePath(QStringLiteral("работа/mid.twt"));
    QString error;
    ASSERT_TRUE(CDemoJobMaker(options).Write(job, &error)) << error.toStdString();
    const qint64 jobBytes = QFileInfo(job).size();
    constexpr qint64 kMiB = 1 << 20;
    // The system's loader ends the program before it begins where the
    // limit does not hold its libraries.
    constexpr int kLoaderFailed = 127;

    ASSERT_EQ(Run({"CorrelateExportClose", job}), kExitDone) << m_errors.toStdString();
    const QByteArray whole = m_folder.read(QStringLiteral("работа/mid.twt"));
    ASSERT_TRUE(whole.contains("[Leaks]"));
    const QByteArray older = "[FileType]\r\nan older topography file\r\n";

    bool shortOfMemory = false;
    const auto runAt = [&](qint64 limit) {
        SCOPED_TRACE(limit / kMiB);
        m_addressSpace = limit;
        m_folder.write(QStringLiteral("работа/mid.twt"), older);
        const int code = Run({"CorrelateExportClose", job});
        const QStringList lines = m_errors.split('\n', Qt::SkipEmptyParts);
        const QByteArray written = m_folder.read(QStringLiteral("работа/mid.twt"));
        if (code == kExitDone)
            EXPECT_TRUE(written == whole) << "exit 0 is the whole result, not " << written.count('\n') << " of its "
                                          << whole.count('\n') << " lines";
        else
            EXPECT_TRUE(written == older) << "exit " << code << " leaves the older file whole";
        const QString notOpened =
            QStringLiteral("Tidewhirl: The job %1 could not be opened: there is not enough memory to hold it.").arg(job);
        switch (code) {
        case kLoaderFailed:
            EXPECT_TRUE(m_errors.contains("error while loading shared libraries")) << m_errors.toStdString();
            break;
        case kExitStartupFailed:
            EXPECT_EQ(lines, QStringList{"Tidewhirl: there is not enough memory to start the program."});
            break;
        case kExitJobNotOpened:
            if (lines == QStringList{notOpened})
                break;
            // Opened, but pairs of it did not fit: each is named, with the
            // memory that was lacking.
            EXPECT_FALSE(lines.isEmpty());
            for (const QString& line : lines) {
                EXPECT_TRUE(line.contains(QLatin1String(" failed: ")) || line.contains(QLatin1String("could not go on")))
                    << line.toStdString();
                EXPECT_TRUE(line.endsWith(QLatin1String("not enough memory"))
                            || line.endsWith(QLatin1String("not enough memory; nothing was written")))
                    << line.toStdString();
            }
            shortOfMemory = true;
            break;
        case kExitDone: EXPECT_TRUE(lines.isEmpty()) << m_errors.toStdString(); break;
        default: ADD_FAILURE() << "exit " << code << ": " << m_errors.toStdString();
        }
        return std::pair(code, lines);
    };
    const auto jobFits = [&](const std::pair<int, QStringList>& run) {
        return run.first == kExitDone || (run.first == kExitJobNotOpened && !run.second.isEmpty()
                                          && !run.second.front().contains(QLatin1String("could not be opened")));
    };

    // The job alone would fill this.
    qint64 tooSmall = jobBytes;
    qint64 enough = jobBytes + 2048 * kMiB;
    while (enough - tooSmall > 8 * kMiB) {
        const qint64 middle = (tooSmall + enough) / 2;
        (jobFits(runAt(middle)) ? enough : tooSmall) = middle;
    }
    EXPECT_EQ(runAt(enough - jobBytes / 2).first, kExitJobNotOpened);
    // From the least limit the job opens in, upwards: the correlation finds
    // room for less and less of its work, then for all of it. A result that
    // came out whole only by chance still counts, so the sweep goes on a
    // good way past the first one.
    int wholeRuns = 0;
    for (qint64 limit = enough; wholeRuns < 4 && limit < enough + 1024 * kMiB; limit += 8 * kMiB)
        wholeRuns += runAt(limit).first == kExitDone ? 1 : 0;
    EXPECT_EQ(wholeRuns, 4) << "enough memory gives the whole result";
    EXPECT_TRUE(shortOfMemory) << "no limit left the job's pairs short of memory";
}

// A limit on the user's processes and threads that lets the program start
// but leaves no thread for the correlation: each pair is named with that
// limit, the run ends as one short of memory and writes nothing. The least
// limit the program starts in is searched for, counting from 1.
TEST_F(ProgramRun, CorrelateExportCloseUnderAProcessLimit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the limit counts every process of the user running the tests, a number that changes "
                        "while they run; as the superuser the program runs as a user of its own";
    const QString job = m_folder.filePath("Job.twd");
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(job, &error)) << error.toStdString();
    const QByteArray older = "[FileType]\r\nan older topography file\r\n";
    m_folder.write("Job.twt", older);
    // Open to the user the program runs as.
    for (const QString& name : {QString(), QStringLiteral("Job.twd"), QStringLiteral("Job.twt"),
                                QStringLiteral("twhlword.eng")})
        ASSERT_TRUE(QFile::setPermissions(m_folder.filePath(name), QFile::Permissions(0x7777)));

    m_limitedUser = 65533;
    int code = kExitStartupFailed;
    for (m_processLimit = 1; code == kExitStartupFailed && m_processLimit < 256; ++m_processLimit)
        code = Run({"CorrelateExportClose", job});
    ASSERT_EQ(code, kExitNotEnoughMemory) << m_errors.toStdString();
    int pairLines = 0;
    for (const QString& line : m_errors.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("QStandardPaths:")))
            continue;
        EXPECT_TRUE(line.endsWith(QLatin1String(" failed: no thread could be started for the correlation: the "
                                                "system's limit on the user's processes and threads is reached")))
            << line.toStdString();
        ++pairLines;
    }
    EXPECT_GT(pairLines, 0);
    EXPECT_EQ(m_folder.read("Job.twt"), older) << "nothing is written";
}

// The system's limit on a user's processes and threads stops the program
// from starting: the line says so, not that memory ran out.
TEST_F(ProgramRun, AProcessLimitOnThreadsIsToldAsSuch)
{
    m_processLimit = 1;
    EXPECT_EQ(Run({"CorrelateExportClose", m_folder.filePath("Missing.twd")}), kExitStartupFailed)
        << m_errors.toStdString();
    EXPECT_TRUE(m_errors.contains("Tidewhirl: the system's limit on the user's processes and threads leaves no room "
                                  "for the threads the program needs to start."))
        << m_errors.toStdString();
    EXPECT_FALSE(m_errors.contains("not enough memory")) << m_errors.toStdString();
}

}
}
