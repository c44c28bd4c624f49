/*
 * Drives the noise energy window the way a user would and checks its charts, calculators, messages
 * and export file. A test fills the job with loggers, then opens a frame for one recording key;
 * opening calculates segments and bands for the loggers that hold that key and writes the export.
 * Later changes go through the frame's controls, where Apply starts a new calculation from the
 * typed values. Expected messages are registered before the step that shows them. Loggers whose
 * calculation failed are missing from the calculator lists, so positions in the segment and band
 * lists can differ.
 */
#include "correlation/ui/NoiseEnergyFrame.h"

#include "correlation/JobFixture.h"
#include "correlation/NoiseEnergyCalc.h"
#include "correlation/NoiseEnergyExport.h"
#include "correlation/ui/LoggerToolBar.h"
#include "correlation/ui/NoiseEnergyChart.h"
#include "correlation/ui/NoiseEnergyView.h"
#include "document/ui/BellvaneDoc.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using tw::test::CorrelationJobTest;

// Makes 80 segments at the window's initial settings, 500 samples without overlap, and is long
// enough for a spectrum run.
constexpr int kSamples = 40000;

class NoiseEnergyWindow : public CorrelationJobTest
{
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A test that
    // wants the opening to fail has to call CNoiseEnergyFrame::Open itself, since a null frame
    // counts as a failure here.
    CNoiseEnergyFrame* Open(const QByteArray& key = kKey)
    {
        CNoiseEnergyFrame* frame = CNoiseEnergyFrame::Open(*job, key, nullptr);
        EXPECT_NE(frame, nullptr);
        return frame;
    }

    static QStringList Entries(const QComboBox& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.itemText(i);
        return texts;
    }

    // Only replaces the text; the tests click Apply to have it used. A failed ASSERT ends this
    // helper but not the test that called it.
    static void Type(CNoiseEnergyFrame& frame, int control, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(frame.GetControl(control));
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    }

    // Reads the file anew on each call. A test that expects no export relies on a missing file
    // reading as empty.
    QByteArray Export() const { return folder.read(QString::fromLatin1(CNoiseEnergyExport::kFileName)); }
};

TEST_F(NoiseEnergyWindow, ChartsEveryLoggerHoldingTheRecordingAndExportsItsSegments)
{
    // Spreads 256, 512 and 128: with range 512, gain 1 and recording gain 1
    // the noise energy is spread / 512 * 1000.
    AddLogger("0012", Alternating(kSamples, 512));
    AddLogger("7", Alternating(kSamples, 256));
    AddLogger("30", Alternating(kSamples, 128), 512, 2, 1);
    // This logger has its recording under another key, so it must not appear in the window, the
    // charts or the export.
    AddLogger("5", Alternating(kSamples, 100), 512, 1, 1, "Mar 06 2026, 02:00:00AM");

    CNoiseEnergyFrame* frame = Open();
    CNoiseEnergyView* view = frame->GetView();
    EXPECT_EQ(frame->windowTitle(), "Noise Energy ( Mar 05 2026, 02:00:00AM )");
    EXPECT_EQ(view->GetLoggerCount(), 3);

    // Loggers in ascending numeric order: 7, 12, 30.
    const CNoiseEnergyView::Calculators& segments = view->GetSegmentCalculators();
    // The IDs are ordered as numbers and lose their leading zeros: \"0012\" becomes 12 and stands
    // between 7 and 30, where a text sort would put it first.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].loggerId, "7");
    EXPECT_EQ(segments[1].loggerId, "12");
    EXPECT_EQ(segments[2].loggerId, "30");
    // 256 / 512 * 1000 = 500 and 512 / 512 * 1000 = 1000. Logger 30 has calibration gain 2, which
    // halves its value: 128 / (512 * 2) * 1000 = 125.
    const std::vector<float> expected = {500.0f, 1000.0f, 125.0f};
    CNoiseEnergyChart* chart = view->GetChart(CNoiseEnergyView::kSegmentChart);
    for (int logger = 0; logger < 3; ++logger) {
        const ChartSeriesData* data = chart->GetSeriesData(logger);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->count, 80);
        EXPECT_EQ(data->name, "Logger " + QString::fromLatin1(segments[std::size_t(logger)].loggerId));
        for (float value : data->values)
            ASSERT_FLOAT_EQ(value, expected[std::size_t(logger)]);
    }
    // isVisibleTo asks whether the chart would show once the view does, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(chart->isVisibleTo(view));
    EXPECT_EQ(chart->GetShownCount(), 3);
    EXPECT_EQ(Entries(*frame->GetToolBar()->GetGraphCountList()), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(frame->GetToolBar()->GetGraphCountList()->currentText(), "3");
    EXPECT_EQ(frame->GetToolBar()->GetLoggerList()->count(), 3);

    // One bar per logger, labelled with its ID.
    const ChartSeriesData* minimum = view->GetChart(CNoiseEnergyView::kMinimumChart)->GetSeriesData();
    ASSERT_NE(minimum, nullptr);
    EXPECT_EQ(minimum->values, expected);
    ASSERT_EQ(minimum->labelTable.size(), 3u);
    EXPECT_EQ(minimum->labelTable[2].first, "30");
    EXPECT_EQ(minimum->name, "Minimum");
    EXPECT_EQ(view->GetBandCalculators().size(), 3u);

    const QList<QByteArray> lines = Export().split('\n');
    // Six lines per logger, the last of them blank, then a blank line, the row of IDs, 80 rows of
    // values and the empty piece after the final line feed: 101 in all. Splitting at the line feed
    // leaves the carriage return on each line.
    ASSERT_EQ(lines.size(), 3 * 6 + 1 + 1 + 80 + 1);
    EXPECT_EQ(lines[0], "Logger ID: 7\r");
    EXPECT_EQ(lines[1], "Calibration Range: 512\r");
    EXPECT_EQ(lines[2], "Calibration Gain: 1\r");
    EXPECT_EQ(lines[3], "K: 1\r");
    EXPECT_EQ(lines[4], "Recording Gain: 1\r");
    EXPECT_EQ(lines[5], "\r");
    EXPECT_EQ(lines[12 + 2], "Calibration Gain: 2\r");
    EXPECT_EQ(lines[12 + 3], "K: 2\r");
    EXPECT_EQ(lines[18], "\r");
    EXPECT_EQ(lines[19], "7,12,30,\r");
    EXPECT_EQ(lines[20], "500,1000,125,\r");
    EXPECT_EQ(lines[99], "500,1000,125,\r");
    EXPECT_EQ(lines[100], "");
}

