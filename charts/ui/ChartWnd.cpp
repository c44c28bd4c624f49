/*
 * Runs an interactive chart in a Qt widget: the inherited model draws into a cached image, and
 * paintEvent copies that image to the window with the drag band and the cursor line on top.
 * RequestRedraw just marks the image stale and leaves the rendering to the next paint. Mouse
 * points are shifted by the scroll offset and drive a tool state, in which a press starts a band,
 * moves stretch it, and the release zooms, reports a range or moves a note or label. These steps
 * share m_band, m_grabOffset and the mouse tool, while m_pendingTool remembers what a sticky mode
 * brings back. Menu entries and their handlers meet in one command table, filled by the
 * constructor.
 */
#include "charts/ui/ChartWnd.h"

#include "charts/ChartPalette.h"
#include "charts/ChartTicks.h"
#include "charts/PainterCanvas.h"
#include "platform/commands/CommandTable.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <array>

namespace {

// Indexes of the chart's context-menu texts.
enum MenuText {
    // These values index the list from GetMenuTexts directly, so their order must match that list,
    // and a new text needs its place in both.
    TextZoom = 0,
    TextZoomX,
    TextZoomY,
    TextZoomXY,
    TextZoomOut,
    TextZoomFull,
    TextGraphType,
    TextPoints,
    TextLine,
    TextFilledLine,
    TextLine3D,
    TextFilledLine3D,
    TextRibbon3D,
    TextBar,
    TextBar3D,
    TextGraphSelect,
    TextCursorPosition,
    TextText,
    TextAddText,
    TextEditText,
    TextDeleteText,
};

// Ties a menu entry to its graph type. The same table builds the submenu in AddGraphTypeMenu and
// registers the handlers in RegisterCommands, so a row added here reaches both.
struct GraphTypeEntry
{
    // Command ID, the key of the shared action in the command table.
    int id;
    // Number handed to SetGraphType and compared with CheckedGraphType; it is unrelated to the
    // row's position in the table.
    int type;
    // MenuText index of the entry's caption.
    int text;
};

// Graph-type entries in menu order; types 1, 6 and 7 have no entry of their own.
constexpr std::array<GraphTypeEntry, 8> kGraphTypes = {{
    {CChartWnd::IdPoints, 8, TextPoints},
    {CChartWnd::IdLine, 0, TextLine},
    {CChartWnd::IdFilledLine, 3, TextFilledLine},
    {CChartWnd::IdLine3D, 9, TextLine3D},
    {CChartWnd::IdFilledLine3D, 10, TextFilledLine3D},
    {CChartWnd::IdRibbon3D, 2, TextRibbon3D},
    {CChartWnd::IdBar, 4, TextBar},
    {CChartWnd::IdBar3D, 5, TextBar3D},
}};

// All four edges count as inside: a rect from 10 to 20 holds both 10 and 20. Two rects that share
// an edge therefore both contain a point on it, and the order of the tests decides.
bool Contains(const ChartRect& rect, QPoint point)
{
    return point.x() >= rect.left && point.x() <= rect.right && point.y() >= rect.top && point.y() <= rect.bottom;
}

// A band keeps the press point in left/top and the pointer in right/bottom, so a drag to the left
// or upwards has them swapped. A drag from (300,200) to (100,50) becomes left 100, top 50, right
// 300, bottom 200.
ChartRect Normalised(const ChartRect& band)
{
    return ChartRect{std::min(band.left, band.right), std::min(band.top, band.bottom), std::max(band.left, band.right),
                     std::max(band.top, band.bottom)};
}

}

// The table and both scroll bars are created with this window as parent, which deletes them with
// it.
CChartWnd::CChartWnd(const ChartOptions& options, QWidget* parent)
    : QWidget(parent), CChartModel(options), m_commands(new tw::commands::CommandTable(this)),
      m_horizontalBar(new QScrollBar(Qt::Horizontal, this)),
      m_verticalBar(new QScrollBar(Qt::Vertical, this))
{
    // Without tracking, Qt sends moves only while a button is held, and the cursor line and value
    // read-outs would stand still between clicks.
    setMouseTracking(true);
    // paintEvent covers the chart area with the cached image, so Qt need not clear the background
    // first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hidden explicitly, so that isVisibleTo answers false and ClientSize gives the full window
    // until UpdateScrollBars shows a bar.
    m_horizontalBar->hide();
    m_verticalBar->hide();
    connect(m_horizontalBar, &QScrollBar::valueChanged, this, [this](int position) { OnHorizontalScroll(position); });
    connect(m_verticalBar, &QScrollBar::valueChanged, this, [this](int position) { OnVerticalScroll(position); });
    // The router asks for its targets through this callback and gets this window as the view,
    // which is where RegisterCommands puts the handlers.
    m_commands->router().setActiveTargets([this] {
        tw::commands::ActiveTargets targets;
        targets.view = this;
        return targets;
    });
    RegisterCommands();
}

CChartWnd::~CChartWnd() = default;

// The drawing area is the window less the room of the shown bars. isVisibleTo is used because
// isVisible is false for a child whose window is not on screen yet, and the layout must be right
// before that. A window 10 pixels wide with a 16-pixel bar gives 0, not -6.
QSize CChartWnd::ClientSize() const
{
    const int barWidth = m_verticalBar->isVisibleTo(this) ? m_verticalBar->sizeHint().width() : 0;
    const int barHeight = m_horizontalBar->isVisibleTo(this) ? m_horizontalBar->sizeHint().height() : 0;
    return QSize(std::max(0, width() - barWidth), std::max(0, height() - barHeight));
}

