/*
 * Shows the pipe layout and turns mouse and keyboard input into calls on the layout editor, for
 * which this view is also the host that runs the dialogs and reports. CLayoutViewModel holds zoom,
 * scroll and extent; the scroll bars only mirror it through UpdateScrollRanges. A paint first
 * brings the background in line with the network, then draws the layout and the drag feedback into
 * an image, which goes to the screen in one piece. The tool and the side list belong to the frame,
 * and the requests for them are harmless without one. Recording choice and correlation windows
 * come from the service functions that layoutWindowServices holds.
 */
#include "layout/ui/PipeLayoutView.h"

#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutGeometry.h"
#include "layout/LayoutRenderer.h"
#include "document/ui/PipePropertiesDlg.h"
#include "layout/ui/HoverInfoWnd.h"
#include "layout/ui/LayoutWindowServices.h"
#include "layout/ui/LayoutWords.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/TextCommentDlg.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/ui/ClipboardFormats.h"
#include "platform/ui/MessageService.h"

#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Maps the painter from layout units to the client area at the model's
// zoom and scroll positions.
void MapToLayout(QPainter& painter, const CLayoutViewModel& model)
{
    // The translation is applied inside the scaling, so scroll positions count in layout units. At
    // zoom 50 and a scroll of 100, layout x 300 is drawn at (300 - 100) * 0.5 = 100.
    const double scale = model.GetZoom() / 100.0;
    painter.scale(scale, scale);
    painter.translate(-model.GetScrollPositions());
}

QString PathText(const QByteArray& path)
{
    return QFile::decodeName(path);
}

}

LayoutWindowServices& layoutWindowServices()
{
    // One instance for the whole program, made at the first call; functions set in it serve every
    // layout view.
    static LayoutWindowServices services;
    return services;
}

CPipeLayoutView::CPipeLayoutView(CBellvaneDoc* document, QWidget* parent)
    : tw::docview::View(parent), m_document(document)
{
    setObjectName(QStringLiteral("CPipeLayoutView"));
    // Qt does not clear the widget before a paint, so paintEvent has to cover the client area and
    // the corner between the bars itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is down, and the hover information
    // needs them with no button pressed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_horizontalBar = new QScrollBar(Qt::Horizontal, this);
    m_verticalBar = new QScrollBar(Qt::Vertical, this);
    connect(m_horizontalBar, &QScrollBar::valueChanged, this,
            [this](int position) { OnScrollBarMoved(CLayoutViewModel::kHorizontal, position); });
    connect(m_verticalBar, &QScrollBar::valueChanged, this,
            [this](int position) { OnScrollBarMoved(CLayoutViewModel::kVertical, position); });
    // Without a document there is no editor, which is why the mouse and key handlers test m_editor
    // first.
    if (document)
        m_editor = std::make_unique<CLayoutEditor>(document->GetPipeNetwork(), document->GetLoggerMap(), *this);
    m_hover = new CHoverInfoWnd(this);
    // The point is read when the request fires, not when it is set up, so the information is for
    // the latest mouse position.
    m_hover->SetRequest([this] { BuildHoverInfo(m_hoverPoint); });
    m_loggerInfoFormat = tw::ui::RegisterClipboardFormat(kLoggerInfoFormatName);
    // The general paste command is carried out as the layout's own paste of a picture.
    onCommand(kCommandEditPaste, [this] { OnLayoutCommand(kCommandPastePicture); });
    onCommand(kCommandPrint, [this] { Print(); });
    onCommand(kCommandPrintPreview, [this] { PrintPreview(); });
}

void CPipeLayoutView::focusInEvent(QFocusEvent* event)
{
    View::focusInEvent(event);
    // Hover information is tied to the focus: armed when the view gains it, cancelled when it
    // loses it.
    m_hover->Arm();
}

void CPipeLayoutView::focusOutEvent(QFocusEvent* event)
{
    View::focusOutEvent(event);
    m_hover->Cancel();
}

CPipeLayoutView::~CPipeLayoutView()
{
    if (m_player)
        m_player->stop();
}

QRect CPipeLayoutView::ClientRect() const
{
    // The area left of and above the bars, never negative: 640 wide with a bar of 16 leaves 624,
    // and a view narrower than the bar leaves 0.
    return QRect(0, 0, std::max(0, width() - m_verticalBar->sizeHint().width()),
                 std::max(0, height() - m_horizontalBar->sizeHint().height()));
}