TEST_F(NoiseEnergyWindow, ExportNumbersDropTwoZeroDecimalsAndColumnsEndWithTheirLogger)
{
    const struct {
        double value;
        // Numbers are rounded to two decimals first and lose them only if both are zero, so 2.999
        // becomes 3.00 and then 3, while 2.5 stays 2.50.
        const char* text;
    } cases[] = {{2.5, "2.50"}, {4.0, "4"}, {2.999, "3"}, {12.5, "12.50"}, {0.004, "0"}, {1.953125, "1.95"}};
    for (const auto& c : cases)
        EXPECT_EQ(CNoiseEnergyExport::FormatNumber(c.value), c.text) << c.value;

    // Too short for a spectrum, long enough for segments.
    AddLogger("1", Alternating(1500, 512));
    AddLogger("2", Alternating(1000, 512));
    messages.expectMessage("Logger 1: no auto-spectrum").expectMessage("Logger 2: no auto-spectrum");
    Open();
    const QList<QByteArray> lines = Export().split('\n');
    ASSERT_GE(lines.size(), 16);
    // Two blocks of six lines and a blank line put the IDs at index 13. 1500 samples make three
    // segments and 1000 make two, so the third row has an empty second column that still ends with
    // its comma.
    EXPECT_EQ(lines[13], "1,2,\r");
    EXPECT_EQ(lines[14], "1000,1000,\r");
    EXPECT_EQ(lines[15], "1000,1000,\r");
    EXPECT_EQ(lines[16], "1000,,\r");
}

TEST_F(NoiseEnergyWindow, AJobWithoutTheRecordingGivesEmptyChartsAndABareExport)
{
    AddLogger("1", Alternating(kSamples, 512), 512, 1, 1, "Mar 06 2026, 02:00:00AM");
    CNoiseEnergyFrame* frame = Open();
    EXPECT_EQ(frame->GetView()->GetLoggerCount(), 0);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(frame->GetView()->GetChart(index)->GetSeries(), nullptr) << index;
    // What remains is the blank line and a row of IDs with nothing in it.
    EXPECT_EQ(Export(), "\r\n\r\n");
}

