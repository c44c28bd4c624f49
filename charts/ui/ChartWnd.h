#pragma once

#include "charts/ChartModel.h"
#include "platform/commands/CommandTarget.h"

#include <QImage>
#include <QPen>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class QComboBox;
class QIcon;
class QMenu;
class QScrollBar;

namespace tw::commands {
class CommandTable;
}

// The chart window: the chart model on a widget. Each pass paints into a
// cached image; rubber bands, the cursor line and dragged labels are drawn
// over that image, so moving them never repaints the chart. The mouse tools
// zoom, pick values and drag notes and reference-line labels; a right click
// opens the chart's context menu; scroll bars appear while zoomed.
//
// The chart answers its command ids itself: its context menu shows the
// actions of a command table of its own, routed to the chart, and an update
// pass checks the active zoom tool, the graph type and the current series
// before the menu shows. A frame's toolbar may route the same ids here.
class CChartWnd : public QWidget, public CChartModel, public tw::commands::CommandTarget
{
public:
    // Mouse tools; each rubber-band tool has an armed and a dragging value.
    enum MouseTool {
        ToolNone = 0,
        ToolZoomXY = 1,
        ToolZoomingXY = 2,
        ToolClick = 3,
        ToolDragNote = 4,
        ToolZoomX = 5,
        ToolZoomingX = 6,
        ToolDragLabel = 7,
        ToolZoomY = 8,
        ToolZoomingY = 9,
        ToolRange = 10,
        ToolRanging = 11,
    };

    // Context-menu and toolbar command ids.
    enum CommandId {
        IdZoomX = 15000,
        IdZoomY = 15001,
        IdZoomXY = 15002,
        IdZoomOut = 15003,
        IdZoomFull = 15004,
        IdPoints = 15005,
        IdLine = 15006,
        IdFilledLine = 15007,
        IdLine3D = 15008,
        IdBar = 15009,
        IdBar3D = 15010,
        IdGraphSelectFirst = 15011,
        IdCursorLabel = 15012,
        IdCursorTime = 15014,
        IdCursorUnits = 15015,
        IdCursorValue = 15016,
        IdRibbon3D = 15017,
        IdEditText = 15018,
        IdAddText = 15019,
        IdDeleteText = 15020,
        IdFilledLine3D = 15021,
        IdGraphSelectLast = 15267,
    };
    // The ids 15011 + slot of the series entries overlap the fixed commands
    // (slot 6's is the 3-D ribbon's, slots 7 to 9 the text entries'), so the
    // command table keeps the series entries in a range of their own, beyond
    // every 16-bit command id; choosing one selects 15011 + slot.
    static constexpr int kSelectSeriesCommandFirst = 0x10000 + IdGraphSelectFirst;
    static constexpr int kSelectSeriesCommandLast = 0x10000 + IdGraphSelectLast;

    explicit CChartWnd(const ChartOptions& options = ChartOptions(), QWidget* parent = nullptr);
    ~CChartWnd() override;

    // The chart's client area: the widget without its shown scroll bars.
    QSize ClientSize() const;

    // Paints the chart again now; with a canvas (printing, images), the
    // whole chart is drawn onto it at the window's client size instead.
    void Redraw(CChartCanvas* canvas = nullptr);
    // The last painted chart, without the overlays.
    const QImage& GetImage() const { return m_image; }

    // Runs a command of the context menu or the chart toolbar; false when
    // the chart has no such command.
    bool OnCommand(int id);
    // The chart's own command table: one action per command id.
    tw::commands::CommandTable& GetCommands() const { return *m_commands; }
    bool updateCommand(tw::commands::CommandState& state) override;
    void CancelMouseTool();
    // The tool a toolbar shows as checked: the armed zoom tool, else the chosen one.
    int GetActiveTool() const;
    int GetPendingTool() const { return m_pendingTool; }
    void SetStickyTools(bool on) { m_stickyTools = on; }
    // Sets the tool's cursor when the point is inside the plot.
    bool SetCursorForPoint(QPoint point);
    void SetToolCursor();
    // The rubber band or dragged label's rectangle while a drag runs.
    ChartRect GetBand() const { return m_band; }

    // Fills the context menu for a right click at a plot point.
    void BuildContextMenu(QMenu& menu, QPoint point);

    // Lists the shown series, "<slot + 1> - <name>", each with the image of
    // its colour and its slot as item data, and selects the first.
    void FillSeriesCombo(QComboBox& combo) const;
    // Sixteen small images, image i showing chart palette colour i.
    static const std::vector<QIcon>& ColourImages();

    QScrollBar* GetHorizontalScrollBar() const { return m_horizontalBar; }
    QScrollBar* GetVerticalScrollBar() const { return m_verticalBar; }

    void EraseCursor() override;

    // The zoom tool cursors; styled charts have cursors of their own.
    virtual void SetZoomXYCursor();
    virtual void SetZoomingXYCursor();
    virtual void SetZoomXCursor();
    virtual void SetZoomingXCursor();
    virtual void SetZoomYCursor();
    virtual void SetZoomingYCursor();
    virtual void SetDragCursor();

protected:
    void RequestRedraw(int scope) override;
    void RepaintArea(const ChartRect& area) override;
    void UpdateScrollBars() override;

    // Shows the menu and runs the chosen entry; returns it (null when none
    // was chosen).
    virtual QAction* ExecContextMenu(QMenu& menu, QPoint globalPosition);
    // Drawn over the cached chart image after the chart's own overlays.
    virtual void PaintOverlay(QPainter& /*painter*/) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint Adjusted(QPoint point) const;
    bool IsInPlot(QPoint point) const;
    void RenderImage();
    void LeftButtonDown(QPoint point);
    void MouseMove(QPoint point);
    void LeftButtonUp(QPoint point);
    void RightButtonDown(QPoint point, QPoint globalPosition);
    bool GrabNote(QPoint point);
    bool GrabLabel(QPoint point);
    void DragLabel(QPoint point);
    void ReleaseNote();
    void ReleaseLabel();
    void ZoomToBand(int tool);
    void ClickBand(QPoint point);
    ChartTextNote* NoteAt(QPoint point) const;
    void AddCursorPositionMenu(QMenu& menu, QPoint point);
    void AddZoomMenu(QMenu& menu);
    void AddGraphTypeMenu(QMenu& menu);
    void AddGraphSelectMenu(QMenu& menu);
    void AddTextMenu(QMenu& menu, QPoint point);
    QAction* AddCommandEntry(QMenu& menu, int id, const QString& text);
    void RegisterCommands();
    void ToggleMouseTool(int armed);
    int CheckedGraphType() const;
    void PlaceScrollBars();
    void OnHorizontalScroll(int position);
    void OnVerticalScroll(int position);

    tw::commands::CommandTable* m_commands; // child of the chart
    QImage m_image;
    bool m_imageValid = false;
    QScrollBar* m_horizontalBar;
    QScrollBar* m_verticalBar;
    bool m_updatingScrollBars = false;

    // Tools stay armed after a zoom, so the user can zoom again at once.
    bool m_stickyTools = true;
    int m_pendingTool = ToolNone;
    ChartRect m_band;         // left, top and the moving corner right, bottom
    QPoint m_grabOffset;
    int m_grabbedLabel = -1;  // 0-6 y reference lines, 7-10 x reference lines
    ChartX m_rightClickX = 0;
};