void CPipeLayoutView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    const QRect client = ClientRect();
    m_horizontalBar->setGeometry(0, client.height(), client.width(), height() - client.height());
    m_verticalBar->setGeometry(client.width(), 0, width() - client.width(), client.height());
    // The model needs the new client size before the ranges are read from it.
    m_model.SetClientSize(client.size());
    UpdateScrollRanges();
}

void CPipeLayoutView::UpdateScrollRanges()
{
    // The bars mirror the model; their signals must not move it back.
    m_updatingBars = true;
    for (auto [bar, axis] : {std::pair{m_horizontalBar, CLayoutViewModel::kHorizontal},
                             std::pair{m_verticalBar, CLayoutViewModel::kVertical}}) {
        const CLayoutViewModel::ScrollRange range = m_model.GetScrollRange(axis);
        // The bar ends at the last position the model can reach, not at the end of its range, so
        // the thumb cannot be dragged to a place the model would refuse.
        bar->setRange(range.minimum, m_model.LastReachablePosition(axis));
        bar->setPageStep(std::max(1, range.page));
        bar->setEnabled(range.maximum > range.minimum);
        // The value is set after the range, because a bar clips its value to the range it has at
        // that moment.
        bar->setValue(m_model.GetScrollPosition(axis));
    }
    m_updatingBars = false;
    update();
}

void CPipeLayoutView::OnScrollBarMoved(CLayoutViewModel::Axis axis, int position)
{
    // setRange and setValue emit valueChanged while UpdateScrollRanges runs; those calls end here.
    if (m_updatingBars)
        return;
    if (m_model.ScrollByCode(axis, CLayoutViewModel::kThumbPosition, position))
        update();
}

void CPipeLayoutView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120, and whole notches count as pages: 240 scrolls two pages up, -120 one
    // page down, and a turn below 120 none.
    const int steps = event->angleDelta().y() / 120;
    const int code = steps > 0 ? CLayoutViewModel::kPageUp : CLayoutViewModel::kPageDown;
    for (int step = 0; step < std::abs(steps); ++step)
        m_model.ScrollByCode(CLayoutViewModel::kVertical, code);
    UpdateScrollRanges();
    event->accept();
}

void CPipeLayoutView::CycleZoom()
{
    m_model.CycleZoom();
    UpdateScrollRanges();
}

void CPipeLayoutView::CentreOn(const QPoint& point)
{
    m_model.CentreOn(point);
    UpdateScrollRanges();
}

void CPipeLayoutView::SnapToGrid(QPoint& point) const
{
    const CAppSettings* settings = GetAppSettings();
    // Without settings both grid steps are 10 layout units.
    const int gridX = settings ? settings->pipeLayoutGridXUnits : 10;
    const int gridY = settings ? settings->pipeLayoutGridYUnits : 10;
    point = QPoint(tw::layout::SnapCoordinate(point.x(), gridX), tw::layout::SnapCoordinate(point.y(), gridY));
}

// Loads and shows a background and sizes the layout to it. With store true the values also go to
// the document; SyncBackground passes false because it has just read them from there.
void CPipeLayoutView::SetBackground(bool show, const QByteArray& path, int horizontalPercent, int verticalPercent,
                                    bool store)
{
    horizontalPercent = CPipeNetwork::BoundedBackgroundPercent(horizontalPercent);
    verticalPercent = CPipeNetwork::BoundedBackgroundPercent(verticalPercent);
    // Recorded before the picture is loaded, and kept when loading fails. SyncBackground then
    // finds nothing changed at the next paint, so a missing file is reported once and not at every
    // repaint.
    m_shownBackground = {true, show ? 1 : 0, path, horizontalPercent, verticalPercent};
    m_picture.Clear();
    if (!m_document)
        return;
    // The extent never falls below the default for the network: a picture of 800 by 300 over a
    // default of 640 by 480 gives 800 by 480.
    QSize extent = CLayoutViewModel::DefaultExtent(m_document->GetPipeNetwork(), m_document->GetLoggerMap());
    if (show) {
        if (m_picture.LoadFromFile(PathText(path)))
            extent = CLayoutViewModel::PictureExtent(m_picture.GetSizeInPixels(), horizontalPercent, verticalPercent)
                         .expandedTo(extent);
        else
            ReportBackgroundFailure(path);
    }
    m_model.SetExtent(extent);
    if (store)
        m_document->SetLayoutBackground(show ? 1 : 0, path, horizontalPercent, verticalPercent);
    UpdateScrollRanges();
}