// The spectrum run of logger 2 fails (its recording is shorter than one
// transform segment): it gets no band value at all, never one taken from
// logger 1's spectrum, and the user is told.
TEST_F(NoiseEnergyWindow, AFailedSpectrumRunLeavesThatLoggerWithoutBandValue)
{
    AddLogger("1", Tone(kSamples, 1000.0, 3000.0));
    AddLogger("2", Alternating(1000, 512));
    messages.expectMessage("Logger 2: no auto-spectrum");
    CNoiseEnergyFrame* frame = Open();
    CNoiseEnergyView* view = frame->GetView();
    EXPECT_EQ(view->GetLoggerCount(), 2);
    EXPECT_EQ(view->GetSegmentCalculators().size(), 2u);
    // The band list skips the failed logger while the segment list keeps it, so entries of the two
    // lists must be matched by loggerId and not by position.
    ASSERT_EQ(view->GetBandCalculators().size(), 1u);
    EXPECT_EQ(view->GetBandCalculators()[0].loggerId, "1");
    CNoiseEnergyChart* bands = view->GetChart(CNoiseEnergyView::kBandChart);
    EXPECT_EQ(bands->ShownSlots().size(), 1u);
    ASSERT_EQ(view->GetChart(CNoiseEnergyView::kBandSummaryChart)->GetSeriesData()->labelTable.size(), 1u);
}

TEST_F(NoiseEnergyWindow, EachDistinctFailureIsShownOnceAtCreation)
{
    // Uncalibrated loggers fail with the same text for segments and bands.
    AddLogger("1", Alternating(kSamples, 512), 512, 0);
    AddLogger("2", Alternating(kSamples, 512), 512, 1, 0);
    AddLogger("3", Alternating(kSamples, 512));
    // Two loggers fail, for segments and for bands, but with one and the same text, so a single
    // message is expected.
    messages.expectMessage("The logger is not calibrated.");
    CNoiseEnergyFrame* frame = Open();
    // The logger count includes the refused loggers; the calculator list does not.
    EXPECT_EQ(frame->GetView()->GetLoggerCount(), 3);
    EXPECT_EQ(frame->GetView()->GetSegmentCalculators().size(), 1u) << "the calibrated logger is charted";
}

TEST_F(NoiseEnergyWindow, WhenEveryRecordingIsRefusedTheReasonIsShownAndNoWindowOpens)
{
    AddLogger("1", Alternating(kSamples, 512), 512, 0);
    AddLogger("2", Alternating(kSamples, 512), 512, 1, 0);
    messages.expectMessage("The logger is not calibrated.");
    // Called directly, because the fixture's Open would report the null frame as a failure.
    EXPECT_EQ(CNoiseEnergyFrame::Open(*job, kKey, nullptr), nullptr);
    EXPECT_TRUE(Export().isEmpty()) << "nothing is exported either";
}

TEST_F(NoiseEnergyWindow, ApplyRecalculatesShowingEachFailureAndKeepingTheLastValues)
{
    AddLogger("1", Alternating(kSamples, 512));
    AddLogger("2", Alternating(kSamples, 256));
    CNoiseEnergyFrame* frame = Open();
    CNoiseEnergyView* view = frame->GetView();

    Type(*frame, CNoiseEnergyFrame::kSegmentSizeEdit, "1000");
    Type(*frame, CNoiseEnergyFrame::kOverlapEdit, "500");
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kApply), Qt::LeftButton);
    CNoiseEnergyChart* chart = view->GetChart(CNoiseEnergyView::kSegmentChart);
    ASSERT_EQ(chart->ShownSlots().size(), 2u);
    // (40000 - 1000) / 500 + 1 = 79 segments.
    EXPECT_EQ(chart->GetSeriesData()->count, 79);

    // Apply reports per logger, so two loggers bring the same text twice, unlike the opening of
    // the window, which merges equal texts.
    messages.expectMessage("The segment size is 0.").expectMessage("The segment size is 0.");
    Type(*frame, CNoiseEnergyFrame::kSegmentSizeEdit, "0");
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kApply), Qt::LeftButton);
    EXPECT_EQ(chart->ShownSlots().size(), 2u);
    // The refused run keeps the 79 values of the run before it.
    EXPECT_EQ(chart->GetSeriesData()->count, 79);
    // Checked before more messages are registered, so that leftovers from this step cannot be
    // mistaken for those of the next.
    EXPECT_TRUE(messages.allShown());

    // A band typed the wrong way round is kept as typed and refused.
    messages.expectMessage("The noise energy cannot be calculated.").expectMessage("The noise energy cannot");
    Type(*frame, CNoiseEnergyFrame::kSegmentSizeEdit, "500");
    Type(*frame, CNoiseEnergyFrame::kOverlapEdit, "0");
    Type(*frame, CNoiseEnergyFrame::kBandLowEdit, "300");
    Type(*frame, CNoiseEnergyFrame::kBandHighEdit, "200");
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kApply), Qt::LeftButton);
    EXPECT_EQ(frame->GetBand().low, 300);
    EXPECT_EQ(frame->GetBand().high, 200);
    // Segments and bands are calculated independently: the refused band does not stop the valid
    // segment settings from giving 40000 / 500 = 80 values.
    EXPECT_EQ(chart->GetSeriesData()->count, 80);
}

