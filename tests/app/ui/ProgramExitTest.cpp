#include "ShellFixture.h"

#include "app/ExitCode.h"
#include "tools/demojob/DemoJobMaker.h"

#include "fixtures/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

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
        program.setWorkingDirectory(m_folder.path());
        program.start(QStringLiteral(TW_PROGRAM_DIR "/Tidewhirl"), arguments);
        EXPECT_TRUE(program.waitForFinished(60000)) << "the unattended run must never wait";
        m_errors = QString::fromLocal8Bit(program.readAllStandardError());
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    TempFolder m_folder;
    QString m_errors;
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

}
}