void CPipeLayoutView::ReportBackgroundFailure(const QByteArray& path)
{
    // Never from inside a paint: the box is shown once the paint is over.
    const QString text = tw::text::decodeCp1252(tw::text::formatChecked(LayoutWordBytes(kWordBackgroundFailed), {path}));
    // The view is the context of the queued call, so the message is dropped if the view is
    // destroyed before it comes up.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            tw::ui::messageService().showMessage(tw::text::decodeCp1252(LayoutWordBytes(kWordErrorCaption)), text, tw::ui::MessageButtons::Ok,
                                                 tw::ui::MessageIcon::None, this);
        },
        Qt::QueuedConnection);
}

// Runs at each paint and reloads the picture only when the network's background differs from the
// one last shown, so a change made elsewhere appears without a message.
void CPipeLayoutView::SyncBackground()
{
    if (!m_document)
        return;
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    // The network's percentages are bounded before the comparison because SetBackground keeps
    // bounded ones. Compared raw, a value out of bounds would differ every time and reload the
    // picture at each paint.
    const bool same = m_shownBackground.known && m_shownBackground.shown == (network.backgroundShown ? 1 : 0)
        && m_shownBackground.path == network.backgroundPath
        && m_shownBackground.horizontalPercent == CPipeNetwork::BoundedBackgroundPercent(network.backgroundHorizontalScale)
        && m_shownBackground.verticalPercent == CPipeNetwork::BoundedBackgroundPercent(network.backgroundVerticalScale);
    if (!same)
        SetBackground(network.backgroundShown != 0, network.backgroundPath, network.backgroundHorizontalScale,
                      network.backgroundVerticalScale, false);
}

CLayoutRenderer CPipeLayoutView::MakeRenderer(const QList<qint16>* path) const
{
    // Needs a document; RenderClient has tested for one before it paints.
    CLayoutRenderer renderer(m_document->GetPipeNetwork(), m_document->GetLoggerMap(),
                             LayoutStyle::FromSettings(GetAppSettings()));
    renderer.SetPathFilter(path);
    renderer.SetRecordingItemCount(CLayoutRenderer::CountRecordingSets(m_document->GetLoggerMap()));
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    // The network must want a background and the file must have loaded; after a failed load the
    // layout is drawn without one.
    if (network.backgroundShown && m_picture.IsLoaded())
        renderer.SetBackground(&m_picture, CLayoutViewModel::PictureExtent(m_picture.GetSizeInPixels(),
                                                                           m_shownBackground.horizontalPercent,
                                                                           m_shownBackground.verticalPercent));
    return renderer;
}

void CPipeLayoutView::PaintLayout(QPainter& painter, const QList<qint16>* path)
{
    CLayoutRenderer renderer = MakeRenderer(path);
    // The request stands until a marked leak is found, so a repaint that finds none leaves it for
    // the next one.
    if (m_scrollToMarkedLeak) {
        QPoint leak;
        if (renderer.FindMarkedLeak(leak)) {
            // Cleared before centring, so the repaint that CentreOn asks for does not centre
            // again.
            m_scrollToMarkedLeak = false;
            CentreOn(leak);
            // Centring moved the scroll positions after the caller had mapped the painter; without
            // a new mapping this paint would still use the old ones.
            painter.resetTransform();
            MapToLayout(painter, m_model);
        }
    }
    // Taken after any centring, so the visible part matches the mapping.
    const QRect visible(m_model.GetScrollPositions(), m_model.ClientSizeInLayoutUnits());
    m_drawingBounds = renderer.PaintScreen(painter, visible);
}

