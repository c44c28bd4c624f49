/*
 * Runs the correlation progress dialog on a synthetic pair of recordings and checks how each run
 * ends: done, failed or cancelled. RunCorrelation returns only when the run is over, so whatever
 * must happen during a run hangs on the progress bar's signal or on a worker that holds itself
 * back. The fixture installs a small word table, from which the dialog takes its texts, before a
 * dialog is built.
 */
#include "correlation/ui/CorrelationProgressDlg.h"

#include "common/WordTable.h"

#include "SyntheticPair.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr float kRate = 4800.0f;
constexpr int kSampleCount = 48000;

// Holds its first run at the first prepared segment until the run is told to
// stop, so a cancel always lands while segments are being prepared.
class HoldingWorker : public CCorrelationWorker
{
public:
    HoldingWorker() : CCorrelationWorker(1, 0, 3, 0, false) {}
    // The thread has to end here and not in the base destructor, since it may still be in the
    // override below, which uses a member of this class.
    ~HoldingWorker() override { StopThread(); }

    void SetProgress(int percent) override
    {
        CCorrelationWorker::SetProgress(percent);
        // The base call above comes first so that the progress is passed on before the hold. Below
        // 10 percent the flag is not touched; the exchange then clears it, so only one run is ever
        // held.
        if (percent >= 10 && m_holdFirstRun.exchange(false)) {
            while (!IsStopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    std::atomic<bool> m_holdFirstRun{true};
};

class CorrelationProgressDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_words.Load({{"none", 0, 500}});
        m_words.SetString(177, "Cross Correlating...");
        m_words.SetString(426, "Cancelling...");
        m_words.SetString(448, "Cancel");
        SetWordTable(&m_words);
    }
    // The table is a member of the fixture, so the global pointer to it is cleared before the
    // fixture goes.
    void TearDown() override { SetWordTable(nullptr); }

    static void SetUpLeakRun(CCorrelationWorker& worker)
    {
        // Made once and shared by the tests; each worker gets its own copy of the samples.
        static const SyntheticPair pair = MakeDelayedPair(kSampleCount, 37, 0.5, 99u);
        worker.SetRecordings(std::make_shared<const std::vector<std::int16_t>>(pair.recording1),
                             std::make_shared<const std::vector<std::int16_t>>(pair.recording2),
                             kSampleCount, kRate);
        worker.SetPipe(100.0f, 1250.0f, false, 2);
        worker.SetBand(FrequencyBand(300, 1500));
    }

    CWordTable m_words;
};

TEST_F(CorrelationProgressDlgTest, CompletedRunReturnsDoneWithTheBarFull)
{
    CCorrelationProgressDlg dialog(1, 0, 3, 0);
    SetUpLeakRun(dialog.GetWorker());
    EXPECT_EQ(dialog.RunCorrelation(), kCorrelationDone);
    EXPECT_EQ(dialog.GetProgressBar()->value(), 100);
    EXPECT_EQ(dialog.GetTextLabel()->text(), "Cross Correlating...");
    EXPECT_EQ(dialog.GetCancelButton()->text(), "Cancel");
    EXPECT_TRUE(dialog.GetWorker().GetResult());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CorrelationProgressDlgTest, FailedRunReturnsFailedAndKeepsNoResult)
{
    CCorrelationProgressDlg dialog(1, 0, 3, 0);
    SetUpLeakRun(dialog.GetWorker());
    // Replaces the length of 100 set just before with zero, which makes the run fail.
    dialog.GetWorker().SetPipe(0.0f, 1250.0f, false, 2);
    EXPECT_EQ(dialog.RunCorrelation(), kCorrelationFailed);
    EXPECT_FALSE(dialog.GetWorker().GetResult());
}

TEST_F(CorrelationProgressDlgTest, EscapeCancelsTheRunAndTheNextRunOfTheSameDialogCompletes)
{
    CCorrelationProgressDlg dialog(std::make_unique<HoldingWorker>());
    SetUpLeakRun(dialog.GetWorker());
    QString textWhenCancelled;
    bool cancelled = false;
    // The handler runs inside RunCorrelation. The flag lets it press the keys only once, so the
    // second run is left to finish.
    QObject::connect(dialog.GetProgressBar(), &QProgressBar::valueChanged, &dialog, [&](int value) {
        if (value >= 10 && !cancelled) {
            cancelled = true;
            QTest::keyClick(&dialog, Qt::Key_Return);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // Read at once, because the next run puts the first text back.
            textWhenCancelled = dialog.GetTextLabel()->text();
        }
    });
    EXPECT_EQ(dialog.RunCorrelation(), kCorrelationCancelled);
    EXPECT_EQ(textWhenCancelled, "Cancelling...");
    EXPECT_FALSE(dialog.GetWorker().GetResult());

    // Needs no new setup: the worker keeps its recordings and pipe, and its hold is used up.
    EXPECT_EQ(dialog.RunCorrelation(), kCorrelationDone);
    EXPECT_EQ(dialog.GetTextLabel()->text(), "Cross Correlating...");
    EXPECT_TRUE(dialog.GetWorker().GetResult());
}

TEST_F(CorrelationProgressDlgTest, DialogBuiltFromAWorkerRunsItsCopy)
{
    CCorrelationWorker worker(1, 0, 3, 0, false);
    SetUpLeakRun(worker);
    CCorrelationProgressDlg dialog(worker);
    EXPECT_EQ(dialog.RunCorrelation(), kCorrelationDone);
    EXPECT_TRUE(dialog.GetWorker().GetResult());
    // The result lands in the dialog's copy, and the worker it was built from stays without one.
    EXPECT_FALSE(worker.GetResult());
}

}
