#pragma once

#include "platform/commands/CommandTarget.h"
#include "platform/ui/DropDownList.h"
#include "charts/ui/JobViewerFrame.h"

#include <QPointer>

class CBellvaneDoc;
class CTemperatureChart;
class CTemperatureView;
class QLabel;
class QMainWindow;
class QStatusBar;
class QToolBar;

namespace tw::commands {
class CommandTable;
}

// The "Temperature Data" window: the temperature chart of every logger of
// the job, with a toolbar (series list, last-series button, pane-count list,
// zoom buttons) and a status bar that shows the time and value under the
// mouse.
//
// Opening one (the job's window command):
//   auto* frame = new CTemperatureFrame(job);
//   frame->SetFrameTitle(job->MakeUniqueFrameTitle(CTemperatureFrame::kTitle));
//   mdiArea->addSubWindow(frame); frame->setGeometry(0, 0, 750, 400); frame->show();
// The frame makes its view and adds it to the job at construction; the
// caller keeps the port watch paused around it and rebuilds the menu bar
// afterwards.
class CTemperatureFrame : public CJobViewerFrame, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Temperature Data";

    enum CommandId {
        IdSeriesList = 32861,
        IdPaneCount = 32862,
        IdZoomX = 32863,
        IdZoomY = 32864,
        IdZoomXY = 32865,
        IdZoomOut = 32866,
        IdZoomFull = 32867,
        IdLastSeries = 32877,
    };
    enum Pane { PaneMessage = 0, PanePosition = 1, PaneValue = 2 };

    explicit CTemperatureFrame(CBellvaneDoc* document, QWidget* parent = nullptr);
    ~CTemperatureFrame() override;

    CTemperatureView* GetView() const { return m_view; }
    CTemperatureChart* GetChart() const;
    tw::commands::CommandTable& GetCommands() const { return *m_commands; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    QComboBox* GetSeriesList() const { return m_seriesList; }
    QComboBox* GetPaneCountList() const { return m_paneCountList; }
    QString GetPaneText(int pane) const;
    void SetPaneText(int pane, const QString& text);

    // The toolbar's lists: make the chosen series current; show the chosen
    // number of panes (series at once).
    void OnSeriesListChosen(int index);
    void OnPaneCountChosen(int index);
    // The chart selected a series: the list follows the display order.
    void OnSeriesSelected();

private:
    void CreateStatusBar();
    void CreateToolBar();
    void AddButton(int id, int toolTipWord);
    void RegisterCommands();
    void FillLists();

    QPointer<CTemperatureView> m_view;
    QMainWindow* m_client;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_panes[3] = {};
    QToolBar* m_toolBar = nullptr;
    tw::ui::DropDownList* m_seriesList = nullptr;
    tw::ui::DropDownList* m_paneCountList = nullptr;
    tw::commands::CommandTable* m_commands;
    // Series shown at once; the pane-count list's entry n shows n + 1.
    int m_paneCount = 1;
};
