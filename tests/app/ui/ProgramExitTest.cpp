#include "ShellFixture.h"

#include "app/ExitCode.h"
#include "tools/demojob/DemoJobMaker.h"

#include "fixtures/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/resource.h>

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
        QProcess program;
        program.setProcessEnvironment(environment);
        // A crash leaves no core in the test's folder or elsewhere.
        program.setChildProcessModifier([limit = m_addressSpace] {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (limit > 0) {
                const rlimit addressSpace{rlim_t(limit), rlim_t(limit)};
                ::setrlimit(RLIMIT_AS, &addressSpace);
            }
        });
        program.setWorkingDirectory(m_folder.path());
        program.start(QStringLiteral(TW_PROGRAM_DIR "/Tidewhirl"), arguments);
        EXPECT_TRUE(program.waitForFinished(60000)) << "the unattended run must never wait";
        m_errors = QString::fromLocal8Bit(program.readAllStandardError());
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    TempFolder m_folder;
    QString m_errors;
    // The program's address-space limit in bytes; none when 0.
    qint64 m_addressSpace = 0;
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
        {"Damaged", "The job file could not be opened or is damaged."},
        {"Missing", "The job file could not be opened or is damaged."},
        // What came before the damage would give results that look whole:
        // the line says where the damage is and that nothing was opened.
        {"Part", QStringLiteral("The job file %1 is damaged at byte %2 (chunk %3) and was not opened.")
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

// A job read under a real address-space limit: too little for the job is a
// job that could not be opened; enough for the job but not for the threads
// of the correlation still ends the run. Where the limit falls between the
// two depends on the machine (its libraries, its number of cores), so the
// limit at which the job just fits is searched for first.
TEST_F(ProgramRun, CorrelateExportCloseUnderAnAddressSpaceLimit)
{
    CDemoJobMaker::Options options;
    options.chainLoggers = 4;
    options.recordingCount = 8;
    options.seconds = 120;
    const QString job = m_folder.filePath("Large.twd");
    const QString topography = m_folder.filePath("Large.twt");
    QString error;
    ASSERT_TRUE(CDemoJobMaker(options).Write(job, &error)) << error.toStdString();
    const qint64 jobBytes = QFileInfo(job).size();
    constexpr qint64 kMiB = 1 << 20;
    // The system's loader ends the program before it begins where the
    // limit does not hold its libraries.
    constexpr int kLoaderFailed = 127;

    bool threadRefused = false;
    // Every run ends by itself, without a crash, with an exit code and the
    // lines that say why.
    const auto runAt = [&](qint64 limit) {
        SCOPED_TRACE(limit / kMiB);
        m_addressSpace = limit;
        QFile::remove(topography);
        const int code = Run({"CorrelateExportClose", job});
        const QStringList lines = m_errors.split('\n', Qt::SkipEmptyParts);
        switch (code) {
        case kLoaderFailed:
            EXPECT_TRUE(m_errors.contains("error while loading shared libraries")) << m_errors.toStdString();
            break;
        case kExitStartupFailed:
            EXPECT_EQ(lines, QStringList{"Tidewhirl: there is not enough memory to start the program."});
            break;
        case kExitJobNotOpened:
            EXPECT_EQ(lines, QStringList{QStringLiteral("Tidewhirl: The job %1 could not be opened: there is not "
                                                        "enough memory to hold it.")
                                             .arg(job)});
            EXPECT_FALSE(QFile::exists(topography)) << "nothing is written";
            break;
        case kExitRunFailed:
        case kExitDone:
            for (const QString& line : lines)
                threadRefused |= line.endsWith(QLatin1String("no thread could be started for the correlation: not "
                                                             "enough memory"));
            break;
        default: ADD_FAILURE() << "exit " << code << ": " << m_errors.toStdString();
        }
        return code;
    };
    const auto jobFits = [](int code) {
        return code != kLoaderFailed && code != kExitStartupFailed && code != kExitJobNotOpened;
    };

    // The job alone would fill this.
    qint64 tooSmall = jobBytes;
    qint64 enough = jobBytes + 2048 * kMiB;
    ASSERT_EQ(runAt(enough), kExitDone);
    while (enough - tooSmall > 8 * kMiB) {
        const qint64 middle = (tooSmall + enough) / 2;
        (jobFits(runAt(middle)) ? enough : tooSmall) = middle;
    }
    EXPECT_EQ(runAt(enough - jobBytes / 2), kExitJobNotOpened);
    // Just above the job's need the correlation threads find less and less
    // room: none, then some of them; the run ends either way.
    for (qint64 limit = enough; limit < enough + 128 * kMiB; limit += 16 * kMiB)
        EXPECT_TRUE(jobFits(runAt(limit)));
    EXPECT_TRUE(threadRefused) << "no limit left the correlation without a thread";
}

}
}
