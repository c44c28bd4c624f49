/*
 * Turns the user's chart settings into the look of a chart and adds the zoom cursors, tool toggles
 * and playback line that concrete charts share. Options are adjusted before the base window is
 * built, and colours, widths and menu texts are applied once it exists. Series get their line
 * style later, as they are added, because the style depends on the slot the base class hands out.
 * The playback line is kept as a pixel column: moving it stores the column and asks for a repaint,
 * and the overlay draws it. Without application settings the chart keeps the base class's look.
 */
#include "charts/ui/StyledChart.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Context-menu text indexes of the four text-note entries, which styled
// charts leave empty.
constexpr int kFirstTextEntry = 17;
// The menu words fill text indexes 0 to 16, so these four entries start directly after them.
constexpr int kLastTextEntry = 20;

enum class ZoomAxis { XY, X, Y };

// A magnifier with arrows along the axes it zooms; filled while dragging.
QCursor DrawZoomCursor(ZoomAxis axis, bool dragging)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(dragging ? QBrush(QColor(255, 255, 160)) : QBrush(Qt::white));
    painter.drawEllipse(QPoint(12, 12), 7, 7);
    painter.drawLine(17, 17, 26, 26);
    painter.setPen(QPen(Qt::black, 1));
    // An XY cursor passes both this test and the next, so its two bars form a cross; X and Y get
    // one bar each.
    if (axis != ZoomAxis::Y)
        painter.drawLine(8, 12, 16, 12);
    if (axis != ZoomAxis::X)
        painter.drawLine(12, 8, 12, 16);
    painter.end();
    // The hot spot is the lens's centre.
    return QCursor(pixmap, 12, 12);
}

}

// Runs while the base class is still being constructed, so it is static and works on its own copy
// of the options. With no settings the caller's options pass through unchanged.
ChartOptions CStyledChart::StyledOptions(ChartOptions options)
{
    if (const CAppSettings* settings = GetAppSettings()) {
        const GraphFlags& flags = settings->GetGraphFlags();
        options.showGrid = flags.showGrid != 0;
        options.textNotes = flags.textNotes != 0;
        options.cursorLine = flags.cursorLine != 0;
    }
    return options;
}

CStyledChart::CStyledChart(const ChartOptions& options, QWidget* parent)
    : CChartWnd(StyledOptions(options), parent)
{
    ApplySettings();
}

void CStyledChart::ApplySettings()
{
    const CAppSettings* settings = GetAppSettings();
    const CWordTable* words = settings != nullptr ? settings->GetWordTable() : nullptr;
    // Without a word table each text is set to itself, which leaves the base class's wording in
    // place.
    for (int index = 0; index < static_cast<int>(std::size(kMenuWords)); ++index)
        SetMenuText(index, words != nullptr ? words->GetDisplayString(kMenuWords[index]) : GetMenuTexts()[index]);
    for (int index = kFirstTextEntry; index <= kLastTextEntry; ++index)
        SetMenuText(index, QString());
    if (settings != nullptr) {
        const GraphStyleBlock& style = settings->GetGraphStyles();
        SetPlotBackground(style.plotBackgroundStyle);
        SetBackgroundColour(style.backgroundColour);
        SetFontScaling(settings->GetGraphFlags().fontScaling != 0, false);
        SetTextColour(style.textColour);
        SetAxisColour(style.axisColour);
        SetAxisLineStyle(style.axisLineStyle);
        SetAxisLineWidth(style.axisLineWidth);
        SetGridColour(style.gridColour);
        SetGridLineWidth(style.gridLineWidth);
        SetGridLineStyle(style.gridLineStyle);
        SetCurrentSeriesOverride(style.currentSeriesOverride != 0);
        SetCurrentSeriesStyle(style.currentSeriesLineStyle);
        SetCurrentSeriesWidth(style.currentSeriesLineWidth);
        SetSecondSeriesOverride(style.secondSeriesOverride != 0);
        SetSecondSeriesStyle(style.secondSeriesLineStyle);
        SetSecondSeriesWidth(style.secondSeriesLineWidth);
    }
    // Set outside the settings check, so these two stay off even when there are no settings.
    SetSecondAxisLabels(false);
    SetTextNotesMenu(false);
}

// Units are examined before the base class takes the series, because the pointer is moved away in
// that call. Colours and line styles have to wait until after it, when `slot` names the place the
// series was given.
int CStyledChart::AddSeries(std::shared_ptr<CChartSeries> series, int& slot)
{
    const CAppSettings* settings = GetAppSettings();
    if (series && settings != nullptr) {
        const QString& units = series->Data().units;
        const CWordTable* words = settings->GetWordTable();
        // Both an empty text and the word table's "no units" wording count; without a word table
        // just the empty text does.
        const bool noUnits = units.isEmpty() || (words != nullptr && units == words->GetDisplayString(kNoUnitsWord));
        // Outside the advanced mode a series without units gets a narrow,
        // fixed label column and no horizontal grid.
        if (noUnits && settings->softwareMode != 1)
            SetYLabelWidth(false, 5);
    }
    const int result = CChartWnd::AddSeries(std::move(series), slot);
    // A result of 2 skips the styling, so `slot` is not used in that case.
    if (result != 2 && settings != nullptr) {
        const GraphStyleBlock& style = settings->GetGraphStyles();
        // The settings hold eight line styles, reused in turn: slot 3 takes style 3, slot 8 takes
        // style 0 and slot 10 takes style 2.
        const size_t index = static_cast<size_t>(slot % 8);
        SetSeriesColour(slot, style.lineColours[index]);
        SetSeriesLineStyle(slot, style.lineStyles[index]);
        SetSeriesLineWidth(slot, style.lineWidths[index]);
    }
    return result;
}

