#pragma once

#include "document/DataConvert.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutEditor.h"
#include "layout/LayoutStyle.h"
#include "layout/LayoutViewModel.h"
#include "layout/Picture.h"
#include "platform/docview/View.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QBasicTimer>
#include <QRect>

#include <memory>

class CLayoutRenderer;
class CPipeLayoutFrame;
class QPainter;
class QScrollBar;

// The one view of the Pipe Layout Window: the job's pipe network over its
// background picture, with the loggers placed on it and the leak marks of
// the correlations. It runs its own scroll bars over the layout's extent
// (layout units) at zoom 100, 75 or 50, and paints through one off-screen
// buffer so that scrolling and dragging do not flicker.
//
// The document talks to it through view messages: a refresh (with the
// request to centre on the last marked leak), changed leak results, and
// a refresh of the side list.
class CPipeLayoutView : public tw::docview::View, public CDataConvert, public LayoutEditorHost
{
    Q_OBJECT

public:
    static constexpr int kWordSameLogger = 380;
    // The band along the client area's edges where a drag scrolls, in pixels.
    static constexpr int kAutoScrollBand = 20;
    static constexpr int kAutoScrollMilliseconds = 100;

    static constexpr int kWordBackgroundFailed = 708;
    static constexpr int kWordErrorCaption = 229;

    explicit CPipeLayoutView(CBellvaneDoc* document, QWidget* parent = nullptr);
    ~CPipeLayoutView() override;

    CBellvaneDoc* GetDocument() const { return m_document; }
    void SetFrame(CPipeLayoutFrame* frame) { m_frame = frame; }
    CPipeLayoutFrame* GetFrame() const { return m_frame; }

    CLayoutViewModel& Model() { return m_model; }
    const CLayoutViewModel& Model() const { return m_model; }
    QScrollBar* HorizontalBar() const { return m_horizontalBar; }
    QScrollBar* VerticalBar() const { return m_verticalBar; }
    // The client area: the view less its scroll bars.
    QRect ClientRect() const;

    void UpdateScrollRanges();
    void CycleZoom();
    void CentreOn(const QPoint& point);
    QPoint ClientToLayout(const QPoint& client) const { return m_model.ClientToLayout(client); }
    // Snaps to the grid of the settings ("Pipe Layout Grid X/Y Units").
    void SnapToGrid(QPoint& point) const;

    // Loads the background (a picture of the path, shown at its pixels times
    // the percentages) and sets the extent; with `store` the document takes
    // the settings too. A picture that does not load is reported once.
    void SetBackground(bool show, const QByteArray& path, int horizontalPercent, int verticalPercent, bool store);
    const CPicture& GetBackgroundPicture() const { return m_picture; }
    bool IsBackgroundLoaded() const { return m_picture.IsLoaded(); }

    // The screen pass into `painter` (already mapped to layout units) over
    // the visible area.
    void PaintLayout(QPainter& painter, const QList<qint16>* path = nullptr);
    // The bounds of the last screen pass (layout units), widened a tenth
    // to the left and top.
    QRect GetDrawingBounds() const { return m_drawingBounds; }
    // The view as the user sees it now, client area only.
    QImage RenderClient();

    // The pair's part of the layout fitted into `area` on paper: the
    // correlation print-out's map.
    static void DrawPairLayout(QPainter& painter, const QRect& area, CBellvaneDoc& document,
                               const QList<qint16>& path);

    bool IsScrollToMarkedLeakPending() const { return m_scrollToMarkedLeak; }

    CLayoutEditor& Editor() { return *m_editor; }
    // The direction the view scrolls itself in while a drag rests near an
    // edge: 0 up, 1 right, 2 down, 3 left; -1 when it does not.
    int GetAutoScrollDirection() const { return m_autoScrollDirection; }
    void OnAutoScrollTimer();

    // LayoutEditorHost: the frame's tool and side list, the dialogs.
    int GetToolMode() const override;
    void SetToolMode(int tool) override;
    bool IsSideListShown() const override;
    QByteArray GetSelectedItemText() const override;
    void SetToolFromItem(const QByteArray& text) override;
    void RefreshItemList() override;
    bool RunPipeProperties(PipeRecord& pipe) override;
    bool RunTextComment(TextComment& comment) override;
    void ReportSplitTooLong() override;
    void ReportSameLogger() override;
    void CorrelatePair(const QByteArray& first, const QByteArray& second) override;
    void SetLayoutStatus(int handDrawn) override;
    void NetworkChanged() override;

    void OnViewMessage(const tw::docview::ViewMessage& message) override;
    void OnUpdate(tw::docview::View* sender, qintptr hint, QObject* hintObject) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // The drag feedback over the layout, in layout units.
    void PaintOverlay(QPainter& painter);
    // The renderer for the document at hand, with the program's settings.
    CLayoutRenderer MakeRenderer(const QList<qint16>* path) const;

private:
    // The document's background differs from what is shown: reload it.
    void SyncBackground();
    void ReportBackgroundFailure(const QByteArray& path);
    void OnScrollBarMoved(CLayoutViewModel::Axis axis, int position);
    QPoint SnappedLayoutPoint(const QPoint& client) const;
    void CheckAutoScroll(const QPoint& client);
    void PaintMoveFeedback(QPainter& painter);

    QPointer<CBellvaneDoc> m_document;
    CPipeLayoutFrame* m_frame = nullptr;
    CLayoutViewModel m_model;
    CPicture m_picture;
    QScrollBar* m_horizontalBar = nullptr;
    QScrollBar* m_verticalBar = nullptr;
    QPixmap m_buffer;
    QRect m_drawingBounds;
    bool m_scrollToMarkedLeak = false;
    bool m_updatingBars = false;
    std::unique_ptr<CLayoutEditor> m_editor;
    QPoint m_dragPoint;      // where the drag feedback stands (layout units)
    QPoint m_hoverPoint;     // where the pointer last was (layout units)
    QBasicTimer m_autoScrollTimer;
    int m_autoScrollDirection = -1;
    // The background settings last loaded; unset until the first paint.
    struct ShownBackground
    {
        bool known = false;
        qint32 shown = 0;
        QByteArray path;
        qint32 horizontalPercent = 0;
        qint32 verticalPercent = 0;
    } m_shownBackground;
};
