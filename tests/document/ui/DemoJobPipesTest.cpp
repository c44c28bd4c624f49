// The demo job's pipes against the shipped pipe-materials database: every
// pipe's material and diameter range are there, so its Pipe Properties can be
// confirmed and the printed pipe table names them; its velocities are typed
// and marked so.
#include "../PipeDatabaseFixture.h"
#include "fixtures/Picture.h"
#include "fixtures/TempFolder.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/PipeDatabaseVelocities.h"
#include "document/PipeDiameterTbl.h"
#include "document/PipeMaterialTbl.h"
#include "document/ui/BellvaneDoc.h"
#include "document/ui/PipePropertiesDlg.h"
#include "platform/settings/MemoryRegistry.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QComboBox>

#include <gtest/gtest.h>

using tw::test::ScopedPipeDatabase;

namespace {

class DemoJobPipesTest : public ::testing::Test
{
protected:
    DemoJobPipesTest() { settings->jobMeasurementUnits = 0; }
    ~DemoJobPipesTest() override { SetAppSettings(nullptr); }

    // The pipes of the job the options make, as a job file holds them.
    QList<PipeRecord> PipesOfJob(const CDemoJobMaker::Options& options)
    {
        const QString path = folder.filePath(QStringLiteral("demo.twd"));
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(path, &error)) << error.toStdString();
        CBellvaneDoc job;
        EXPECT_TRUE(job.OnOpenDocument(path));
        return job.GetPipeNetwork().pipes;
    }

    tw::test::TempFolder folder{true};
    tw::settings::MemoryRegistry registry;
    std::unique_ptr<CAppSettings> settings = CreateAppSettings(registry);
    ScopedPipeDatabase database;
};

TEST_F(DemoJobPipesTest, EveryPipeIsOfAMaterialAndDiameterTheShippedDatabaseHolds)
{
    CDemoJobMaker::Options t;
    t.withRecordings = false;
    CDemoJobMaker::Options meshedMain = t;
    meshedMain.chainLoggers = 3;
    meshedMain.meshJoins = 3;
    CDemoJobMaker::Options shapedMain = t;
    shapedMain.chainLoggers = 2;
    shapedMain.leakPipe = 0;
    shapedMain.shape = CMeshShape::Kind::Grid;
    shapedMain.shapePipes = 20;

    CPipeDatabaseVelocities velocities;
    ASSERT_TRUE(velocities.Open(nullptr));
    CPipeMaterialTbl materials;
    CPipeDiameterTbl diameters;
    materials.Open();
    diameters.Open();
    for (const CDemoJobMaker::Options& options : {t, meshedMain, shapedMain}) {
        const QList<PipeRecord> pipes = PipesOfJob(options);
        ASSERT_FALSE(pipes.isEmpty());
        for (qsizetype i = 0; i < pipes.size(); ++i) {
            SCOPED_TRACE(i);
            const PipeRecord& pipe = pipes[i];
            QString text;
            EXPECT_TRUE(materials.GetDescription(pipe.materialId, text)) << pipe.materialId;
            EXPECT_TRUE(diameters.GetRangeText(pipe.diameterRangeId, 0, text)) << pipe.diameterRangeId;
            EXPECT_TRUE(velocities.Velocity(pipe.materialId, pipe.diameterRangeId, nullptr).has_value());
            EXPECT_EQ(pipe.velocityFromDatabase, 0) << "the simulated travel times use the typed velocity";
        }
    }
}

// Each pipe of the T opens in Pipe Properties with its material and diameter
// listed and its own velocity, and OK confirms it unchanged.
TEST_F(DemoJobPipesTest, PipePropertiesConfirmEveryPipeOfTheT)
{
    // In the user's words, for the pictures.
    CWordTable& words = *settings->GetWordTable();
    ASSERT_EQ(words.ReadWordFile(QStringLiteral(TW_PROGRAM_DIR), QStringLiteral("twhlword"), 0, words.GetCount()),
              CWordTable::kNoLanguageSelected);
    CDemoJobMaker::Options options;
    options.withRecordings = false;
    const QList<PipeRecord> pipes = PipesOfJob(options);
    ASSERT_EQ(pipes.size(), CDemoJobMaker::Pipes().size());
    EXPECT_EQ(pipes[0].soundVelocity, 1250.0f) << "101-102";
    for (qsizetype i = 0; i < pipes.size(); ++i) {
        const PipeRecord& pipe = pipes[i];
        CPipePropertiesDlg dialog;
        dialog.m_materialId = pipe.materialId;
        dialog.m_diameterId = pipe.diameterRangeId;
        dialog.m_length = pipe.length;
        dialog.m_velocity = pipe.soundVelocity;
        dialog.m_velocityFromDatabase = pipe.velocityFromDatabase != 0;
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_GE(dialog.materialList()->currentIndex(), 0);
        EXPECT_GE(dialog.diameterList()->currentIndex(), 0);
        dialog.show();
        EXPECT_TRUE(tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-demo-p%1").arg(i + 1)));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_velocity, pipe.soundVelocity);
        EXPECT_EQ(dialog.m_materialId, pipe.materialId);
        EXPECT_EQ(dialog.m_diameterId, pipe.diameterRangeId);
    }
}

}