// --- painting ----------------------------------------------------------

void CChartWnd::RenderImage()
{
    // The image is replaced just when the size differs; otherwise the pass draws over the previous
    // picture, which a partial redraw scope can build on.
    const QSize size = ClientSize();
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    // Set before drawing, so that a RequestRedraw made during the pass can clear it again and get
    // its own paint.
    m_imageValid = true;
    if (size.isEmpty())
        return;
    const ChartRect client = BeginDraw(std::make_unique<CPainterCanvas>(m_image));
    // BeginDraw has already run, so EndDraw must follow even when there is no room to draw.
    if (client.IsEmpty()) {
        EndDraw();
        return;
    }
    Draw(client);
    EndDraw();
    // A narrower scope holds for one rendering; after it the default is a full redraw again.
    SetRedrawScope(RedrawAll);
}

// With a canvas, draws one pass onto it and leaves the cached image and its valid flag alone.
// Without one, renders the cached image at once instead of waiting for the next paint event.
void CChartWnd::Redraw(CChartCanvas* canvas)
{
    // A drawing pass can't be nested: a second BeginDraw would start while the first still has its
    // canvas.
    if (IsPainting())
        return;
    if (canvas != nullptr) {
        const ChartRect client = BeginDraw(*canvas);
        Draw(client);
        EndDraw();
        return;
    }
    EraseCursor();
    RenderImage();
    update();
}

// Cheap to call repeatedly: Qt merges pending updates, so several requests before the next paint
// cost one rendering.
void CChartWnd::RequestRedraw(int scope)
{
    SetRedrawScope(scope);
    m_imageValid = false;
    update();
}

void CChartWnd::RepaintArea(const ChartRect& /*area*/)
{
    // The cached image is one pass; painting it whole keeps lines that
    // cross the area in one piece.
    SetRedrawScope(RedrawKeepTicks);
    m_imageValid = false;
    update();
}

void CChartWnd::paintEvent(QPaintEvent* /*event*/)
{
    // The size test catches a client area that changed without the flag being cleared.
    if (!m_imageValid || m_image.size() != ClientSize())
        RenderImage();
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
    const ChartRect plot = GetPlotRect();
    const int tool = GetMouseTool();
    // The band is painted over the image and not into it, so a drag repaints without rendering the
    // chart again.
    if (tool == ToolZoomingXY || tool == ToolZoomingX || tool == ToolZoomingY || tool == ToolRanging ||
        tool == ToolDragNote || tool == ToolDragLabel) {
        const ChartRect band = Normalised(m_band);
        painter.save();
        // The clip reaches one pixel past the plot because the X and Y bands are laid out from
        // plot edge - 1 to plot edge + 1. A note or label dragged over the edge is cut off there.
        painter.setClipRect(QRect(QPoint(plot.left - 1, plot.top - 1), QPoint(plot.right + 1, plot.bottom + 1)));
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom)));
        painter.restore();
    }
    if (!IsCursorHidden()) {
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
        // Runs from just above the plot to below the client area, so the line also crosses
        // whatever is drawn under the plot.
        painter.drawLine(GetLastCursorX(), plot.top - 1, GetLastCursorX(), ClientSize().height() + 1);
    }
    PaintOverlay(painter);
}

// The cursor line isn't part of the cached image, so hiding it and repainting is enough to remove
// it. During a drawing pass it stays untouched.
void CChartWnd::EraseCursor()
{
    if (IsPainting() || IsCursorHidden())
        return;
    HideCursor();
    update();
}

// --- size and scroll bars ----------------------------------------------

void CChartWnd::resizeEvent(QResizeEvent* /*event*/)
{
    PlaceScrollBars();
    const QSize client = ClientSize();
    // The first resize event stands in for creation, since it is the first moment with a real
    // size. Later ones go through OnSize, which relies on OnCreated having run.
    if (!IsCreated()) {
        OnCreated(client);
        HideCursor();
        UpdateScrollBars();
    } else {
        OnSize(client);
    }
    m_imageValid = false;
}

// Where both bars are shown, each stops short of the corner: in a window 400 wide with a 16-pixel
// vertical bar, the horizontal one is 384 wide. A hidden bar gets its place too, so it is right
// when shown.
void CChartWnd::PlaceScrollBars()
{
    const int barWidth = m_verticalBar->sizeHint().width();
    const int barHeight = m_horizontalBar->sizeHint().height();
    const bool vertical = m_verticalBar->isVisibleTo(this);
    const bool horizontal = m_horizontalBar->isVisibleTo(this);
    m_horizontalBar->setGeometry(0, height() - barHeight, width() - (vertical ? barWidth : 0), barHeight);
    m_verticalBar->setGeometry(width() - barWidth, 0, barWidth, height() - (horizontal ? barHeight : 0));
}

