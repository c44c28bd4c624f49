/*
 * Extends the styled chart with the worker's result, a cursor read-out and a twin pane that
 * follows along. Each tool or zoom override first acts on its own chart through the base class and
 * then passes the same call to the twin through OnTwin. The twin runs the same override, so the
 * m_repeating flags are what ends the exchange.
 */
#include "correlation/ui/CorrelationChartPane.h"

#include "correlation/ui/CorrelationProgressDlg.h"
#include "platform/text/Cp1252.h"

CCorrelationChartPane::CCorrelationChartPane(CCorrelationProgressDlg* dialog, const ChartOptions& options,
                                             QWidget* parent)
    : CStyledChart(options, parent), m_dialog(dialog)
{
}

std::shared_ptr<const CCrossCorrelator> CCorrelationChartPane::GetResult() const
{
    return m_dialog ? m_dialog->GetWorker().GetResult() : nullptr;
}

QString CCorrelationChartPane::CursorText(int) const
{
    return QString();
}

QString CCorrelationChartPane::Text(const QByteArray& bytes)
{
    return tw::text::decodeCp1252(bytes);
}

double CCorrelationChartPane::PointValue(int pointIndex) const
{
    return IndexToValue(pointIndex);
}

void CCorrelationChartPane::OnTwin(const std::function<void(CCorrelationChartPane&)>& operation)
{
    // With panes A and B as each other's twins, A.ZoomOut sets A's flag and calls B.ZoomOut; B
    // zooms, finds A repeating and returns here. Without the check on the twin's flag the two
    // would call each other endlessly.
    if (m_twin == nullptr || m_repeating || m_twin->m_repeating)
        return;
    m_repeating = true;
    operation(*m_twin);
    m_repeating = false;
}

void CCorrelationChartPane::SetMouseTool(int tool)
{
    CStyledChart::SetMouseTool(tool);
    // Only the armed tools are repeated: a drag runs in one pane.
    if (tool == ToolNone || tool == ToolZoomX || tool == ToolZoomY || tool == ToolZoomXY)
        OnTwin([tool](CCorrelationChartPane& twin) { twin.SetMouseTool(tool); });
}

void CCorrelationChartPane::ZoomTo(ChartX xMin, ChartX xMax, float yMin, float yMax, bool flag)
{
    CStyledChart::ZoomTo(xMin, xMax, yMin, yMax, flag);
    OnTwin([&](CCorrelationChartPane& twin) { twin.ZoomTo(xMin, xMax, yMin, yMax, flag); });
}

void CCorrelationChartPane::ZoomOut()
{
    CStyledChart::ZoomOut();
    OnTwin([](CCorrelationChartPane& twin) { twin.ZoomOut(); });
}

void CCorrelationChartPane::ZoomFull()
{
    CStyledChart::ZoomFull();
    OnTwin([](CCorrelationChartPane& twin) { twin.ZoomFull(); });
}

void CCorrelationChartPane::OnSeriesSelected()
{
    if (onSeriesSelected && !m_repeating)
        onSeriesSelected(this);
}

void CCorrelationChartPane::OnCursorValue(int slot, float, const QString&, bool, const ChartSeriesData*,
                                          int sampleIndex)
{
    // Values of other series are ignored, so the stored text stays that of the current series.
    if (slot != GetCurrentSeriesIndex())
        return;
    m_cursorText = CursorText(sampleIndex);
    if (onCursorText)
        onCursorText(m_cursorText);
}
