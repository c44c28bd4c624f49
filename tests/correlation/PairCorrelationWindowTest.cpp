/*
 * Opens the pair correlation window on jobs filled with synthetic recordings and checks the
 * spectra its chart ends up holding, along with the pane count, band edits, commands and cursor
 * readout around them. A test adds its loggers to the job first and opens the window second,
 * because the spectra are expected to be there when Open() returns. The checks find a logger's
 * series through SeriesOf() and turn value indexes into hertz with kHertzPerValue.
 */
#include "correlation/ui/PairCorrelationFrame.h"

#include "correlation/JobFixture.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/LoggerToolBar.h"
#include "correlation/ui/PairCorrelationChart.h"
#include "correlation/ui/PairCorrelationView.h"
#include "charts/RecordingCanvas.h"
#include "document/ui/BellvaneDoc.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using tw::test::CorrelationJobTest;

constexpr int kSamples = 40000;
// The spectrum holds 2048 values over 0 ... 2400 Hz.
constexpr double kHertzPerValue = 2400.0 / 2048.0;

class PairCorrelationWindow : public CorrelationJobTest
{
protected:
    PairCorrelationWindow() { settings.SetWord(233, "Pair Correlation"); }

    // A null frame is recorded as a failure but still returned: gtest's ASSERT macros, which would
    // leave the function, need a void return type.
    CPairCorrelationFrame* Open()
    {
        CPairCorrelationFrame* frame = CPairCorrelationFrame::Open(*job, kKey, nullptr);
        EXPECT_NE(frame, nullptr);
        return frame;
    }

    // Walks the chart's slots and skips empty ones. Returns null when no series has the id, which
    // the failed-run test relies on. The pointer leads to the series' own data, so a caller that
    // compares before and after must copy the values.
    static const ChartSeriesData* SeriesOf(const CPairCorrelationChart& chart, const QByteArray& loggerId)
    {
        for (int slot = 0; slot < chart.GetSeriesCapacity(); ++slot) {
            const CChartSeries* series = chart.GetSeries(slot);
            if (series && CPairCorrelationChart::LoggerIdOf(*series) == loggerId)
                return &series->Data();
        }
        return nullptr;
    }

    // Takes the index of the first largest value times the spacing: index 427 gives 500.39 Hz. A
    // tone can fall between two values, so the checks allow one spacing of difference.
    static double PeakHertz(const ChartSeriesData& data)
    {
        const auto peak = std::max_element(data.values.begin(), data.values.end());
        return double(peak - data.values.begin()) * kHertzPerValue;
    }
};

// Each logger hears a tone of its own: its spectrum peaks at that tone, to
// the spacing of the spectrum's values.
TEST_F(PairCorrelationWindow, EachLoggersSpectrumPeaksAtItsTone)
{
    AddLogger("1", Tone(kSamples, 500.0, 3000.0, 1));
    AddLogger("2", Tone(kSamples, 1000.0, 3000.0, 2));
    AddLogger("3", Tone(kSamples, 1500.0, 3000.0, 3));
    CPairCorrelationFrame* frame = Open();
    EXPECT_EQ(frame->windowTitle(), "Pair Correlation ( Mar 05 2026, 02:00:00AM )");
    const CPairCorrelationChart& chart = *frame->GetView()->GetChart();
    const std::pair<QByteArray, double> tones[] = {{"1", 500.0}, {"2", 1000.0}, {"3", 1500.0}};
    for (const auto& [id, hertz] : tones) {
        const ChartSeriesData* data = SeriesOf(chart, id);
        ASSERT_NE(data, nullptr) << id.constData();
        EXPECT_EQ(data->name, "Logger " + QString::fromLatin1(id));
        EXPECT_EQ(data->count, 2048);
        EXPECT_FLOAT_EQ(*std::max_element(data->values.begin(), data->values.end()), 100.0f);
        EXPECT_NEAR(PeakHertz(*data), hertz, kHertzPerValue);
        EXPECT_EQ(data->firstValue, 0.0f);
        // The series ends at the top of the range, not at the frequency of its last entry, which
        // is 2047 * 1.171875 = 2398.8 Hz.
        EXPECT_EQ(data->lastValue, 2400.0f);
    }
    QComboBox* counts = frame->GetToolBar()->GetGraphCountList();
    EXPECT_EQ(counts->count(), 3);
    EXPECT_EQ(counts->currentText(), "1");
    EXPECT_EQ(chart.GetShownCount(), 1);

    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the test
    // emits it itself. Index 2 is the entry for three graphs.
    counts->setCurrentIndex(2);
    emit counts->activated(2);
    EXPECT_EQ(chart.GetShownCount(), 3);
    EXPECT_EQ(frame->GetGraphCount(), 3);
}