// The band value is the spread of the auto-spectrum in the band: a band
// around the tone holds its peak and spreads far more than one beside it.
TEST_F(NoiseEnergyWindow, TheBandAroundATonesFrequencyHoldsItsEnergy)
{
    AddLogger("1", Tone(kSamples, 1000.0, 3000.0));
    CNoiseEnergyFrame* frame = Open();
    // The reference is held across both Apply clicks, so the test depends on Apply reusing the
    // calculator instead of replacing it.
    const CNoiseEnergyCalc& band = *frame->GetView()->GetBandCalculators()[0].calculator;

    // Switches the display to the band chart, whose visibility is checked at the end.
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kAutoSpectrumRadio), Qt::LeftButton);
    Type(*frame, CNoiseEnergyFrame::kBandLowEdit, "900");
    Type(*frame, CNoiseEnergyFrame::kBandHighEdit, "1100");
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kApply), Qt::LeftButton);
    // Copied out as a number, since the next Apply overwrites the result list.
    const float aroundTone = band.GetResults().at(0);
    Type(*frame, CNoiseEnergyFrame::kBandLowEdit, "300");
    Type(*frame, CNoiseEnergyFrame::kBandHighEdit, "500");
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kApply), Qt::LeftButton);
    const float besideTone = band.GetResults().at(0);
    EXPECT_GT(aroundTone, 1000.0f * besideTone);
    EXPECT_TRUE(frame->GetView()->GetChart(CNoiseEnergyView::kBandChart)->isVisibleTo(frame->GetView()));
}

TEST_F(NoiseEnergyWindow, DisplayTypeAndGraphCountChooseWhatIsShown)
{
    AddLogger("1", Alternating(kSamples, 512));
    AddLogger("2", Alternating(kSamples, 256));
    AddLogger("3", Alternating(kSamples, 128));
    CNoiseEnergyFrame* frame = Open();
    CNoiseEnergyView* view = frame->GetView();
    QComboBox* counts = frame->GetToolBar()->GetGraphCountList();

    counts->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends it itself.
    emit counts->activated(1);
    // The choice of two reaches all four charts, but a chart with room for a single series stays
    // at one.
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(view->GetChart(index)->GetShownCount(), std::min(2, view->GetChart(index)->GetSeriesCapacity()));

    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kMinimumAverageRadio), Qt::LeftButton);
    EXPECT_EQ(frame->GetDisplayType(), 1);
    EXPECT_TRUE(view->GetChart(CNoiseEnergyView::kMinimumChart)->isVisibleTo(view));
    EXPECT_FALSE(view->GetChart(CNoiseEnergyView::kSegmentChart)->isVisibleTo(view));
    EXPECT_EQ(view->GetChart(CNoiseEnergyView::kMinimumChart)->GetShownCount(), 1);
    // The list of counts follows the chart on display. The minimum chart has one series, so 1 is
    // the only choice left.
    EXPECT_EQ(Entries(*counts), QStringList{"1"});

    // The settings bar collapses to a strip and comes back.
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kCollapsePicture), Qt::LeftButton);
    EXPECT_FALSE(frame->IsFullBarShown());
    EXPECT_TRUE(frame->GetCollapsedBar()->isVisibleTo(frame));
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kCollapsePicture), Qt::LeftButton);
    EXPECT_TRUE(frame->GetSettingsBar()->isVisibleTo(frame));
}