QImage CPipeLayoutView::RenderClient()
{
    // Before the image is drawn, since a changed background can alter the extent and with it the
    // scroll positions.
    SyncBackground();
    QImage image(ClientRect().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // A client area of no size gives a null image, on which a painter cannot start.
    if (m_document && !image.isNull()) {
        QPainter painter(&image);
        MapToLayout(painter, m_model);
        PaintLayout(painter);
        painter.resetTransform();
        PaintOverlay(painter);
    }
    return image;
}

void CPipeLayoutView::paintEvent(QPaintEvent*)
{
    // The whole client area is drawn afresh whatever region the event names, and reaches the
    // screen as one pixmap, so no half-drawn state flickers.
    m_buffer = QPixmap::fromImage(RenderClient());
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_buffer);
    // The corner between the bars.
    const QRect client = ClientRect();
    painter.fillRect(QRect(client.width(), client.height(), width() - client.width(), height() - client.height()),
                     palette().window());
}

// Draws the feedback of the drag in progress. At most one kind appears: a pair being joined comes
// first, then a pipe that has its start, then an item being moved.
void CPipeLayoutView::PaintOverlay(QPainter& painter)
{
    if (!m_editor || !m_document)
        return;
    const CLayoutEditor::DragState state = m_editor->GetDragState();
    if (state == CLayoutEditor::DragPair) {
        const CLoggerData* logger = m_document->GetLoggerMap().FindLogger(m_editor->GetDragLogger());
        if (logger == nullptr)
            return;
        const QPoint from(logger->x, logger->y);
        // With a pen of 3 the circles of radius 30 reach 31.5 from their centres, so a band that
        // begins 33 away leaves a narrow gap.
        painter.setPen(QPen(Qt::blue, 3));
        painter.setBrush(Qt::NoBrush);
        // The band stops short of both circles, so neither end is hidden.
        if (from != m_dragPoint)
            painter.drawLine(tw::layout::PointTowards(from, m_dragPoint, 33),
                             tw::layout::PointTowards(m_dragPoint, from, 33));
        painter.drawEllipse(from, 30, 30);
        painter.drawEllipse(m_dragPoint, 30, 30);
        return;
    }
    QPoint start;
    if (m_editor->GetPipeStart(start)) {
        // A pipe of no length draws no rubber band.
        if (start != m_dragPoint) {
            const auto shades = LayoutStyle::FromSettings(GetAppSettings()).shades(-1);
            CLayoutRenderer::DrawPipe(painter, start, m_dragPoint, true, shades, shades);
        }
        return;
    }
    if (state == CLayoutEditor::DragMoving)
        PaintMoveFeedback(painter);
}

// Shows where the dragged item stood and where it would go; the tool tells what kind it is. The
// item is looked up again at each paint, and one that is gone is not drawn in its old place. Needs
// editor and document, which PaintOverlay has tested.
void CPipeLayoutView::PaintMoveFeedback(QPainter& painter)
{
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    const QColor grey(198, 198, 198);
    switch (GetToolMode()) {
    case ToolPlaceLogger: {
        const CLoggerData* logger = m_document->GetLoggerMap().FindLogger(m_editor->GetDragLogger());
        if (logger == nullptr)
            return;
        // The old place greyed out, the symbol under the pointer.
        painter.setPen(QPen(grey, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(logger->x - 16, logger->y - 16, 32, 32));
        const QImage& symbol = CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::Plain);
        painter.setOpacity(0.6);
        // Half the symbol's size is taken off, so its middle lies under the drag point; the
        // opacity is set back for whatever is painted next.
        painter.drawImage(m_dragPoint - QPoint(symbol.width() / 2, symbol.height() / 2), symbol);
        painter.setOpacity(1);
        break;
    }
    case ToolJoin: {
        CLayoutPoint join;
        if (network.joins.Lookup(m_editor->GetDragItem(), join))
            CLayoutRenderer::DrawGhostJoinMarker(painter, QPoint(join.x, join.y));
        CLayoutRenderer::DrawJoinMarker(painter, m_dragPoint, LayoutStyle::FromSettings(GetAppSettings()).shades(-1));
        break;
    }
    case ToolTextComment: {
        const int index = m_editor->GetDragItem();
        // The editor's item number is used as an index here, so it is tested against the list as
        // it is now.
        if (index < 0 || index >= network.textComments.size())
            return;
        const TextComment& comment = network.textComments[index];
        const QPolygon box(QList<QPoint>(comment.boxCorners.begin(), comment.boxCorners.end()));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(grey, 1));
        painter.drawPolygon(box);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // The box moves by the way the drag point is from the comment's own position: from (100,
        // 50) to (130, 70) all corners shift by (30, 20).
        painter.drawPolygon(box.translated(m_dragPoint - QPoint(comment.x, comment.y)));
        break;
    }
    default: break;
    }
}

