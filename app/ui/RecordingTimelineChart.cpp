#include "app/ui/RecordingTimelineChart.h"

#include "app/TimelineSeries.h"
#include "charts/ChartDC.h"
#include "charts/ChartPalette.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Pixels kept free between two time labels.
constexpr int kLabelGap = 6;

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
    SetBottomMargin(kBottomBandHeight);
    m_playbackPen = QPen(Qt::black, 2, Qt::SolidLine);
}

void CRecordingTimelineChart::ShowTimeline(const std::shared_ptr<CTimelineSeries>& series)
{
    m_timeline = series;
    AddSeries(series, m_slot);
    RebuildTimeline();
}

void CRecordingTimelineChart::RebuildTimeline()
{
    if (!m_timeline)
        return;
    SetSeriesColour(m_slot, CTimelineSeries::kColourWaiting);
    RebuildSeries(m_slot, true, true);
    ZoomFull();
}

bool CRecordingTimelineChart::UpdateColour(qint64 now)
{
    if (!m_timeline)
        return false;
    int colour = GetAppearance().seriesColour[std::size_t(m_slot)];
    if (!m_timeline->UpdateColour(colour, now))
        return false;
    SetSeriesColour(m_slot, colour);
    Redraw();
    return true;
}

void CRecordingTimelineChart::MoveTimeCursor(qint64 now)
{
    m_now = now;
    MoveCursor(now);
    DrawBottomBand();
}

ChartFont CRecordingTimelineChart::LabelFont() const
{
    ChartFont font;
    font.font = QFont(QStringLiteral("Arial"));
    font.font.setStyleHint(QFont::SansSerif);
    font.font.setPixelSize(kLabelFontHeight);
    return font;
}

QRgb CRecordingTimelineChart::AxisColour() const
{
    return PaletteIndexToRgb(GetAppearance().axisColour);
}

QString CRecordingTimelineChart::GetTimeText() const
{
    return CTimelineSeries::TimeLabel(m_now);
}

void CRecordingTimelineChart::PaintBottomBand(CChartDC& dc, const ChartRect& band)
{
    dc.SetPen(qRgb(255, 255, 255), 1);
    dc.SetBrushColor(qRgb(255, 255, 255));
    dc.DrawRect(band.left, band.top + 2, band.right - 2, band.bottom - 2, 1, true);
    m_drawnLabels.clear();
    if (!m_timeline || GetSeries() == nullptr)
        return;
    const ChartFont font = LabelFont();
    dc.SelectFont(font);
    dc.GetCanvas().SetTextColour(AxisColour());
    dc.SetBackgroundColour(qRgb(255, 255, 255));
    const ChartRect plot = GetPlotRect();
    const ChartX shownMin = GetShownXMin();
    const ChartX shownMax = GetShownXMax();
    if (shownMax <= shownMin)
        return;
    int lastEnd = 0;
    bool first = true;
    for (const CTimelineSeries::TimelineMark& mark : m_timeline->GetMarks()) {
        if (mark.offset < 0)
            continue;
        const int width = dc.MeasureText(font, mark.label).width();
        const int x = int((mark.time - shownMin) * (plot.right - plot.left) / (shownMax - shownMin)) + plot.left
                      - width / 2;
        // Labels that would run into the one before are left out.
        if (!first && x <= lastEnd + kLabelGap)
            continue;
        dc.DrawText(x, band.top + 2, mark.label, true);
        m_drawnLabels.append(mark.label);
        lastEnd = x + width;
        first = false;
    }
}

void CRecordingTimelineChart::PaintOverlay(QPainter& painter)
{
    CStyledChart::PaintOverlay(painter);
    if (!m_timeline || GetSeries() == nullptr)
        return;
    const ChartRect plot = GetPlotRect();
    const ChartRect band = GetBottomBand();
    const int cursor = m_timeline->IsRelabelled() ? plot.left : XToPixel(m_now);
    QFont font = LabelFont().font;
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(AxisColour()));
    const QString text = GetTimeText();
    const int width = QFontMetrics(font).horizontalAdvance(text);
    const int centre = std::min(cursor, plot.right);
    const int height = QFontMetrics(font).height();
    painter.drawText(QRect(centre - width / 2, band.top + 2 + height, width, height), Qt::AlignCenter, text);
}
