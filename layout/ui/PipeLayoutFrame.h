#pragma once

#include "document/ui/BellvaneDoc.h"
#include "platform/docview/Frame.h"

#include <QByteArray>
#include <QPointer>
#include <QSize>

class CAppStatusBar;
class CPipeLayoutView;
class QAction;
class QListWidget;
class QMdiArea;
class QToolBar;

// The Pipe Layout Window: a toolbar (background picture, side list, select,
// zoom, correlate), the layout view, a side list of what can be placed next
// (a pipe, a join, a text comment and every logger not yet on the layout)
// and a one-pane status bar. It keeps the current tool, which the view
// reads and sets while the user edits. The job view opens it and keeps it
// until it is destroyed (its destroyed() signal); closing it never closes
// the job.
class CPipeLayoutFrame : public tw::docview::Frame
{
    Q_OBJECT

public:
    static constexpr int kWordLayoutTitle = 227;
    static constexpr int kWordHandDrawn = 116;
    static constexpr int kWordSurveySweep = 117;
    static constexpr int kWordTextComment = 71;
    static constexpr int kWordJoin = 301;
    static constexpr int kWordPipe = 302;
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;
    // Toolbar commands.
    enum Command : int {
        kCommandBackground = 32868,
        kCommandToggleSideList = 32860,
        kCommandSelect = 32829,
        kCommandZoom = 32832,
        kCommandCorrelate = 32830,
    };

    explicit CPipeLayoutFrame(CBellvaneDoc* document, QWidget* parent = nullptr);
    ~CPipeLayoutFrame() override;

    // Creates, titles (word 227, made unique) and shows the window in the
    // area; null when it could not be made.
    static CPipeLayoutFrame* Open(CBellvaneDoc& document, QMdiArea* area);

    // Builds the bars and the view and adds the view to the document.
    bool Create();
    CPipeLayoutView* GetView() const;
    CAppStatusBar* GetStatusBar() const { return m_statusBar; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    QListWidget* GetSideList() const { return m_sideList; }
    QAction* GetCommand(int id) const;

    int GetToolMode() const { return m_toolMode; }
    void SetToolMode(int tool);

    // The side list: the three fixed items, then the unplaced loggers in
    // ascending numeric identity.
    void RefreshItemList();
    QByteArray GetSelectedItemText() const;
    void SetToolFromItem(const QByteArray& text);
    void UpdatePlacementStatus(const QByteArray& text);
    void ShowSideList(bool hide);
    bool IsSideListShown() const { return m_sideListShown; }
    // Word 116 or 117 by the layout's origin.
    void ShowLayoutStatus();

    // The tool a side-list text stands for.
    static int ClassifyItemText(const QByteArray& text);
    // "Place " and what the tool places; empty for other tools.
    static QString FormatPlacementText(int tool, const QByteArray& text);

    void OnBackgroundBitmap();
    void OnCommand(int id);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar();
    void UpdateCommandStates();

    QPointer<CBellvaneDoc> m_document;
    QPointer<CPipeLayoutView> m_view;
    CAppStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QListWidget* m_sideList = nullptr;
    int m_toolMode;
    bool m_sideListShown = true;
    bool m_closing = false;
};
