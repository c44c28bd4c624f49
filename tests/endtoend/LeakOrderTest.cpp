// One job gives one topography file, byte for byte: whether its pairs are
// correlated one after the other or side by side ("Use Multi-thread"),
// unattended by the real program or in the exhaustive window, and after a
// Stop and a Restart. The leak lines stand in the order of one thread's
// walk however the threads' runs happen to end.

#include "endtoend/ProgramFolder.h"

#include "common/AppSettings.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationToolBar.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PrintGrid.h"
#include "document/ModelTestSupport.h"
#include "document/PipeDatabaseFixture.h"
#include "document/ui/BellvaneDoc.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWindowRunTimeoutMs = 180000;

bool AnyCellRunning(const CExhaustiveCorrelationView& view)
{
    const CPrintGrid* grid = view.GetGrid();
    for (int row = 1; row < grid->getRowCount(); ++row) {
        for (int column = 0; column < grid->getColumnCount(); ++column) {
            const auto* cell = dynamic_cast<const CCorrelationGridCell*>(grid->getCell(row, column));
            if (cell && cell->IsRunning())
                return true;
        }
    }
    return false;
}

class OneJobOneTopography : public ::testing::Test
{
protected:
    // The job of the field report: four loggers along one main, four
    // recording times of a minute.
    void SetUp() override
    {
        GetAppSettings()->LoadDefaultsAndConfig();
        GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
        CDemoJobMaker::Options options;
        options.chainLoggers = 4;
        options.recordingCount = 4;
        options.seconds = 60.0;
        QString error;
        ASSERT_TRUE(CDemoJobMaker(options).Write(m_job, &error)) << error.toStdString();
    }

    // The program's CorrelateExportClose run and the file it leaves beside
    // the job.
    QByteArray Unattended(bool multiThread)
    {
        const QString topography = m_program.filePath(QStringLiteral("job.twt"));
        QFile::remove(topography);
        m_program.WriteSettings(multiThread);
        const tw::test::ProgramFolder::Run run = m_program.CorrelateExportClose(m_job);
        EXPECT_TRUE(run.finished) << "the run ends by itself";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return tw::test::ReadWholeFile(topography);
    }

    // The exhaustive window's run in this process and the export the
    // user's Save Topography writes after it. With `stopAfterCells`, Stop
    // is pressed once that many cells have ended, then Restart.
    QByteArray InTheWindow(bool multiThread, int stopAfterCells)
    {
        GetAppSettings()->useMultiThread = multiThread ? 1 : 0;
        // Each cell that ends asks for its pair's window: the moment to
        // count it.
        GetAppSettings()->popupSignificantCorrelations = stopAfterCells > 0 ? 1 : 0;
        // A job goes with the last of its views.
        const QPointer<CBellvaneDoc> document = new CBellvaneDoc;
        EXPECT_TRUE(document->OnOpenDocument(m_job));
        int cellsBeforeStop = stopAfterCells;
        QPointer<CExhaustiveCorrelationFrame> frame;
        // As the job view opens it: the run starts with the window.
        frame = CExhaustiveCorrelationFrame::Open(document, CExhaustiveCorrelationView::kHighResolution, nullptr,
                                                  nullptr, [&](CCorrelationGridCell&) {
                                                      if (cellsBeforeStop > 0 && --cellsBeforeStop == 0)
                                                          frame->GetToolBar()->GetStopAction()->trigger();
                                                  });
        CExhaustiveCorrelationView* view = frame->GetView();
        if (stopAfterCells > 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return view->IsStopped() && !AnyCellRunning(*view); },
                                        kWindowRunTimeoutMs));
            EXPECT_FALSE(view->IsRunEnded()) << "stopped part of the way";
            frame->GetToolBar()->GetRestartAction()->trigger();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->IsRunEnded(); }, kWindowRunTimeoutMs));
        const QString topography = m_folder.filePath(QStringLiteral("window.twt"));
        EXPECT_TRUE(document->WriteTopographyFile(topography));
        delete frame.data();
        delete document.data();
        return tw::test::ReadWholeFile(topography);
    }

    tw::test::ScopedModelSettings m_settings;
    tw::test::ScopedPipeDatabase m_database;
    tw::test::TempFolder m_folder;
    tw::test::ProgramFolder m_program;
    const QString m_job = m_program.filePath(QStringLiteral("job.twd"));
};

TEST_F(OneJobOneTopography, EveryRunInEitherModeWritesTheSameFile)
{
    const QByteArray walked = Unattended(false);
    ASSERT_TRUE(walked.contains("[Leaks]")) << walked.toStdString();

    const struct
    {
        const char* what;
        bool multiThread;
        bool unattended;
        int stopAfterCells;
    } runs[] = {
        {"unattended, one pair after the other, again", false, true, 0},
        {"unattended, side by side", true, true, 0},
        {"unattended, side by side, again", true, true, 0},
        {"unattended, side by side, a third time", true, true, 0},
        {"in the window, one pair after the other", false, false, 0},
        {"in the window, one pair after the other, stopped and restarted", false, false, 3},
        {"in the window, side by side", true, false, 0},
        {"in the window, side by side, stopped and restarted", true, false, 3},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const QByteArray written =
            run.unattended ? Unattended(run.multiThread) : InTheWindow(run.multiThread, run.stopAfterCells);
        EXPECT_EQ(written.toStdString(), walked.toStdString());
    }
}

}