void CChartWnd::UpdateScrollBars()
{
    // The work below can lead back here through OnSize; the flag ends such a nested call at once.
    if (m_updatingScrollBars)
        return;
    m_updatingScrollBars = true;
    ScrollInfo horizontal = HorizontalScrollInfo();
    ScrollInfo vertical = VerticalScrollInfo();
    const bool sizeChanged = horizontal.visible != m_horizontalBar->isVisibleTo(this) ||
                             vertical.visible != m_verticalBar->isVisibleTo(this);
    if (sizeChanged) {
        // Shown scroll bars take their room from the chart.
        m_horizontalBar->setVisible(horizontal.visible);
        // Visibility comes first because PlaceScrollBars and ClientSize both read it.
        m_verticalBar->setVisible(vertical.visible);
        PlaceScrollBars();
        OnSize(ClientSize());
        m_imageValid = false;
        // The infos were computed for the old client size and are stale after OnSize. A changed
        // visibility in the new ones is not applied in this call, which keeps two bars from
        // switching each other on and off endlessly.
        horizontal = HorizontalScrollInfo();
        vertical = VerticalScrollInfo();
    }
    const auto apply = [](QScrollBar* bar, const ScrollInfo& info) {
        // setRange and setValue would emit valueChanged, which would scroll the model from the
        // very position it has just reported.
        const QSignalBlocker blocker(bar);
        bar->setRange(0, info.maximum);
        bar->setPageStep(info.page);
        bar->setSingleStep(1);
        bar->setValue(info.position);
    };
    apply(m_horizontalBar, horizontal);
    apply(m_verticalBar, vertical);
    m_updatingScrollBars = false;
}

void CChartWnd::OnHorizontalScroll(int position)
{
    ScrollHorizontally(position);
}

void CChartWnd::OnVerticalScroll(int position)
{
    ScrollVertically(position);
}

// --- cursors -----------------------------------------------------------

void CChartWnd::SetZoomXYCursor() { setCursor(Qt::CrossCursor); }
void CChartWnd::SetZoomingXYCursor() { setCursor(Qt::CrossCursor); }
void CChartWnd::SetZoomXCursor() { setCursor(Qt::CrossCursor); }
void CChartWnd::SetZoomingXCursor() { setCursor(Qt::CrossCursor); }
void CChartWnd::SetZoomYCursor() { setCursor(Qt::CrossCursor); }
void CChartWnd::SetZoomingYCursor() { setCursor(Qt::CrossCursor); }
void CChartWnd::SetDragCursor() { setCursor(Qt::SizeAllCursor); }

// Doubles as the gate for LeftButtonDown: false means that the press must be ignored. A disabled
// mouse also drops the current and the pending tool, while a point outside the plot leaves both as
// they are.
bool CChartWnd::SetCursorForPoint(QPoint point)
{
    if (!IsMouseEnabled()) {
        m_pendingTool = ToolNone;
        SetMouseTool(ToolNone);
        return false;
    }
    if (!IsInPlot(point))
        return false;
    switch (GetMouseTool()) {
    case ToolZoomXY: SetZoomXYCursor(); break;
    case ToolZoomingXY: SetZoomingXYCursor(); break;
    case ToolZoomX: SetZoomXCursor(); break;
    case ToolZoomingX: SetZoomingXCursor(); break;
    case ToolZoomY: SetZoomYCursor(); break;
    case ToolZoomingY: SetZoomingYCursor(); break;
    case ToolClick: SetDragCursor(); break;
    case ToolRange:
    case ToolRanging: setCursor(Qt::CrossCursor); break;
    default: break;
    }
    return true;
}

// Called after a tool has ended. In sticky mode it arms the pending zoom tool again, or forgets it
// when there is no current series, and then sets the cursor for the resulting tool.
void CChartWnd::SetToolCursor()
{
    if (m_stickyTools && m_pendingTool != GetMouseTool()) {
        if (GetCurrentSeriesIndex() < 0) {
            m_pendingTool = ToolNone;
            SetMouseTool(ToolNone);
        } else if (m_pendingTool == ToolZoomXY || m_pendingTool == ToolZoomX || m_pendingTool == ToolZoomY) {
            SetMouseTool(m_pendingTool);
        }
    }
    switch (GetMouseTool()) {
    case ToolZoomXY: SetZoomXYCursor(); break;
    case ToolZoomX: SetZoomXCursor(); break;
    case ToolZoomY: SetZoomYCursor(); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

// During a zoom drag the mouse tool is the dragging state, so the answer comes from m_pendingTool,
// where LeftButtonDown stored the armed tool.
int CChartWnd::GetActiveTool() const
{
    const int tool = GetMouseTool();
    return tool == ToolZoomXY || tool == ToolZoomX || tool == ToolZoomY ? tool : m_pendingTool;
}

void CChartWnd::CancelMouseTool()
{
    // Clearing the pending tool as well is what makes the cancel final: otherwise a sticky mode
    // would arm it again at the next press or SetToolCursor.
    m_pendingTool = ToolNone;
    SetMouseTool(ToolNone);
    update();
}

// --- mouse -------------------------------------------------------------

QPoint CChartWnd::Adjusted(QPoint point) const
{
    // With the view scrolled by 50 pixels, a click at window x 20 becomes chart x 70. The handlers
    // behind the Qt events expect points converted this way.
    return point + QPoint(GetScrollOffsetX(), GetScrollOffsetY());
}

bool CChartWnd::IsInPlot(QPoint point) const
{
    return Contains(GetPlotRect(), point);
}

void CChartWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = Adjusted(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        LeftButtonDown(point);
    else if (event->button() == Qt::RightButton)
        RightButtonDown(point, event->globalPosition().toPoint());
}

void CChartWnd::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove(Adjusted(event->position().toPoint()));
}

void CChartWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        LeftButtonUp(Adjusted(event->position().toPoint()));
}