TEST_F(NoiseEnergyWindow, ANarrowWindowScrollsItsSettingsBarSidewaysAndCutsNoLabel)
{
    AddLogger("1", Alternating(kSamples, 512));
    CNoiseEnergyFrame* frame = Open();
    frame->resize(260, 420);
    // Gives the event loop time to lay the window out again after the resize; the sizes below
    // would otherwise be the old ones.
    QTest::qWait(20);
    QWidget* bar = frame->GetSettingsBar();
    // A scroll area holds its widget inside a viewport, so the area itself is two parents up from
    // the bar.
    auto* scrolled = qobject_cast<QScrollArea*>(bar->parentWidget()->parentWidget());
    ASSERT_NE(scrolled, nullptr);
    EXPECT_LE(scrolled->width(), frame->width());
    EXPECT_TRUE(scrolled->horizontalScrollBar()->isVisible());
    EXPECT_GE(scrolled->viewport()->height(), bar->minimumSizeHint().height()) << "the bar is not cut at its foot";
    QList<QWidget*> labelled;
    for (QLabel* label : bar->findChildren<QLabel*>())
        labelled << label;
    for (QGroupBox* group : bar->findChildren<QGroupBox*>())
        labelled << group;
    for (QWidget* control : labelled) {
        // Hidden controls are skipped, as their width says nothing about what the user sees.
        if (control->isVisibleTo(bar))
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << control->metaObject()->className();
    }
    // The picture is only saved to the temporary folder; nothing compares it.
    frame->grab().save(folder.filePath("narrow.png"));

    // Collapsed, the bar takes its scroll bar with it.
    QTest::mouseClick(frame->GetControl(CNoiseEnergyFrame::kCollapsePicture), Qt::LeftButton);
    EXPECT_FALSE(scrolled->isVisible());
}

TEST_F(NoiseEnergyWindow, TheLastLoggerCommandIsOfferedWhileOnePaneShows)
{
    AddLogger("1", Alternating(kSamples, 512));
    AddLogger("2", Alternating(kSamples, 256));
    CNoiseEnergyFrame* frame = Open();
    CNoiseEnergyView& view = *frame->GetView();
    QComboBox* counts = frame->GetToolBar()->GetGraphCountList();
    // Entry 0 stands for one graph, the state in which this command is offered.
    counts->setCurrentIndex(0);
    emit counts->activated(0);
    CNoiseEnergyChart* segments = view.GetChart(CNoiseEnergyView::kSegmentChart);
    ASSERT_EQ(segments->GetShownCount(), 1);
    tw::commands::CommandState state(CNoiseEnergyView::kCommandLastShownLogger);
    view.updateCommand(state);
    EXPECT_TRUE(state.enabled());
    const int current = segments->GetCurrentSeriesIndex();
    view.handleCommand(CNoiseEnergyView::kCommandLastShownLogger);
    // Checks only that the current logger changed, so the test does not depend on which one was
    // current at first.
    EXPECT_NE(segments->GetCurrentSeriesIndex(), current);
}

TEST_F(NoiseEnergyWindow, ChoosingALoggerInOneChartMakesItCurrentInItsPartner)
{
    AddLogger("1", Alternating(kSamples, 512));
    AddLogger("2", Alternating(kSamples, 256));
    CNoiseEnergyFrame* frame = Open();
    CNoiseEnergyView* view = frame->GetView();
    CNoiseEnergyChart* segments = view->GetChart(CNoiseEnergyView::kSegmentChart);
    CNoiseEnergyChart* bands = view->GetChart(CNoiseEnergyView::kBandChart);
    // Picks the logger that is not current. Choosing the current one would let the test pass even
    // if the two charts were not linked.
    const int other = segments->GetCurrentSeriesIndex() == 0 ? 1 : 0;
    // The command number is the first graph ID plus the index of the series.
    segments->OnGraphSelect(CChartModel::kGraphSelectFirstId + other);
    EXPECT_EQ(segments->GetCurrentSeriesIndex(), other);
    EXPECT_EQ(bands->GetCurrentSeriesIndex(), other);
}

TEST_F(NoiseEnergyWindow, WindowsOfOneKeyGetNumberedTitlesAndClosingOneKeepsTheJob)
{
    AddLogger("1", Alternating(kSamples, 512));
    CNoiseEnergyFrame* first = Open();
    CNoiseEnergyFrame* second = Open();
    CNoiseEnergyFrame* third = Open();
    EXPECT_EQ(second->windowTitle(), first->windowTitle() + ":2");
    EXPECT_EQ(third->windowTitle(), first->windowTitle() + ":3");
    // Each open window counts as one view of the job.
    EXPECT_EQ(job->GetViews().size(), 3);
    QPointer<CNoiseEnergyFrame> closed = second;
    second->close();
    // close() leaves the frame's deletion as a posted event, and no event loop is running here to
    // carry it out. Sending it by hand destroys the frame, which turns the guarded pointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    // The job deletes itself with its last window, so it must still exist while two are open.
    // ASSERT stops the test before a null job is used.
    ASSERT_FALSE(job.isNull());
    EXPECT_EQ(job->GetViews().size(), 2);
}

}