QCursor CStyledChart::ZoomCursor(int cursorId)
{
    // The ids follow no regular pattern of idle and dragging, so each is mapped by hand. An
    // unknown id gives a plain cross.
    switch (cursorId) {
    case CursorZoomingXY: return DrawZoomCursor(ZoomAxis::XY, true);
    case CursorZoomXY: return DrawZoomCursor(ZoomAxis::XY, false);
    case CursorZoomX: return DrawZoomCursor(ZoomAxis::X, false);
    case CursorZoomingX: return DrawZoomCursor(ZoomAxis::X, true);
    case CursorZoomingY: return DrawZoomCursor(ZoomAxis::Y, true);
    case CursorZoomY: return DrawZoomCursor(ZoomAxis::Y, false);
    default: return QCursor(Qt::CrossCursor);
    }
}

void CStyledChart::SetZoomXYCursor() { setCursor(ZoomCursor(CursorZoomXY)); }
void CStyledChart::SetZoomingXYCursor() { setCursor(ZoomCursor(CursorZoomingXY)); }
void CStyledChart::SetZoomXCursor() { setCursor(ZoomCursor(CursorZoomX)); }
void CStyledChart::SetZoomingXCursor() { setCursor(ZoomCursor(CursorZoomingX)); }
void CStyledChart::SetZoomYCursor() { setCursor(ZoomCursor(CursorZoomY)); }
void CStyledChart::SetZoomingYCursor() { setCursor(ZoomCursor(CursorZoomingY)); }

// Does nothing when no series is shown or the last one is already current, so listeners are not
// told of a change that did not happen. Otherwise the hook is called after the selection, so an
// override finds the new series current.
void CStyledChart::SelectLastShownSeries()
{
    const int last = GetLastShownSeries();
    if (last < 0 || last == GetCurrentSeriesIndex())
        return;
    SelectSeries(last);
    OnSeriesSelected();
}

// The tool alone is not enough: with no current series the button shows unchecked. ToggleTool
// makes the same test, so a button that shows checked is one whose next press cancels the tool.
bool CStyledChart::OnUpdateZoomX() const
{
    return GetCurrentSeriesIndex() >= 0 && GetActiveTool() == ToolZoomX;
}

bool CStyledChart::OnUpdateZoomY() const
{
    return GetCurrentSeriesIndex() >= 0 && GetActiveTool() == ToolZoomY;
}

bool CStyledChart::OnUpdateZoomXY() const
{
    return GetCurrentSeriesIndex() >= 0 && GetActiveTool() == ToolZoomXY;
}

// Pressing the button of the active tool cancels it; any other press goes through the chart's own
// command handling, as if chosen by its id.
void CStyledChart::ToggleTool(int tool, int commandId)
{
    if (GetCurrentSeriesIndex() >= 0 && GetActiveTool() == tool)
        CancelMouseTool();
    else
        OnCommand(commandId);
}

void CStyledChart::ToggleZoomX() { ToggleTool(ToolZoomX, IdZoomX); }
void CStyledChart::ToggleZoomY() { ToggleTool(ToolZoomY, IdZoomY); }
void CStyledChart::ToggleZoomXY() { ToggleTool(ToolZoomXY, IdZoomXY); }

// For example, a chart 400 pixels high with a plot of 300 has 100 pixels around the plot, so the
// result is 100 + 120 = 220.
int CStyledChart::MinimumHeight() const
{
    // What lies around the plot keeps its height whatever the plot's.
    return height() - GetPlotRect().Height() + kMinimumPlotHeight;
}

int CStyledChart::MoveCursor(ChartX value)
{
    // During a paint the column stays as it is, so the line cannot shift halfway through, and the
    // caller gets the old column back.
    if (IsPainting())
        return m_playbackX;
    const int pixel = XToPixel(value);
    const bool moved = pixel != m_playbackX;
    m_playbackX = pixel;
    // Chart positions that fall on the same pixel cause no repaint. The column is stored even when
    // the cursor line is not allowed.
    if (moved && IsCursorLineAllowed())
        update();
    return pixel;
}

void CStyledChart::PaintOverlay(QPainter& painter)
{
    const ChartRect plot = GetPlotRect();
    // Both edges of the plot belong to it. A column outside them, such as the initial -1 with a
    // plot starting at 0 or beyond, draws nothing.
    if (m_playbackX < plot.left || m_playbackX > plot.right)
        return;
    painter.setPen(m_playbackPen);
    painter.drawLine(m_playbackX, plot.top, m_playbackX, plot.bottom);
}