// At the size the window opens at, the chart draws the frequency axis' title
// and every label whole inside its client area.
TEST_F(PairCorrelationWindow, TheChartsLabelsAreWholeAtTheOpeningSize)
{
    settings.SetWord(CPairCorrelationView::kWordSpectrum, "Frequency (Hz)");
    AddLogger("1", Tone(kSamples, 500.0, 3000.0, 1));
    CPairCorrelationFrame* frame = Open();
    // Showing the frame and processing events lets the layout size the chart before the canvas is
    // made to match it.
    frame->show();
    QApplication::processEvents();
    CPairCorrelationChart& chart = *frame->GetView()->GetChart();
    CRecordingCanvas canvas(chart.ClientSize());
    chart.Redraw(&canvas);
    const ChartRect client = chart.GetInnerClientRect();
    const QRect room(client.left, client.top, client.Width(), client.Height());
    // Without this check the loop below would also pass if the title were never drawn.
    ASSERT_NE(canvas.FindText("Frequency (Hz)"), nullptr);
    for (const CRecordingCanvas::Call& call : canvas.CallsOf(CRecordingCanvas::Kind::Text)) {
        if (call.state.font.escapement != 0)
            continue; // the upright units title runs up from its corner
        const QRect place(call.points[0], canvas.MeasureText(call.state.font, call.text));
        EXPECT_TRUE(room.contains(place)) << call.text.toStdString();
    }
}

// One pane shows the current logger only; the last logger's command still
// reaches the others.
TEST_F(PairCorrelationWindow, TheLastLoggerCommandIsOfferedWhileOnePaneShows)
{
    AddLogger("1", Tone(kSamples, 500.0, 3000.0, 1));
    AddLogger("2", Tone(kSamples, 1000.0, 3000.0, 2));
    CPairCorrelationFrame* frame = Open();
    CPairCorrelationView& view = *frame->GetView();
    ASSERT_EQ(view.GetChart()->GetShownCount(), 1);
    tw::commands::CommandState state(CPairCorrelationView::kCommandLastShownLogger);
    view.updateCommand(state);
    EXPECT_TRUE(state.enabled());
    // Read before the command runs; the check is that the current series changed, not which slot
    // it moved to.
    const int current = view.GetChart()->GetCurrentSeriesIndex();
    view.handleCommand(CPairCorrelationView::kCommandLastShownLogger);
    EXPECT_NE(view.GetChart()->GetCurrentSeriesIndex(), current);
}