// Returns a pointer into the series' own notes, or null. The first hit wins where notes overlap.
ChartTextNote* CChartWnd::NoteAt(QPoint point) const
{
    ChartSeriesData* data = GetSeriesData();
    const ChartScale* scale = GetScale();
    if (data == nullptr || scale == nullptr || scale->hidden)
        return nullptr;
    for (ChartTextNote& note : data->notes) {
        // hitRect is stored as left, right, top, bottom, whereas ChartRect takes left, top, right,
        // bottom, hence the order 0, 2, 1, 3. A negative left marks a note that can't be hit.
        const ChartRect hit{note.hitRect[0], note.hitRect[2], note.hitRect[1], note.hitRect[3]};
        if (note.hitRect[0] >= 0 && Contains(hit, point))
            return &note;
    }
    return nullptr;
}

bool CChartWnd::GrabNote(QPoint point)
{
    if (!GetTextNotes())
        return false;
    ChartTextNote* note = NoteAt(point);
    if (note == nullptr)
        return false;
    EraseCursor();
    SetGrabbedNote(note);
    m_band = ChartRect{note->hitRect[0], note->hitRect[2], note->hitRect[1], note->hitRect[3]};
    // Distance from the note's corner to the pointer, kept during the drag so that the note does
    // not jump. Grabbed at (105,52) with its corner at (100,50), the offset is (5,2), and a move
    // to (125,60) puts the corner at (120,58).
    m_grabOffset = point - QPoint(m_band.left, m_band.top);
    SetMouseTool(ToolDragNote);
    return true;
}

// Encodes the hit in one number: Y reference lines come first, and X lines follow from
// kYReferenceLines on. DragLabel and ReleaseLabel split it the same way. The search doesn't stop
// at a hit, so the last matching label wins.
bool CChartWnd::GrabLabel(QPoint point)
{
    const ChartSeriesData* data = GetSeriesData();
    if (data == nullptr)
        return false;
    int found = -1;
    ChartRect foundRect;
    for (int index = 0; index < ChartSeriesData::kYReferenceLines; ++index) {
        const ChartYReferenceLine& line = data->yLines[static_cast<size_t>(index)];
        if (!line.enabled || line.label.isNull())
            continue;
        const auto& r = line.labelRect;
        // For a Y line, labelRect holds left and right in 0 and 1, then top and bottom for the
        // place above the line in 2 and 3, and below it in 4 and 5.
        const ChartRect rect = line.labelAbove ? ChartRect{r[0], r[2], r[1], r[3]} : ChartRect{r[0], r[4], r[1], r[5]};
        if (Contains(rect, point)) {
            found = index;
            foundRect = rect;
        }
    }
    for (int index = 0; index < ChartSeriesData::kXReferenceLines; ++index) {
        const ChartXReferenceLine& line = data->xLines[static_cast<size_t>(index)];
        if (!line.enabled || line.label.isNull())
            continue;
        const auto& r = line.labelRect;
        // For an X line the axes swap: top and bottom are in 0 and 1, left and right for the left
        // side in 2 and 3, and for the right side in 4 and 5.
        const ChartRect rect = line.labelLeft ? ChartRect{r[2], r[0], r[3], r[1]} : ChartRect{r[4], r[0], r[5], r[1]};
        if (Contains(rect, point)) {
            found = ChartSeriesData::kYReferenceLines + index;
            foundRect = rect;
        }
    }
    if (found < 0)
        return false;
    m_grabbedLabel = found;
    m_band = foundRect;
    m_grabOffset = point - QPoint(m_band.left, m_band.top);
    SetMouseTool(ToolDragLabel);
    return true;
}

void CChartWnd::LeftButtonDown(QPoint point)
{
    if (!SetCursorForPoint(point))
        return;
    const int tool = GetMouseTool();
    if (tool == ToolZoomXY || tool == ToolZoomX || tool == ToolZoomY || tool == ToolRange) {
        // Remembered before the drag changes the tool, so that SetToolCursor can arm a sticky zoom
        // again.
        m_pendingTool = tool;
    } else {
        // Notes win over labels, and both win over the sticky tool, which returns just when
        // nothing was grabbed. It then starts its band in the same press, through the switch
        // below.
        const bool grabbed = GrabNote(point);
        if (!grabbed && GetMouseTool() == ToolNone)
            GrabLabel(point);
        if (m_stickyTools && GetMouseTool() == ToolNone)
            SetMouseTool(m_pendingTool);
    }
    const ChartRect plot = GetPlotRect();
    switch (GetMouseTool()) {
    case ToolZoomXY:
        EraseCursor();
        // The band starts with no width and height; LeftButtonUp uses that to tell a plain click
        // from a drag.
        m_band = ChartRect{point.x(), point.y(), point.x(), point.y()};
        SetMouseTool(ToolZoomingXY);
        break;
    case ToolZoomX:
    case ToolRange:
        // The fixed side already spans the plot, so the band has an area as soon as x changes.
        m_band = ChartRect{point.x(), plot.top - 1, point.x(), plot.bottom + 1};
        SetMouseTool(GetMouseTool() == ToolZoomX ? ToolZoomingX : ToolRanging);
        break;
    case ToolZoomY:
        m_band = ChartRect{plot.left - 1, point.y(), plot.right + 1, point.y()};
        SetMouseTool(ToolZoomingY);
        break;
    default:
        break;
    }
    update();
}

