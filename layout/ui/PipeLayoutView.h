#pragma once

#include "charts/ReportTable.h"
#include "document/DataConvert.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutCommands.h"
#include "layout/LayoutEditor.h"
#include "layout/LayoutStyle.h"
#include "layout/LayoutViewModel.h"
#include "layout/Picture.h"
#include "platform/commands/CommandTarget.h"
#include "platform/docview/View.h"
#include "platform/print/Printable.h"

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QBasicTimer>
#include <QRect>
#include <QTemporaryDir>

#include <memory>

namespace tw::sound {
class SoundPlayer;
}
class CHoverInfoWnd;
class CLayoutRenderer;
class CPipeLayoutFrame;
class QMenu;
class QPainter;
class QScrollBar;
struct LeakResult;

// The one view of the Pipe Layout Window: the job's pipe network over its
// background picture, with the loggers placed on it and the leak marks of
// the correlations. It runs its own scroll bars over the layout's extent
// (layout units) at zoom 100, 75 or 50, and paints through one off-screen
// buffer so that scrolling and dragging do not flicker.
//
// The document talks to it through view messages: a refresh (with the
// request to centre on the last marked leak), changed leak results, and
// a refresh of the side list.
class CPipeLayoutView : public tw::docview::View,
                        public tw::commands::CommandTarget,
                        public tw::print::Printable,
                        public CDataConvert,
                        public LayoutEditorHost
{
    Q_OBJECT

public:
    static constexpr int kWordSameLogger = 380;
    // The band along the client area's edges where a drag scrolls, in pixels.
    static constexpr int kAutoScrollBand = 20;
    static constexpr int kAutoScrollMilliseconds = 100;

    // The framework's Paste (Ctrl+V) pastes a picture as the background.
    static constexpr int kCommandEditPaste = 57637;
    static constexpr int kCommandPrint = 57607;
    static constexpr int kCommandPrintPreview = 57609;
    // "Pipe Layout Printer Zoom Mode": the layout fitted to the page, or
    // at the size the screen shows it at zoom 100 when that fits.
    static constexpr int kPrintFitToPage = 0;
    static constexpr int kPrintFullSize = 1;
    static constexpr char kLoggerInfoFormatName[] = "Tidewhirl:LoggerInfo";

    static constexpr int kWordBackgroundFailed = 708;
    static constexpr int kWordErrorCaption = 229;
    // "The new pipe must be shorter than the pipe it is split from."
    static constexpr int kWordSplitTooLong = 807;
    // "Loading a topography file removes the text comments...?"
    static constexpr int kWordTopographyDropsComments = 808;
    // "The file %s could not be written." and the same with ": %s." for
    // the system's reason.
    static constexpr int kWordNotWritten = 809;
    static constexpr int kWordNotWrittenBecause = 810;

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
    QByteArray ChooseLogger() override;
    bool RunPipeProperties(PipeRecord& pipe) override;
    bool RunTextComment(TextComment& comment) override;
    void ReportSplitTooLong() override;
    void ReportSameLogger() override;
    void CorrelatePair(const QByteArray& first, const QByteArray& second) override;
    void SetLayoutStatus(int handDrawn) override;
    void NetworkChanged() override;
    // Fills the hover pop-up with what lies at the layout point: a leak
    // mark, a logger or a pipe (nothing for a comment or empty layout).
    void BuildHoverInfo(const QPoint& point);
    CHoverInfoWnd* GetHoverWindow() const { return m_hover; }

    // As RunPipeProperties, the dialog showing the pipe's values first.
    bool RunPipeProperties(PipeRecord& pipe, bool preset);

    // The context menu at a layout point: what lies there and the menu
    // that offers what can be done with it.
    LayoutMenuState MenuStateAt(const QPoint& point) const;
    std::unique_ptr<QMenu> BuildContextMenu(const LayoutMenuState& state);
    QString CrossCheckMenuText() const;
    void SetMenuPoint(const QPoint& point) { m_menuPoint = point; }
    // A command of the context menu on the item at the menu point.
    void OnLayoutCommand(int command);
    // Plays the logger's recording of the key; false when there is none or
    // its sound file could not be written (reported).
    bool PlayRecording(const QByteArray& logger, const QByteArray& key);
    // Saves the picture as a .bmp at the path and shows it as the
    // background at 100 %; false (reported) when it could not be written.
    bool PasteBackgroundFromClipboard(const QImage& picture, const QString& path);
    static constexpr char kSoundFileName[] = "tidewhirl.wav";
    // The MIME type the view registered for logger information on the
    // clipboard.
    const QString& GetLoggerInfoFormat() const { return m_loggerInfoFormat; }
    // Empty until a recording was played.
    QString SoundFilePath() const
    {
        return m_soundFolder ? m_soundFolder->filePath(QString::fromLatin1(kSoundFileName)) : QString();
    }

    // Printing: page 1 the layout, then the pipe and result tables, each
    // page with the footer. A print that cannot be done is reported.
    int beginPrinting(QPainter& painter, QPrinter& printer) override;
    void printPage(QPainter& painter, QPrinter& printer, const tw::print::PrintInfo& info) override;
    // The pages of a print on paper of that height, for the report as
    // filled last.
    int PageCount(int pageHeightMm) const;
    // The layout's scale on page 1 by the zoom mode setting.
    double PrintScale(const QSize& bounds, const QSize& printable, int printerDpiX, int printerDpiY) const;
    bool PrintToPdf(const QString& path);
    // The print dialog, then the print; Cancel shows nothing.
    void Print();
    // Prints on a printer already set up; a failure is reported.
    bool PrintOn(QPrinter& printer);
    void PrintPreview();
    bool IsPreviewActive() const { return m_previewActive; }
    const CReportTable& GetReport() const { return m_report; }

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
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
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
    void OnClearLayout();
    void OnRebuildLayout();
    void OnLoadTopography();
    void OnItemProperties(const LayoutMenuState& state);
    void OnOpenLeakCorrelation(const LeakResult& result);
    void OnPlayRecording(const QByteArray& logger);
    void OnPastePicture();
    // `reason`, the system's, when it is known.
    void ReportWriteFailure(const QString& path, const QString& reason = {});
    void ReportPrintFailure();
    void FillReport();
    void PrintLayoutPage(QPainter& painter, QPrinter& printer);
    void DrawPageFooter(QPainter& painter);
    // The whole network on paper with the job's background picture.
    static void DrawPaperLayout(QPainter& painter, CLayoutRenderer& renderer, CBellvaneDoc& document);
    // A correlation window of the two loggers over the recording, its path
    // searched in the network.
    void OpenPairCorrelation(const QByteArray& key, const QByteArray& first, const QByteArray& second);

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
    QPoint m_menuPoint; // where the context menu was opened (layout units)
    QString m_loggerInfoFormat;
    CReportTable m_report; // the tables of the print-out
    bool m_previewActive = false;
    // Made at the first playback, so that a view that plays nothing leaves
    // nothing in the temporary folder, even when the program is killed.
    std::unique_ptr<QTemporaryDir> m_soundFolder;
    CHoverInfoWnd* m_hover = nullptr; // a child of the view
    std::unique_ptr<tw::sound::SoundPlayer> m_player;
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
