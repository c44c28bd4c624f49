#pragma once

#include "charts/ui/ChartWnd.h"

#include <QCursor>
#include <QPen>

// The chart every concrete chart of the program derives from: a chart window
// whose options, colours, line styles and widths come from the chart
// settings, whose context-menu texts come from the word table, whose zoom
// tools have cursors of their own, and which can show a playback cursor.
class CStyledChart : public CChartWnd
{
public:
    // Word-table texts of the context menu, in menu-text order.
    static constexpr int kMenuWords[] = {452, 453, 454, 455, 456, 457, 458, 459, 460,
                                         461, 462, 659, 609, 463, 464, 465, 466};
    // The least plot height, pixels, that still shows a curve's peaks apart.
    static constexpr int kMinimumPlotHeight = 120;
    // A series whose units are this word-table text counts as having no units.
    static constexpr int kNoUnitsWord = 423;
    // Cursor resource ids of the zoom tools.
    enum CursorId {
        CursorZoomingXY = 322,
        CursorZoomXY = 323,
        CursorZoomX = 324,
        CursorZoomingX = 325,
        CursorZoomingY = 326,
        CursorZoomY = 327,
    };

    // Grid, text notes and the cursor line come from the chart settings, not
    // from the options.
    explicit CStyledChart(const ChartOptions& options = ChartOptions(), QWidget* parent = nullptr);

    int AddSeries(std::shared_ptr<CChartSeries> series, int& slot) override;

    void SetZoomXYCursor() override;
    void SetZoomingXYCursor() override;
    void SetZoomXCursor() override;
    void SetZoomingXCursor() override;
    void SetZoomYCursor() override;
    void SetZoomingYCursor() override;

    // The cursor of a zoom tool, drawn for its resource id.
    static QCursor ZoomCursor(int cursorId);

    void SelectLastShownSeries();
    // Whether the toolbar's zoom buttons show checked.
    bool OnUpdateZoomX() const;
    bool OnUpdateZoomY() const;
    bool OnUpdateZoomXY() const;
    void ToggleZoomX();
    void ToggleZoomY();
    void ToggleZoomXY();

    // The least height that leaves the plot kMinimumPlotHeight pixels: the
    // legend, axis labels and strips as last laid out, plus that plot.
    int MinimumHeight() const;

    // Moves the playback cursor to a chart x; returns its pixel column.
    int MoveCursor(ChartX value);
    int GetPlaybackCursorX() const { return m_playbackX; }

protected:
    static ChartOptions StyledOptions(ChartOptions options);
    void PaintOverlay(QPainter& painter) override;
    void ToggleTool(int tool, int commandId);

    // The playback cursor's pixel column (hidden right of the plot) and pen;
    // charts that play recordings set the pen.
    int m_playbackX = -1;
    QPen m_playbackPen{Qt::red};

private:
    void ApplySettings();
};