void CChartWnd::MouseMove(QPoint point)
{
    const int current = GetCurrentSeriesIndex();
    // Moves outside the plot are dropped, so a band stops at the last position inside it.
    if (!IsInPlot(point) || current < 0)
        return;
    OnCursorMove(PixelToX(point.x(), GetSnapToSamples()));
    // Reports a value for every shown series, also when none was found; the found flag tells them
    // apart. Each slot from ShownSlots must hold data, since its format is read here.
    for (int slot : ShownSlots()) {
        float value = 0.0f;
        int sampleIndex = -1;
        const bool found = GetValueAt(slot, point.x(), point.y(), value, sampleIndex);
        const ChartSeriesData* data = GetSeriesData(slot);
        OnCursorValue(slot, value, data->valueFormat, found, data, sampleIndex);
    }
    switch (GetMouseTool()) {
    case ToolZoomingXY:
        m_band.right = point.x();
        m_band.bottom = point.y();
        break;
    case ToolZoomingX:
    case ToolRanging:
        m_band.right = point.x();
        break;
    case ToolZoomingY:
        m_band.bottom = point.y();
        break;
    case ToolDragNote: {
        const ChartTextNote* note = m_grabbedNote;
        const int width = m_band.right - m_band.left;
        const int height = m_band.bottom - m_band.top;
        // A locked direction keeps its edge, so a note with xLocked moves just vertically. Right
        // and bottom are rebuilt below from the old width and height.
        if (note == nullptr || !note->xLocked)
            m_band.left = point.x() - m_grabOffset.x();
        if (note == nullptr || !note->yLocked)
            m_band.top = point.y() - m_grabOffset.y();
        m_band.right = m_band.left + width;
        m_band.bottom = m_band.top + height;
        break;
    }
    case ToolDragLabel:
        DragLabel(point);
        break;
    case ToolNone:
        if (GetCursorLine() && IsCursorLineAllowed()) {
            // With snapping, the pixel goes to the nearest sample's X and back, so the line stands
            // on the sample and not under the pointer.
            const int x = GetSnapToSamples() ? XToPixel(PixelToX(point.x(), true)) : point.x();
            SetLastCursorX(x);
        }
        break;
    default:
        break;
    }
    update();
}

// A label slides along its own line: a Y line's label moves horizontally, an X line's vertically.
// The side changes in the series data at once, while the offset along the line is stored by
// ReleaseLabel.
void CChartWnd::DragLabel(QPoint point)
{
    ChartSeriesData* data = GetSeriesData();
    if (data == nullptr)
        return;
    if (m_grabbedLabel < ChartSeriesData::kYReferenceLines) {
        ChartYReferenceLine& line = data->yLines[static_cast<size_t>(m_grabbedLabel)];
        const int width = m_band.right - m_band.left;
        m_band.left = point.x() - m_grabOffset.x();
        m_band.right = m_band.left + width;
        // Dragged across its line, the label flips to the other side.
        const auto& r = line.labelRect;
        // The pointer must leave the band on the far side to flip it, so small movements within
        // the label don't switch it back and forth. The band then takes the stored rows of the
        // other side.
        if (!line.labelAbove && point.y() < m_band.top) {
            line.labelAbove = true;
            m_band.top = r[2];
            m_band.bottom = r[3];
        } else if (line.labelAbove && point.y() > m_band.bottom) {
            line.labelAbove = false;
            m_band.top = r[4];
            m_band.bottom = r[5];
        }
        return;
    }
    ChartXReferenceLine& line = data->xLines[static_cast<size_t>(m_grabbedLabel - ChartSeriesData::kYReferenceLines)];
    const int height = m_band.bottom - m_band.top;
    m_band.top = point.y() - m_grabOffset.y();
    m_band.bottom = m_band.top + height;
    const auto& r = line.labelRect;
    if (!line.labelLeft && point.x() < m_band.left) {
        line.labelLeft = true;
        m_band.left = r[2];
        m_band.right = r[3];
    } else if (line.labelLeft && point.x() > m_band.right) {
        line.labelLeft = false;
        m_band.left = r[4];
        m_band.right = r[5];
    }
}

// Handles clicks on the margins around the plot. Empty bands are skipped, and a point in two bands
// goes to the first match in the order bottom, top, left, right.
void CChartWnd::ClickBand(QPoint point)
{
    if (!IsMouseEnabled())
        return;
    if (!GetBottomBand().IsEmpty() && Contains(GetBottomBand(), point))
        OnBottomBandClick(point.x(), point.y());
    else if (!GetTopBand().IsEmpty() && Contains(GetTopBand(), point))
        OnTopBandClick(point.x(), point.y());
    else if (!GetLeftBand().IsEmpty() && Contains(GetLeftBand(), point))
        OnLeftBandClick(point.x(), point.y());
    else if (!GetRightBand().IsEmpty() && Contains(GetRightBand(), point))
        OnRightBandClick(point.x(), point.y());
}

void CChartWnd::LeftButtonUp(QPoint point)
{
    if (!IsInPlot(point))
        ClickBand(point);
    const bool hasArea = m_band.right != m_band.left && m_band.bottom != m_band.top;
    switch (GetMouseTool()) {
    case ToolZoomingXY:
    case ToolZoomingX:
    case ToolZoomingY:
        // A band without area keeps the drag going.
        if (!hasArea)
            return;
        // Zooms while the tool still says which kind of band it was; the tool is reset afterwards.
        ZoomToBand(GetMouseTool());
        SetMouseTool(ToolNone);
        SetToolCursor();
        break;
    case ToolClick:
        EraseCursor();
        // The tool ends before the handler runs, so OnPlotClick can arm a new one without it being
        // reset here.
        SetMouseTool(ToolNone);
        SetToolCursor();
        OnPlotClick(PixelToX(point.x(), GetSnapToSamples()),
                    static_cast<float>(PixelToValue(GetCurrentSeriesIndex(), point.y())));
        break;
    case ToolDragNote:
        SetMouseTool(ToolNone);
        ReleaseNote();
        break;
    case ToolDragLabel:
        SetMouseTool(ToolNone);
        ReleaseLabel();
        break;
    case ToolRanging:
        if (!hasArea)
            return;
        SetMouseTool(ToolNone);
        SetToolCursor();
        // The band isn't normalised here: the handler gets the X of the press first and that of
        // the pointer second, so after a drag to the left the first is the larger one.
        if (GetCurrentSeriesIndex() >= 0)
            OnRangeSelected(PixelToX(m_band.left, GetSnapToSamples()), PixelToX(m_band.right, GetSnapToSamples()));
        break;
    default:
        break;
    }
    update();
}