// Sets a band of 300 ... 800 Hz and presses Apply once, then expects new values for the current
// logger and unchanged ones for the other. 1500 Hz is entry 1500 / 1.171875 = 1280 of the
// spectrum, above the band, so it must read zero.
TEST_F(PairCorrelationWindow, ApplyRecomputesOnlyTheCurrentLoggerInTheNewBand)
{
    AddLogger("1", Tone(kSamples, 500.0, 3000.0, 1));
    AddLogger("2", Tone(kSamples, 1000.0, 3000.0, 2));
    CPairCorrelationFrame* frame = Open();
    CPairCorrelationChart& chart = *frame->GetView()->GetChart();
    const QByteArray current = CPairCorrelationChart::LoggerIdOf(*chart.GetSeries());
    const QByteArray other = current == "1" ? "2" : "1";
    // A copy, not a reference: if Apply changed the series in place, comparing it with itself
    // would prove nothing.
    const std::vector<float> otherBefore = SeriesOf(chart, other)->values;

    qobject_cast<QLineEdit*>(frame->GetControl(tw::correlation::kLowerEditId))->setText("300");
    qobject_cast<QLineEdit*>(frame->GetControl(tw::correlation::kUpperEditId))->setText("800");
    QTest::mouseClick(frame->GetControl(tw::correlation::kApplyId), Qt::LeftButton);
    EXPECT_EQ(frame->GetBand(), FrequencyBand(300, 800));
    const ChartSeriesData* recomputed = SeriesOf(chart, current);
    ASSERT_NE(recomputed, nullptr);
    // The largest value is 100 whichever logger is current: scaling follows the peak inside the
    // new band, even when the logger's tone, such as 1000 Hz, lies outside it.
    EXPECT_FLOAT_EQ(*std::max_element(recomputed->values.begin(), recomputed->values.end()), 100.0f);
    // Outside the band the spectrum is zero.
    EXPECT_EQ(recomputed->values[std::size_t(1500.0 / kHertzPerValue)], 0.0f);
    EXPECT_EQ(SeriesOf(chart, other)->values, otherBefore);
}

// A silent recording has a spectrum of zeros: scaling it to a largest value
// of 100 would divide by zero, so it is drawn flat.
TEST_F(PairCorrelationWindow, ASilentRecordingIsDrawnFlat)
{
    AddLogger("1", std::vector<std::int16_t>(kSamples, 0));
    CPairCorrelationFrame* frame = Open();
    const ChartSeriesData* data = SeriesOf(*frame->GetView()->GetChart(), "1");
    ASSERT_NE(data, nullptr);
    // Dividing zero by zero would leave NaN here, which does not equal 0 and would fail the check.
    EXPECT_TRUE(std::all_of(data->values.begin(), data->values.end(), [](float value) { return value == 0.0f; }));

    std::vector<float> values = {0.0f, 2.0f, 4.0f};
    // Scales in place by the largest value, 4, so 2 becomes 2 / 4 * 100 = 50.
    CPairCorrelationView::ScaleToPercent(values);
    EXPECT_EQ(values, (std::vector<float>{0.0f, 50.0f, 100.0f}));
}

// A run that gives no spectrum leaves that logger without a series rather
// than drawing the previous logger's spectrum under its name.
TEST_F(PairCorrelationWindow, AFailedRunDrawsNothingForThatLogger)
{
    AddLogger("1", Tone(kSamples, 500.0, 3000.0, 1));
    AddLogger("2", Tone(1000, 500.0, 3000.0, 2));
    // Registered before Open(), because the run that reports it takes place while the window
    // opens.
    messages.expectMessage("Logger 2: no spectrum");
    CPairCorrelationFrame* frame = Open();
    EXPECT_NE(SeriesOf(*frame->GetView()->GetChart(), "1"), nullptr);
    EXPECT_EQ(SeriesOf(*frame->GetView()->GetChart(), "2"), nullptr);
}

TEST_F(PairCorrelationWindow, TheCursorShowsItsFrequencyAndTheSettingsBarHidesWhatASpectrumDoesNotUse)
{
    AddLogger("1", Tone(kSamples, 500.0, 3000.0, 1));
    CPairCorrelationFrame* frame = Open();
    // The cursor position is an index into the spectrum: 1024 * 2400 / 2048 = 1200.0 Hz.
    frame->GetView()->GetChart()->OnCursorMove(1024);
    EXPECT_EQ(qobject_cast<QLabel*>(frame->GetControl(CPairCorrelationFrame::kCursorFrequencyId))->text(), "1200.0");
    // isVisibleTo() tells whether a control would show once the frame does, so the test need not
    // show the frame.
    EXPECT_FALSE(frame->GetControl(tw::correlation::kWindowTypeListId)->isVisibleTo(frame));
    EXPECT_FALSE(frame->GetControl(tw::correlation::kActiveFilterListId)->isVisibleTo(frame));
    EXPECT_TRUE(frame->GetControl(tw::correlation::kResolutionListId)->isVisibleTo(frame));
    EXPECT_TRUE(frame->GetControl(tw::correlation::kOverlapListId)->isVisibleTo(frame));
}

}
