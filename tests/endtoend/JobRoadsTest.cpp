// One job, one result: the demo job's leak lines, as the real program's
// unattended run exports them, are the same file byte for byte whichever
// road the job took in the user's hands between two runs.

#include "endtoend/ProgramFolder.h"

#include "document/ModelTestSupport.h"
#include "document/PipeDatabaseFixture.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/ScriptedMessages.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class JobRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(CDemoJobMaker().Write(m_job, &error)) << error.toStdString();
        m_program.WriteSettings(false);
    }

    // The program's CorrelateExportClose run on `job` and the topography
    // file it leaves beside it.
    QByteArray Unattended(const QString& job) const
    {
        const QString topography = CBellvaneDoc::TopographyPathFor(job);
        QFile::remove(topography);
        const tw::test::ProgramFolder::Run run = m_program.CorrelateExportClose(job);
        EXPECT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return tw::test::ReadWholeFile(topography);
    }

    // The demo job opened in this process as a user opens it, taken along
    // `road`; the file the job is in afterwards.
    QString Take(const std::function<void(CBellvaneDoc&)>& road) const
    {
        CBellvaneDoc job;
        EXPECT_TRUE(job.OnOpenDocument(m_job));
        job.SetPathName(m_job, false);
        road(job);
        return job.GetPathName();
    }

    QString FilePath(const char* name) const { return m_program.filePath(QLatin1String(name)); }

    tw::test::ScopedModelSettings m_settings;
    // The job in this process reads the tables the program reads.
    tw::test::ScopedPipeDatabase m_database;
    tw::test::ScriptedMessages m_messages;
    tw::test::ProgramFolder m_program;
    const QString m_job = m_program.filePath(QStringLiteral("demo.twd"));
};

TEST_F(JobRoads, TheDemoJobGivesTheSameLeaksAfterEveryRoad)
{
    const QByteArray made = Unattended(m_job);
    ASSERT_TRUE(made.contains("[Leaks]")) << made.toStdString();

    const struct
    {
        const char* what;
        std::function<void(CBellvaneDoc&)> road;
    } roads[] = {
        {"Save, then reopened", [](CBellvaneDoc& job) { EXPECT_TRUE(job.DoFileSave()); }},
        {"Save As another job",
         [this](CBellvaneDoc& job) {
             m_messages.expectFileChoice(tw::ui::FileRequest::SaveFile, FilePath("copy.twd"));
             EXPECT_TRUE(job.DoSave(QString()));
             EXPECT_EQ(job.GetPathName(), FilePath("copy.twd"));
         }},
        {"Save Topography, Load Topography of that file, Save, then reopened",
         [this](CBellvaneDoc& job) {
             m_messages.expectFileChoice(tw::ui::FileRequest::SaveFile, FilePath("layout.twt"));
             EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandSaveTopography));
             m_messages.expectFileChoice(tw::ui::FileRequest::OpenFile, FilePath("layout.twt"));
             EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandLoadTopography));
             EXPECT_TRUE(job.IsModified());
             EXPECT_TRUE(job.DoFileSave());
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        EXPECT_EQ(Unattended(Take(road.road)).toStdString(), made.toStdString());
    }
}

}