// Turns the dragged frame back into the note's anchor in chart units. The note stays grabbed
// afterwards.
void CChartWnd::ReleaseNote()
{
    ChartTextNote* note = m_grabbedNote;
    const int current = GetCurrentSeriesIndex();
    if (note == nullptr || current < 0)
        return;
    // The anchor is the middle of the frame: edges at 100 and 140 give the X of pixel 120. Its
    // value is read one row inside the frame, at the bottom for a vertical note and at the top
    // otherwise.
    const ChartX labelX = PixelToX((m_band.left + m_band.right) / 2, false);
    const int row = note->vertical != 0 ? m_band.bottom - 1 : m_band.top + 1;
    const float labelValue = static_cast<float>(PixelToValue(current, row));
    // A click without movement usually ends here and saves a rendering.
    if (labelX == note->labelX && labelValue == note->labelValue)
        return;
    note->labelX = labelX;
    note->labelValue = labelValue;
    EraseCursor();
    RequestRedraw(RedrawKeepTicks);
}

void CChartWnd::ReleaseLabel()
{
    ChartSeriesData* data = GetSeriesData();
    if (data == nullptr || m_grabbedLabel < 0)
        return;
    const ChartRect plot = GetPlotRect();
    // Offsets are kept relative to the plot, so they survive a move of the plot: with the plot's
    // left edge at 60 and the band's at 80, the offset is 21.
    if (m_grabbedLabel < ChartSeriesData::kYReferenceLines)
        data->yLines[static_cast<size_t>(m_grabbedLabel)].labelXOffset = m_band.left - plot.left + 1;
    else
        data->xLines[static_cast<size_t>(m_grabbedLabel - ChartSeriesData::kYReferenceLines)].labelYOffset =
            m_band.bottom - plot.top;
    m_grabbedLabel = -1;
    EraseCursor();
    RequestRedraw(RedrawKeepTicks);
}

// Zooms both axes to the band, with a one-axis tool leaving the other axis at what is shown.
void CChartWnd::ZoomToBand(int tool)
{
    const int current = GetCurrentSeriesIndex();
    const ChartScale* scale = GetScale(current);
    if (scale == nullptr)
        return;
    ChartRect band = m_band;
    const ChartRect plot = GetPlotRect();
    // One-axis bands overhang the plot by a pixel, so their fixed side is replaced by the plot's
    // real edges.
    if (tool == ToolZoomingX) {
        band.top = plot.top;
        band.bottom = plot.bottom;
    } else if (tool == ToolZoomingY) {
        band.left = plot.left;
        band.right = plot.right;
    }
    band = Normalised(band);
    const ChartX xFrom = PixelToX(band.left, GetSnapToSamples());
    const ChartX xTo = PixelToX(band.right, GetSnapToSamples());
    // An X zoom passes these on unchanged; reading them back from pixels would shift the Y range
    // by rounding.
    float yMin = scale->shownYMin;
    float yMax = scale->shownYMax;
    if (tool != ToolZoomingX) {
        // Pixel rows count downwards, so the bottom row gives the minimum and the top row the
        // maximum.
        yMin = static_cast<float>(PixelToValue(current, band.bottom));
        yMax = static_cast<float>(PixelToValue(current, band.top));
    }
    ZoomTo(xFrom, xTo, yMin, yMax);
}

void CChartWnd::RightButtonDown(QPoint point, QPoint globalPosition)
{
    if (!IsInPlot(point))
        return;
    const int tool = GetMouseTool();
    // In any other state, which means a running drag, the right click just ends the drag and opens
    // no menu. A note dragged so far stays where it was, since ReleaseNote is what writes its
    // position.
    const bool menu = tool == ToolNone || tool == ToolZoomXY || tool == ToolClick || tool == ToolZoomX ||
                      tool == ToolZoomY || tool == ToolRange;
    // Brings the read-outs and the cursor line to the clicked point before the menu covers it.
    if (menu)
        MouseMove(point);
    // The tool ends before the menu's command runs, as a right click always
    // ends a drag; a sticky zoom tool comes back.
    SetMouseTool(ToolNone);
    SetToolCursor();
    update();
    if (!menu)
        return;
    // The menu can live on the stack: addAction with an existing action takes no ownership, so the
    // table's shared actions outlive it.
    QMenu contextMenu(this);
    BuildContextMenu(contextMenu, point);
    ExecContextMenu(contextMenu, globalPosition);
}

QAction* CChartWnd::ExecContextMenu(QMenu& menu, QPoint globalPosition)
{
    // Choosing an entry triggers its action, which routes its command.
    return menu.exec(globalPosition);
}

// --- context menu ------------------------------------------------------

