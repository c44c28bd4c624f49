#include "app/ExitCode.h"

#include "fixtures/TempFolder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace tw::test {
namespace {

// The program itself, offscreen, with every per-user file in a folder of
// the test's own.
class ProgramRun : public ::testing::Test
{
protected:
    int Run(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_folder.path());
        environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
        environment.insert("ODBCINI", m_folder.filePath("odbc.ini"));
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
    EXPECT_EQ(Run({"CorrelateExportClose", m_folder.filePath("Damaged.twd")}), kExitJobNotOpened)
        << m_errors.toStdString();
    EXPECT_FALSE(QFile::exists(m_folder.filePath("Damaged.twt"))) << "nothing is written";
    EXPECT_TRUE(m_errors.contains("The job file could not be opened or is damaged.")) << m_errors.toStdString();
    EXPECT_EQ(Run({"CorrelateExportClose", m_folder.filePath("Missing.twd")}), kExitJobNotOpened);
}

}
}
