/*
 * Keeps a list of peak markers for each series and paints the current series' list into a strip
 * reserved below the plot. A click, or a caller, goes through SelectMarker, which changes the
 * list, moves the cursor and repaints through MarkersChanged, and then tells the callback.
 * Changing the current series takes the same path without the callback. Derived panes reuse all of
 * this and replace only how a marker maps to a point, whether values are squared and what the
 * cursor says.
 */
#include "correlation/ui/CorrelationPeakPane.h"

#include "common/AppSettings.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationGraphBuilder.h"

#include <QFontMetrics>
#include <QMouseEvent>

namespace {

constexpr int kTriangleSize = 4;
constexpr QRgb kGrey = qRgb(192, 192, 192);

ChartOptions PeakPaneOptions()
{
    ChartOptions options;
    options.xMode = XKindIndex;
    options.snapToSamples = true;
    options.flagBands = true;
    return options;
}

ChartFont StripFont(bool italic)
{
    ChartFont font;
    font.font = QFont(QStringLiteral("Arial"));
    font.font.setPixelSize(14);
    font.font.setItalic(italic);
    return font;
}

// The strip's pipe row: the gap above, the triangles, the pipe line and the
// gap to the texts, pixels.
constexpr int kPipeRowHeight = 2 + kTriangleSize + 2 + 6;

// The pipe row and two rows of text: the loggers with the length, and the
// chosen marker's distances.
int StripHeight()
{
    return kPipeRowHeight + 2 * QFontMetrics(StripFont(false).font).height() + 2;
}

}

CCorrelationPeakPane::CCorrelationPeakPane(CCorrelationProgressDlg* dialog, QWidget* parent)
    : CCorrelationChartPane(dialog, PeakPaneOptions(), parent)
{
    SetBottomMargin(StripHeight());
}

void CCorrelationPeakPane::SetMarkers(const CChartSeries* series, CPeakMarkerList markers)
{
    // Replaces the series' earlier list. Markers of a series that is not current are only stored
    // and show once it becomes current.
    m_markers[series] = std::move(markers);
    if (series == GetSeries())
        MarkersChanged();
}

CPeakMarkerList* CCorrelationPeakPane::GetMarkers(const CChartSeries* series)
{
    const auto found = m_markers.find(series);
    return found != m_markers.end() ? &found->second : nullptr;
}

CPeakMarkerList* CCorrelationPeakPane::GetCurrentMarkers()
{
    return GetSeries() != nullptr ? GetMarkers(GetSeries()) : nullptr;
}

void CCorrelationPeakPane::SelectMarker(int marker)
{
    CPeakMarkerList* markers = GetCurrentMarkers();
    // Choosing the marker that is already current ends here, so panes that pass the choice on to
    // each other do not notify without end.
    if (markers == nullptr || marker == markers->GetCurrent())
        return;
    markers->SetCurrent(marker);
    MarkersChanged();
    // The callback comes last, when this pane already shows the new choice, and gets the index the
    // list now holds.
    if (onMarkerChanged)
        onMarkerChanged(this, markers->GetCurrent());
}

void CCorrelationPeakPane::SetStripTexts(const QString& lengthAndVelocity, const QString& logger1,
                                         const QString& logger2)
{
    m_lengthText = lengthAndVelocity;
    m_logger1 = logger1;
    m_logger2 = logger2;
    update();
}

void CCorrelationPeakPane::SetPathCount(int pathCount)
{
    m_italicLength = pathCount > 1;
}

bool CCorrelationPeakPane::IsSquared() const
{
    const CAppSettings* settings = GetAppSettings();
    // Without settings the curve counts as squared.
    return settings == nullptr || settings->squareCorrelationCurve != 0;
}

double CCorrelationPeakPane::AxisLabelValue(double value, int) const
{
    // Undoes the squaring for the label only: a plotted 0.25 is labelled 0.5.
    return IsSquared() ? CCorrelationGraphBuilder::SignedRoot(value) : value;
}

QString CCorrelationPeakPane::CursorText(int pointIndex) const
{
    const ChartSeriesData* data = GetSeriesData();
    const auto result = GetResult();
    if (data == nullptr || result == nullptr || data->count <= 0)
        return QString();
    const float length = result->GetParameters().pipeLength;
    // Points are spread evenly over the pipe: with 1000 points on a length of 200, point 250 lies
    // at 50.
    const float distance = length / float(data->count) * float(pointIndex);
    QByteArray distanceText;
    // Outside the pipe the distance text stays empty, while the delay may still follow.
    if (distance >= 0.0f && distance <= length)
        FormatLength(distance, distanceText);
    QString text = tw::correlation::WordText(tw::correlation::kCursorWord) + ' ' + Text(distanceText);
    float delay = 0.0f;
    if (result->GetDelay(pointIndex, 0, delay)) {
        QByteArray delayText;
        FormatMilliseconds(pointIndex < data->count / 2 ? -delay : delay, delayText);
        text += QStringLiteral(" (%1)").arg(Text(delayText));
    }
    return text;
}

void CCorrelationPeakPane::OnCurrentSeriesChanged(int)
{
    MarkersChanged();
}

void CCorrelationPeakPane::ReleaseSeries(int slot)
{
    // The map is keyed by the series' address, so the entry goes first, while the slot can still
    // name its series; a later series at the same address must not find old markers.
    m_markers.erase(GetSeries(slot));
    CCorrelationChartPane::ReleaseSeries(slot);
}

