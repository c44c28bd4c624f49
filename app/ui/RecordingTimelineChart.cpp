/*
 * Draws one series of recordings on an axis of seconds and writes its own time labels below the
 * plot in place of the axis labels. ShowTimeline takes the series and RebuildTimeline lays it out,
 * while UpdateColour and MoveTimeCursor are given the present time as it advances. GetTimeLabels
 * turns the recordings' marks and the present time into pixel positions, and PlaceTimeLabels drops
 * the labels that do not fit. The starts are painted with the bottom band and the present time
 * with the overlay, both from the same calculation.
 */
#include "app/ui/RecordingTimelineChart.h"

#include "app/TimelineSeries.h"
#include "charts/ChartDC.h"
#include "charts/ChartPalette.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Pixels kept free between two time labels on a row.
constexpr int kLabelSpacing = 6;
// Pixels of the band above the first row of labels and below the second.
constexpr int kBandEdge = 2;

ChartOptions TimelineOptions()
{
    ChartOptions options;
    options.xMode = XKindSeconds;
    return options;
}

}

CRecordingTimelineChart::CRecordingTimelineChart(QWidget* parent)
    : CStyledChart(TimelineOptions(), parent), m_now(QDateTime::currentSecsSinceEpoch())
{
    SetLegend(false, false);
    SetYLabelWidth(false, 0);
    SetDisplayMode(false, false);
    SetFontScaling(false, false);
    SetBorder(true);
    SetXAxisLabelOption(false);
    SetShowXAxisLabels(false);
    SetShowGrid(false, false);
    SetSeriesColour(0, CTimelineSeries::kColourWaiting);
    // The margin holds two rows of text with an edge above and below: a row height of 15 gives 2 *
    // 2 + 2 * 15 = 34 pixels. PlaceTimeLabels counts on this space, since a label that reaches out
    // of the band is dropped.
    SetBottomMargin(2 * kBandEdge + 2 * LabelRowHeight());
    m_playbackPen = QPen(Qt::black, 2, Qt::SolidLine);
}

void CRecordingTimelineChart::ShowTimeline(const std::shared_ptr<CTimelineSeries>& series)
{
    // The member is set before RebuildTimeline is called, because that returns at once without a
    // timeline.
    m_timeline = series;
    AddSeries(series, m_slot);
    RebuildTimeline();
}

void CRecordingTimelineChart::RebuildTimeline()
{
    if (!m_timeline)
        return;
    // UpdateColour may have changed the colour for the old schedule, so it goes back to waiting
    // before the new one is laid out.
    SetSeriesColour(m_slot, CTimelineSeries::kColourWaiting);
    RebuildSeries(m_slot, true, true);
    ZoomFull();
}

bool CRecordingTimelineChart::UpdateColour(qint64 now)
{
    if (!m_timeline)
        return false;
    // The colour goes in as the one now shown and comes back as the one to show. Only a true
    // result leads to a repaint, so frequent calls cost little while nothing changes.
    int colour = GetAppearance().seriesColour[std::size_t(m_slot)];
    if (!m_timeline->UpdateColour(colour, now))
        return false;
    SetSeriesColour(m_slot, colour);
    Redraw();
    return true;
}

void CRecordingTimelineChart::MoveTimeCursor(qint64 now)
{
    // The time is stored first because the label text and its position are worked out from m_now
    // when the chart paints.
    m_now = now;
    MoveCursor(now);
    DrawBottomBand();
}

ChartFont CRecordingTimelineChart::LabelFont()
{
    ChartFont font;
    font.font = QFont(QStringLiteral("Arial"));
    font.font.setStyleHint(QFont::SansSerif);
    // A size in pixels keeps the text height independent of the screen's dots per inch, and the
    // margin is measured from this same font.
    font.font.setPixelSize(kLabelFontHeight);
    return font;
}

int CRecordingTimelineChart::LabelRowHeight()
{
    return QFontMetrics(LabelFont().font).height();
}

QRgb CRecordingTimelineChart::AxisColour() const
{
    return PaletteIndexToRgb(GetAppearance().axisColour);
}

QString CRecordingTimelineChart::GetTimeText() const
{
    return CTimelineSeries::TimeLabel(m_now);
}