QPoint CPipeLayoutView::SnappedLayoutPoint(const QPoint& client) const
{
    // Converted to layout units first, since the grid is measured in them; snapping client pixels
    // would give another grid at each zoom.
    QPoint point = ClientToLayout(client);
    SnapToGrid(point);
    return point;
}

void CPipeLayoutView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_editor) {
        View::mousePressEvent(event);
        return;
    }
    // Taking the focus arms the hover information, so the cancel has to follow it.
    setFocus();
    m_hover->Cancel();
    m_dragPoint = SnappedLayoutPoint(event->position().toPoint());
    // Ctrl is read from the press itself: key repeats cannot be relied on.
    m_editor->ButtonDown(m_dragPoint, event->modifiers().testFlag(Qt::ControlModifier));
    update();
}

void CPipeLayoutView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_editor)
        return;
    const QPoint client = event->position().toPoint();
    // The hover point stays unsnapped, because the information is about what lies exactly under
    // the pointer.
    m_hoverPoint = ClientToLayout(client);
    m_hover->OnMouseMoved(client);
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        // A drag is open though the left button is up, so its release went elsewhere; the editor
        // is told, and the hover information, cancelled by the press, is armed again.
        if (m_editor->GetDragState() != CLayoutEditor::DragIdle) {
            m_editor->ButtonReleasedMove();
            m_hover->Arm();
            update();
        }
        // No button means no drag, so automatic scrolling must not go on.
        m_autoScrollTimer.stop();
        m_autoScrollDirection = -1;
        return;
    }
    if (m_editor->GetDragState() == CLayoutEditor::DragIdle)
        return;
    CheckAutoScroll(client);
    // A pair follows the bare pointer, as it aims at a logger; other drags follow the grid on
    // which the item will be placed.
    m_dragPoint = m_editor->GetDragState() == CLayoutEditor::DragPair ? m_hoverPoint : SnappedLayoutPoint(client);
    update();
}

void CPipeLayoutView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_editor) {
        View::mouseReleaseEvent(event);
        return;
    }
    // Stopped before the editor gets the release: ButtonUp may run dialogs, and a timer still
    // running would scroll the layout behind them.
    m_autoScrollTimer.stop();
    m_autoScrollDirection = -1;
    m_editor->ButtonUp(SnappedLayoutPoint(event->position().toPoint()));
    m_hover->Arm();
    update();
}

void CPipeLayoutView::keyPressEvent(QKeyEvent* event)
{
    // The key only informs the editor; the event still goes on to the base class.
    if (event->key() == Qt::Key_Control && m_editor)
        m_editor->PairKeyDown();
    View::keyPressEvent(event);
}

void CPipeLayoutView::keyReleaseEvent(QKeyEvent* event)
{
    // Letting go of Ctrl ends only a pair drag; in other states its release means nothing to the
    // editor.
    if (event->key() == Qt::Key_Control && m_editor && m_editor->GetDragState() == CLayoutEditor::DragPair) {
        m_editor->PairKeyUp();
        update();
    }
    View::keyReleaseEvent(event);
}

// Called at each move of a drag, so the direction follows the pointer, and leaving the edge band
// gives a negative direction and stops the timer. A running timer is not started again, since
// steady mouse movement would keep putting off its next tick.
void CPipeLayoutView::CheckAutoScroll(const QPoint& client)
{
    m_autoScrollDirection = CLayoutViewModel::AutoScrollDirection(ClientRect().size(), client, kAutoScrollBand);
    if (m_autoScrollDirection < 0)
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start(kAutoScrollMilliseconds, this);
}

void CPipeLayoutView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_autoScrollTimer.timerId())
        OnAutoScrollTimer();
    else
        View::timerEvent(event);
}

void CPipeLayoutView::OnAutoScrollTimer()
{
    using Model = CLayoutViewModel;
    // Indexed by the direction: 0 scrolls up, 1 right, 2 down and 3 left, so the order must match
    // what AutoScrollDirection returns.
    const struct { Model::Axis axis; int code; } steps[4] = {
        {Model::kVertical, Model::kPageUp}, {Model::kHorizontal, Model::kPageDown},
        {Model::kVertical, Model::kPageDown}, {Model::kHorizontal, Model::kPageUp}};
    if (m_autoScrollDirection < 0 || m_autoScrollDirection > 3)
        return;
    const auto& step = steps[m_autoScrollDirection];
    // False means nothing moved, as at the end of the layout, and saves a repaint on each further
    // tick.
    if (m_model.ScrollByCode(step.axis, step.code))
        UpdateScrollRanges();
}