void CCorrelationPeakPane::MarkersChanged()
{
    const CPeakMarkerList* markers = GetCurrentMarkers();
    const PeakMarker* marker = markers != nullptr ? markers->GetCurrentMarker() : nullptr;
    // The pixel is asked for only once the pane is created. MarkerPoint is virtual, so the same
    // marker lands on a lag pane's own point.
    if (marker != nullptr && IsCreated())
        SetLastCursorX(XToPixel(MarkerPoint(*marker)));
    update();
    RequestRedraw(RedrawAll);
}

void CCorrelationPeakPane::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base class handles the release, which may end the tool; otherwise the end of
    // a drag could pass for a plain click.
    const bool wasIdle = GetMouseTool() == ToolNone;
    CCorrelationChartPane::mouseReleaseEvent(event);
    const ChartRect plot = GetPlotRect();
    const QPoint point = event->position().toPoint();
    const bool inPlot = point.x() >= plot.left && point.x() < plot.right && point.y() >= plot.top &&
                        point.y() < plot.bottom;
    CPeakMarkerList* markers = GetCurrentMarkers();
    // Wraps round: with three markers, a click on the last goes back to the first. The count check
    // also keeps the remainder from dividing by zero.
    if (event->button() == Qt::LeftButton && wasIdle && inPlot && markers != nullptr && markers->GetCount() > 0)
        SelectMarker((markers->GetCurrent() + 1) % markers->GetCount());
}

void CCorrelationPeakPane::PaintBottomBand(CChartDC& dc, const ChartRect& band)
{
    const ChartRect plot = GetPlotRect();
    const int top = band.top + 2;
    const ChartFont font = StripFont(false);
    const ChartFont lengthFont = StripFont(m_italicLength);
    dc.SetPen(qRgb(0, 0, 0), 1);
    // The pipe itself, with a logger at either end.
    const int pipeY = top + kTriangleSize + 2;
    dc.DrawLine(plot.left, pipeY, plot.right, pipeY, 1);
    dc.SetBrushColor(qRgb(0, 0, 128));
    dc.DrawRect(plot.left - 4, pipeY - 4, plot.left + 4, pipeY + 4, 1, true);
    dc.DrawRect(plot.right - 4, pipeY - 4, plot.right + 4, pipeY + 4, 1, true);

    const int textY = pipeY + 6;
    // A text that does not fit the strip, or would run into one drawn before
    // it, is left out whole: the loggers first, then the length between them.
    LabelRoom labels{band, {}};
    dc.SelectFont(font);
    DrawWholeLabel(font, QPoint(plot.left, textY), m_logger1, labels);
    // The measured width is taken off so that the second logger's text ends at the plot's right
    // edge.
    const int logger2Width = dc.MeasureText(font, m_logger2).width();
    DrawWholeLabel(font, QPoint(plot.right - logger2Width, textY), m_logger2, labels);
    dc.SelectFont(lengthFont);
    const int lengthWidth = dc.MeasureText(lengthFont, m_lengthText).width();
    DrawWholeLabel(lengthFont, QPoint((plot.left + plot.right - lengthWidth) / 2, textY), m_lengthText, labels);

    const CPeakMarkerList* markers = GetCurrentMarkers();
    // Without markers the strip still shows the pipe, the loggers and the length.
    if (markers == nullptr)
        return;
    dc.SelectFont(font);
    const QString distances = Text(markers->GetDistance1Text()) + QStringLiteral("  |  ") +
                              Text(markers->GetDistance2Text()) + QStringLiteral("   ") +
                              Text(markers->GetConfidenceText());
    const int rowHeight = dc.MeasureText(font, distances).height();
    DrawWholeLabel(font, QPoint(band.left + 2, textY + rowHeight), distances, labels);
    PaintMarkers(dc, plot, *markers);
}

void CCorrelationPeakPane::PaintMarkers(CChartDC& dc, const ChartRect& plot, const CPeakMarkerList& markers)
{
    const float length = markers.GetPipeLength();
    // Written as a negation so that a NaN length is turned away along with zero and negative ones,
    // before the division below.
    if (!(length > 0.0f))
        return;
    const int top = GetBottomBand().top + 2;
    for (int index = 0; index < markers.GetCount(); ++index) {
        const PeakMarker& marker = markers.GetMarkers()[std::size_t(index)];
        // Scales the distance to the plot's width: with the plot from 50 to 450 and a length of
        // 200, a peak at 50 is drawn at x = 150.
        const int x = plot.left + int(double(plot.right - plot.left) * marker.position / length);
        const bool current = index == markers.GetCurrent();
        const QRgb colour = current ? markers.GetCurrentColour() : kGrey;
        dc.SetPen(current ? colour : kGrey, 1);
        dc.SetBrushColor(colour);
        const QPoint triangle[3] = {{x - kTriangleSize, top}, {x + kTriangleSize, top}, {x, top + kTriangleSize}};
        dc.DrawPolyline(3, triangle, 1, true);
        // Runs from the triangle's tip at top + 4 to top + 14, crossing the pipe line at top + 6.
        if (current)
            dc.DrawLine(x, top + kTriangleSize, x, top + 2 * kTriangleSize + 6, 1);
    }
}
