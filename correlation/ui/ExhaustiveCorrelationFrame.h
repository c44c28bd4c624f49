#pragma once

#include "platform/docview/Frame.h"
#include "platform/docview/View.h"

#include <QPointer>

#include "document/ui/BellvaneDoc.h"
class CExhaustiveCorrelationToolBar;
#include "correlation/ui/ExhaustiveCorrelationView.h"
namespace tw::ui {
class ElidedLabel;
}
class QMdiArea;
class QStatusBar;

// The child window of an exhaustive correlation: the toolbar (Stop,
// Restart, the graph kind), the matrix view, and a status bar whose wide
// pane shows a clicked cell's result and whose right pane the run's state.
//
// The job view opens it when the document asks for an exhaustive
// correlation (its run-exhaustive-correlation view message, wParam the
// resolution): CExhaustiveCorrelationFrame::Open makes the window, adds its
// view to the document and starts the run.
class CExhaustiveCorrelationFrame : public tw::docview::Frame
{
    Q_OBJECT

public:
    // Word-table texts of the titles at low and high resolution.
    static constexpr int kWordLowResolutionTitle = 352;
    static constexpr int kWordHighResolutionTitle = 353;
    static constexpr int kStatusBarId = 149;
    static constexpr int kDefaultWidth = 750;
    static constexpr int kDefaultHeight = 400;

    CExhaustiveCorrelationFrame(CBellvaneDoc* document, int resolution, QWidget* parent = nullptr);
    ~CExhaustiveCorrelationFrame() override;

    // Makes the window in the area (a top-level window without one), titles
    // it uniquely among the job's windows, adds the view to the document,
    // shows the window and starts the run. `owner` is told nothing; it is
    // kept as the window that opened this one. `opener` opens the
    // correlation window of a cell's pair (double-clicks, and "Popup
    // Significant Correlations" during the run).
    static CExhaustiveCorrelationFrame* Open(CBellvaneDoc* document, int resolution, QMdiArea* area = nullptr,
                                             QWidget* owner = nullptr,
                                             CExhaustiveCorrelationView::PairWindowOpener opener = {});

    CExhaustiveCorrelationView* GetView() const { return m_view; }
    CExhaustiveCorrelationToolBar* GetToolBar() const { return m_toolBar; }
    QWidget* GetOwner() const { return m_owner; }

    // Pane 2: the run's state; pane 1: a cell's result.
    void SetStatusText(const QString& text);
    void SetResultText(const QString& text);
    QString GetStatusText() const;
    QString GetResultText() const;

    void OnStop();
    void OnRestart();
    void UpdateCellHighlights();

protected:
    // Leaves the job first: closing the matrix must not close the job with it.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SharePanes();

    QPointer<CBellvaneDoc> m_document;
    QPointer<QWidget> m_owner;
    bool m_closing = false;
    CExhaustiveCorrelationToolBar* m_toolBar = nullptr;
    QPointer<CExhaustiveCorrelationView> m_view;
    QStatusBar* m_statusBar = nullptr;
    QWidget* m_paneLine = nullptr;
    tw::ui::ElidedLabel* m_resultPane = nullptr;
    tw::ui::ElidedLabel* m_statusPane = nullptr;
    // The width the state's pane keeps for itself.
    int m_statusPaneWidth = 0;
};