int CPipeLayoutView::GetToolMode() const
{
    // A view without a frame has no tool; the calls below answer in the same way, with false, an
    // empty text or no action.
    return m_frame ? m_frame->GetToolMode() : ToolNone;
}

void CPipeLayoutView::SetToolMode(int tool)
{
    if (m_frame)
        m_frame->SetToolMode(tool);
}

bool CPipeLayoutView::IsSideListShown() const
{
    return m_frame && m_frame->IsSideListShown();
}

QByteArray CPipeLayoutView::GetSelectedItemText() const
{
    return m_frame ? m_frame->GetSelectedItemText() : QByteArray();
}

void CPipeLayoutView::SetToolFromItem(const QByteArray& text)
{
    if (m_frame)
        m_frame->SetToolFromItem(text);
}

void CPipeLayoutView::RefreshItemList()
{
    if (m_frame)
        m_frame->RefreshItemList();
}

bool CPipeLayoutView::RunPipeProperties(PipeRecord& pipe)
{
    // The dialog opens with its own starting values and ignores those in the record.
    return RunPipeProperties(pipe, false);
}

// Fills the record from the dialog. It is written only after OK, so a cancelled dialog leaves it
// as it was and the false result tells the caller to drop the action.
bool CPipeLayoutView::RunPipeProperties(PipeRecord& pipe, bool preset)
{
    CPipePropertiesDlg dialog(this);
    if (preset) {
        dialog.m_materialId = pipe.materialId;
        dialog.m_diameterId = pipe.diameterRangeId;
        dialog.m_length = pipe.length;
        dialog.m_velocity = pipe.soundVelocity;
        dialog.m_velocityFromDatabase = pipe.velocityFromDatabase != 0;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    pipe.length = dialog.m_length;
    pipe.soundVelocity = dialog.m_velocity;
    pipe.materialId = dialog.m_materialId;
    pipe.diameterRangeId = dialog.m_diameterId;
    // The record keeps the flag as a number, the dialog as a bool; any value but 0 reads as true,
    // and 0 or 1 is written back.
    pipe.velocityFromDatabase = dialog.m_velocityFromDatabase ? 1 : 0;
    return true;
}

bool CPipeLayoutView::RunTextComment(TextComment& comment)
{
    CTextCommentDlg dialog(this);
    // The dialog edits a copy, so Cancel changes neither the text nor the orientation.
    dialog.m_text = comment.text;
    dialog.m_orientation = comment.orientation;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    comment.text = dialog.m_text;
    comment.orientation = dialog.m_orientation;
    return true;
}

void CPipeLayoutView::ReportSplitTooLong()
{
    tw::ui::messageService().showMessage(
        tw::text::decodeCp1252(LayoutWordBytes(kWordErrorCaption)),
        LayoutWord(kWordSplitTooLong), tw::ui::MessageButtons::Ok,
        tw::ui::MessageIcon::Error, this);
}

void CPipeLayoutView::ReportSameLogger()
{
    tw::ui::messageService().showMessage(QString(), tw::text::decodeCp1252(LayoutWordBytes(kWordSameLogger)),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::None, this);
}

QByteArray CPipeLayoutView::ChooseLogger()
{
    const LayoutWindowServices& services = layoutWindowServices();
    // The service function may be unset; an empty identity then comes back, the same as with no
    // document.
    return m_document && services.chooseLogger ? services.chooseLogger(*m_document, this) : QByteArray();
}

// Finds the recording to correlate for two loggers. When alwaysDisplayAllRecordings is 0 the user
// chooses it through the service; otherwise, and also without settings, the earliest recording of
// the first logger is taken. The second logger's recordings are not consulted.
void CPipeLayoutView::CorrelatePair(const QByteArray& first, const QByteArray& second)
{
    if (!m_document)
        return;
    const LayoutWindowServices& services = layoutWindowServices();
    const CAppSettings* settings = GetAppSettings();
    QByteArray key;
    if (settings && settings->alwaysDisplayAllRecordings == 0) {
        if (services.chooseRecording)
            key = services.chooseRecording(*m_document, this);
    } else if (const CLoggerData* logger = m_document->GetLoggerMap().FindLogger(first)) {
        std::shared_ptr<CRecording> recording;
        logger->FindEarliestRecording(key, recording);
    }
    // The key stays empty when no choice was made, the service is unset, or the logger is unknown
    // or has no recording; no window opens then.
    if (!key.isEmpty())
        OpenPairCorrelation(key, first, second);
}

// Relies on the document that CorrelatePair has tested.
void CPipeLayoutView::OpenPairCorrelation(const QByteArray& key, const QByteArray& first, const QByteArray& second)
{
    const LayoutWindowServices& services = layoutWindowServices();
    if (!services.openPairCorrelation)
        return;
    CLoggerPair pair;
    pair.loggerA = first;
    pair.loggerB = second;
    const PathSearchResult search = m_document->GetPipeNetwork().FindPaths(pair);
    // The pair returned by the search is passed on, not the one built here, together with the
    // number of paths between the loggers.
    services.openPairCorrelation(*m_document, key, search.pair, search.pathCount);
    if (services.refreshMainMenu)
        services.refreshMainMenu();
}

void CPipeLayoutView::SetLayoutStatus(int handDrawn)
{
    // The origin is set by a static call and read by one in ShowLayoutStatus, so it belongs to no
    // single document; it must be set before the frame shows it.
    CBellvaneDoc::SetHandDrawnLayout(handDrawn != 0);
    if (m_frame)
        m_frame->ShowLayoutStatus();
}

void CPipeLayoutView::NetworkChanged()
{
    // Marks the job as changed, so call this for real edits of the network and not for mere
    // changes of view.
    if (m_document)
        m_document->SetModifiedFlag(true);
    update();
}

void CPipeLayoutView::OnViewMessage(const tw::docview::ViewMessage& message)
{
    switch (message.id) {
    case CBellvaneDoc::kLayoutRefreshMessage:
        // Only a flag is set here; the next paint finds the leak and centres on it. A refresh with
        // wParam 0 withdraws a request not yet met.
        m_scrollToMarkedLeak = message.wParam != 0;
        update();
        break;
    case CBellvaneDoc::kLayoutRedrawMessage:
        // The whole layout is drawn again, so marks of removed results go.
        update();
        break;
    default: break;
    }
}

void CPipeLayoutView::OnUpdate(tw::docview::View*, qintptr hint, QObject*)
{
    // The palette offers the loggers the job holds now, unplaced, with the
    // symbols of their recordings now.
    if (hint == CBellvaneDoc::kHintLoggersChanged)
        RefreshItemList();
    update();
}

// Draws the pipes of one path into an area of any painter. It uses only its arguments and the
// settings, not this view's zoom, scroll or background.
void CPipeLayoutView::DrawPairLayout(QPainter& painter, const QRect& area, CBellvaneDoc& document,
                                     const QList<qint16>& path)
{
    CLayoutRenderer renderer(document.GetPipeNetwork(), document.GetLoggerMap(),
                             LayoutStyle::FromSettings(GetAppSettings()));
    // Set before measuring, so the bounds enclose the path and not the whole network.
    renderer.SetPathFilter(&path);
    const QRect bounds = renderer.MeasureBounds(true);
    // Also keeps the divisions below from dividing by zero.
    if (bounds.isEmpty() || area.isEmpty())
        return;
    // The path's drawing keeps its proportions and is centred in the area.
    const double scale = std::min(double(area.width()) / bounds.width(), double(area.height()) / bounds.height());
    const QSizeF drawn(bounds.width() * scale, bounds.height() * scale);
    // The clip and the transforms are for this drawing alone; restore gives the caller its painter
    // back as it was.
    painter.save();
    painter.setClipRect(area);
    painter.translate(area.left() + (area.width() - drawn.width()) / 2, area.top() + (area.height() - drawn.height()) / 2);
    painter.scale(scale, scale);
    // Innermost step: the top left corner of the bounds becomes the origin, which the outer steps
    // scale and then move to the centred position.
    painter.translate(-bounds.topLeft());
    DrawPaperLayout(painter, renderer, document);
    painter.restore();
}