void CChartWnd::BuildContextMenu(QMenu& menu, QPoint point)
{
    // Kept for IdAddText, whose handler runs after the menu was built and no longer has the point.
    m_rightClickX = PixelToX(point.x(), GetSnapToSamples());
    AddCursorPositionMenu(menu, point);
    if (GetXMode() != XKindValues)
        AddZoomMenu(menu);
    AddGraphTypeMenu(menu);
    AddGraphSelectMenu(menu);
    if (GetTextNotes() && GetTextNotesMenu())
        AddTextMenu(menu, point);
    // Check marks and enabled states as they stand when the menu opens.
    m_commands->updateAll();
}

QAction* CChartWnd::AddCommandEntry(QMenu& menu, int id, const QString& text)
{
    QAction* action = m_commands->action(id);
    // A shared action keeps the last text given; this entry shows this one.
    action->setText(text);
    menu.addAction(action);
    return action;
}

void CChartWnd::AddCursorPositionMenu(QMenu& menu, QPoint point)
{
    const QStringList& texts = GetMenuTexts();
    QMenu* sub = menu.addMenu(texts[TextCursorPosition]);
    // Read-out lines carry their ids for the record but run nothing.
    const auto readOut = [&](const QString& text, int id) { sub->addAction(text)->setData(id); };
    QString time;
    QString date;
    const int dateIndex = FormatX(m_rightClickX, time, date);
    const QString label = GetXLabel(dateIndex);
    if (!label.isEmpty())
        readOut(label, IdCursorLabel);
    // On an index or value axis FormatX's time text stands alone; otherwise the date goes before
    // it, with two spaces between.
    const bool valueAxis = GetXMode() == XKindIndex || GetXMode() == XKindValues;
    readOut(valueAxis ? time : date + QStringLiteral("  ") + time, IdCursorTime);
    const int current = GetCurrentSeriesIndex();
    float value = 0.0f;
    int sampleIndex = -1;
    // Without a current series or a value at this point, the submenu ends after the time line.
    if (current < 0 || !GetValueAt(current, point.x(), point.y(), value, sampleIndex))
        return;
    const ChartSeriesData& data = *GetSeriesData(current);
    const QString valueText = ChartTicks::FormatReal(data.valueFormat, AxisLabelValue(value, current));
    const QString units = GetUnits(current);
    // Units from GetUnits share the line with the value. When they are empty, the series' own
    // units text gets a line of its own above it.
    if (!units.isEmpty()) {
        readOut(valueText + QStringLiteral("  ") + units, IdCursorValue);
    } else {
        readOut(data.units, IdCursorUnits);
        readOut(valueText, IdCursorValue);
    }
}

void CChartWnd::AddZoomMenu(QMenu& menu)
{
    const QStringList& texts = GetMenuTexts();
    QMenu* sub = menu.addMenu(texts[TextZoom]);
    AddCommandEntry(*sub, IdZoomX, texts[TextZoomX]);
    AddCommandEntry(*sub, IdZoomY, texts[TextZoomY]);
    AddCommandEntry(*sub, IdZoomXY, texts[TextZoomXY]);
    AddCommandEntry(*sub, IdZoomOut, texts[TextZoomOut]);
    AddCommandEntry(*sub, IdZoomFull, texts[TextZoomFull]);
}

void CChartWnd::AddGraphTypeMenu(QMenu& menu)
{
    const QStringList& texts = GetMenuTexts();
    QMenu* sub = menu.addMenu(texts[TextGraphType]);
    for (const GraphTypeEntry& entry : kGraphTypes) {
        // A value X axis offers just points and lines.
        if (GetXMode() == XKindValues && entry.id != IdPoints && entry.id != IdLine)
            continue;
        AddCommandEntry(*sub, entry.id, texts[entry.text]);
    }
}

void CChartWnd::AddGraphSelectMenu(QMenu& menu)
{
    const QStringList& texts = GetMenuTexts();
    QMenu* sub = menu.addMenu(texts[TextGraphSelect]);
    const std::vector<int>& order = GetDisplayOrder();
    const int held = static_cast<int>(std::count_if(order.begin(), order.end(), [this](int slot) {
        return slot >= 0 && GetSeries(slot) != nullptr;
    }));
    // With one series or none there is nothing to choose, so the submenu is shown greyed out.
    if (held <= 1) {
        sub->setEnabled(false);
        return;
    }
    for (int entry = 0; entry < static_cast<int>(order.size()); ++entry) {
        const int slot = order[static_cast<size_t>(entry)];
        if (slot < 0 || GetSeries(slot) == nullptr)
            continue;
        // Series beyond the shown count are listed after a separator.
        if (entry == GetShownCount())
            sub->addSeparator();
        // The command carries the slot, not the position in the list, and the text counts from 1:
        // slot 2 shows as "3 - " and the name. The name is appended and not passed through the
        // format, so a percent sign in it stays as it is.
        AddCommandEntry(*sub, kSelectSeriesCommandFirst + slot,
                        QString::asprintf("%d - ", slot + 1) + GetSeriesData(slot)->name);
    }
}

void CChartWnd::AddTextMenu(QMenu& menu, QPoint point)
{
    const QStringList& texts = GetMenuTexts();
    QMenu* sub = menu.addMenu(texts[TextText]);
    AddCommandEntry(*sub, IdAddText, texts[TextAddText]);
    ChartTextNote* note = NoteAt(point);
    if (note == nullptr)
        return;
    // The note under the click is the one that Edit and Delete work on.
    SetGrabbedNote(note);
    AddCommandEntry(*sub, IdEditText, texts[TextEditText]);
    AddCommandEntry(*sub, IdDeleteText, texts[TextDeleteText]);
}