CRecordingTimelineChart::TimeLabels CRecordingTimelineChart::PlaceTimeLabels(const std::vector<LabelSpot>& starts,
                                                                            const LabelSpot& present,
                                                                            const ChartRect& band, int rowHeight)
{
    const auto place = [&](const LabelSpot& spot, int top) {
        // Centres the label on its spot: centre 100 and width 31 give left 85 and right 116.
        const int left = spot.centre - spot.width / 2;
        return TimeLabel{spot.text, ChartRect{left, top, left + spot.width, top + rowHeight}};
    };
    const int firstRow = band.top + kBandEdge;
    TimeLabels labels;
    for (const LabelSpot& spot : starts) {
        const TimeLabel label = place(spot, firstRow);
        // The comparison is with the last label kept, not the last one tried, so a dropped label
        // does not block the next. After a right edge of 116, a label starting at 122 is dropped
        // and one at 123 is kept. This needs the starts in ascending order.
        const bool runsIntoLast =
            !labels.starts.empty() && label.place.left <= labels.starts.back().place.right + kLabelSpacing;
        if (!runsIntoLast && band.Contains(label.place))
            labels.starts.push_back(label);
    }
    // The present time has the second row to itself, so it is not checked against the starts.
    const TimeLabel now = place(present, firstRow + rowHeight);
    if (band.Contains(now.place))
        labels.present = now;
    return labels;
}

CRecordingTimelineChart::TimeLabels CRecordingTimelineChart::GetTimeLabels() const
{
    const ChartX shownMin = GetShownXMin();
    const ChartX shownMax = GetShownXMax();
    // An empty range is turned away here because the pixel calculation below divides by shownMax -
    // shownMin.
    if (!m_timeline || GetSeries() == nullptr || shownMax <= shownMin)
        return {};
    const ChartRect plot = GetPlotRect();
    const QFontMetrics metrics(LabelFont().font);
    std::vector<LabelSpot> starts;
    for (const CTimelineSeries::TimelineMark& mark : m_timeline->GetMarks()) {
        // A mark with a negative offset gets no label. The others are scaled to the plot: with 0
        // to 3600 shown between pixels 50 and 650, time 900 lands on 900 * 600 / 3600 + 50 = 200.
        if (mark.offset >= 0)
            starts.push_back({mark.label, metrics.horizontalAdvance(mark.label),
                              int((mark.time - shownMin) * (plot.right - plot.left) / (shownMax - shownMin)) +
                                  plot.left});
    }
    const QString now = GetTimeText();
    // A relabelled series has the present time at the left edge of the plot, whatever m_now is.
    // Otherwise the label follows the cursor, and the minimum on the next line holds it at the
    // right edge once the time has run past the plot.
    const int cursor = m_timeline->IsRelabelled() ? plot.left : XToPixel(m_now);
    const LabelSpot present{now, metrics.horizontalAdvance(now), std::min(cursor, plot.right)};
    return PlaceTimeLabels(starts, present, GetBottomBand(), metrics.height());
}

void CRecordingTimelineChart::PaintBottomBand(CChartDC& dc, const ChartRect& band)
{
    dc.SetPen(qRgb(255, 255, 255), 1);
    dc.SetBrushColor(qRgb(255, 255, 255));
    // The white fill wipes out the labels of the previous paint before the new ones are drawn.
    dc.DrawRect(band.left, band.top + kBandEdge, band.right - kBandEdge, band.bottom - kBandEdge, 1, true);
    // The list is built anew on each paint, so it names only labels from the latest one.
    m_drawnLabels.clear();
    dc.SelectFont(LabelFont());
    dc.GetCanvas().SetTextColour(AxisColour());
    dc.SetBackgroundColour(qRgb(255, 255, 255));
    for (const TimeLabel& label : GetTimeLabels().starts) {
        dc.DrawText(label.place.left, label.place.top, label.text, true);
        m_drawnLabels.append(label.text);
    }
}

void CRecordingTimelineChart::PaintOverlay(QPainter& painter)
{
    CStyledChart::PaintOverlay(painter);
    // The present time moves with each MoveTimeCursor while the starts stay put, so it is drawn
    // here and not with them. It is empty when the label does not fit in the band.
    const std::optional<TimeLabel> present = GetTimeLabels().present;
    if (!present)
        return;
    painter.setFont(LabelFont().font);
    painter.setPen(QColor::fromRgb(AxisColour()));
    const ChartRect& place = present->place;
    painter.drawText(QRect(place.left, place.top, place.Width(), place.Height()), Qt::AlignCenter, present->text);
}