// Rows without data are skipped, so a row number need not match a slot; callers should read the
// slot from the item data. Signals aren't blocked, so handlers connected to the combo may run
// during the refill.
void CChartWnd::FillSeriesCombo(QComboBox& combo) const
{
    combo.clear();
    const std::vector<QIcon>& images = ColourImages();
    const std::vector<int>& order = GetDisplayOrder();
    const int shown = std::min(GetShownCount(), static_cast<int>(order.size()));
    for (int entry = 0; entry < shown; ++entry) {
        const int slot = order[static_cast<size_t>(entry)];
        const ChartSeriesData* data = slot >= 0 ? GetSeriesData(slot) : nullptr;
        if (data == nullptr)
            continue;
        const int colour = GetAppearance().seriesColour[static_cast<size_t>(slot)];
        // A colour number outside the palette gives an empty icon instead of reading past the
        // list.
        const QIcon image = colour >= 0 && colour < static_cast<int>(images.size()) ? images[static_cast<size_t>(colour)]
                                                                                   : QIcon();
        combo.addItem(image, QString::asprintf("%d - ", slot + 1) + data->name, slot);
    }
    // Selects the first row, whichever series is current, or none when the list is empty.
    combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
}

const std::vector<QIcon>& CChartWnd::ColourImages()
{
    // Built once, at the first call, and shared by all chart windows. Pixmaps need a running GUI
    // application, so it must not be called before that exists.
    static const std::vector<QIcon> images = [] {
        std::vector<QIcon> made;
        // The chart palette's 16 colours.
        for (int index = 0; index < 16; ++index) {
            QPixmap swatch(16, 16);
            swatch.fill(Qt::white);
            QPainter painter(&swatch);
            painter.setPen(Qt::black);
            painter.setBrush(PaletteIndexToColor(index));
            // With a one-pixel pen this covers x 1 to 14 and y 3 to 12 of the 16 x 16 swatch,
            // leaving one pixel free at each side and three above and below.
            painter.drawRect(1, 3, 13, 9);
            // Painting must be finished before the pixmap is copied into the icon.
            painter.end();
            made.emplace_back(swatch);
        }
        return made;
    }();
    return images;
}

// --- commands ----------------------------------------------------------

void CChartWnd::RegisterCommands()
{
    using tw::commands::CommandState;
    // Relies on each dragging state being numbered one above its armed tool, so that the entry
    // stays checked while the band is being drawn.
    const auto toolCommand = [this](int id, int armed) {
        onCommand(id, [this, armed] { ToggleMouseTool(armed); });
        onUpdateCommand(id, [this, armed](CommandState& state) {
            state.setCheck(GetMouseTool() == armed || GetMouseTool() == armed + 1);
        });
    };
    toolCommand(IdZoomX, ToolZoomX);
    toolCommand(IdZoomY, ToolZoomY);
    toolCommand(IdZoomXY, ToolZoomXY);
    onCommand(IdZoomOut, [this] { ZoomOut(); });
    onCommand(IdZoomFull, [this] { ZoomFull(); });
    for (const GraphTypeEntry& entry : kGraphTypes) {
        // Copied out of the loop, so that the handlers hold the number itself.
        const int type = entry.type;
        onCommand(entry.id, [this, type] { SetGraphType(type); });
        onUpdateCommand(entry.id, [this, type](CommandState& state) { state.setCheck(CheckedGraphType() == type); });
    }
    onCommand(IdEditText, [this] { OnEditText(); });
    // Reads m_rightClickX when the command runs, so it gets the point of the latest context menu.
    onCommand(IdAddText, [this] { OnAddText(m_rightClickX); });
    onCommand(IdDeleteText, [this] { DeleteTextNote(); });
    // One handler serves the whole range and shifts the ID to the one OnGraphSelect expects: slot
    // 2 arrives as IdGraphSelectFirst + 2.
    onCommandRange(kSelectSeriesCommandFirst, kSelectSeriesCommandLast,
                   [this](int id) { OnGraphSelect(id - kSelectSeriesCommandFirst + IdGraphSelectFirst); });
}

bool CChartWnd::updateCommand(tw::commands::CommandState& state)
{
    // The base class must know the command first; its false is passed on and no check mark is set.
    if (!CommandTarget::updateCommand(state))
        return false;
    // The current series is the one checked in the series list.
    if (state.id() >= kSelectSeriesCommandFirst && state.id() <= kSelectSeriesCommandLast)
        state.setCheck(state.id() - kSelectSeriesCommandFirst == GetCurrentSeriesIndex());
    return true;
}

int CChartWnd::CheckedGraphType() const
{
    // The narrow bar types check the entry of their wide form; type 1 checks none.
    switch (GetGraphType()) {
    // No row of kGraphTypes has type -1, so every entry stays unchecked.
    case 1: return -1;
    case 6: return 4;
    case 7: return 5;
    default: return GetGraphType();
    }
}

// Choosing the same zoom tool again switches it off, even in the middle of its drag. Arming
// doesn't touch m_pendingTool; the press in LeftButtonDown records it.
void CChartWnd::ToggleMouseTool(int armed)
{
    const int tool = GetMouseTool();
    if (tool == armed || tool == armed + 1)
        CancelMouseTool();
    else
        SetMouseTool(armed);
}

// Runs a command from code along the same table as the menu, and returns what the table reports.
bool CChartWnd::OnCommand(int id)
{
    return m_commands->execute(id);
}
