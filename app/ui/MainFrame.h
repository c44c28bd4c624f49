#pragma once

#include "app/DeviceWatch.h"
#include "platform/commands/CommandTarget.h"
#include "platform/sound/DeviceWatchHooks.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QRect>

#include <memory>

class CBellvaneApp;
class CCountdownWnd;
class CHelpBar;
class CWizardBar;
class CRuntimeMenuBar;
class QMenu;
class CPortScanner;
class QMdiSubWindow;
class QToolBar;

namespace tw::ui {
class WindowTimers;
}

// The main program's main window: the job's windows in its multi-document
// area, the main toolbar across the top and the help bar at the right. It
// counts the USB serial ports once a second and comes to the front when a
// suitcase is plugged in or removed, answers the application-wide commands
// (bars, window list, help), gives the toolbar its tooltips from the word
// table and asks before the program ends.
class CMainFrame : public QMainWindow, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    // The frame's toolbar, accelerators and icon.
    static constexpr int kResourceId = 124;
    static constexpr int kDeviceWatchTimer = 170;
    static constexpr int kDeviceWatchPeriod = 1000; // ms
    static constexpr int kSeriesImageCount = 16;

    // Commands of the main frame.
    static constexpr int kCommandOptions = 280;
    static constexpr int kCommandDownloadRecordings = 278;
    static constexpr int kCommandSearchUsbDevice = 32880;
    static constexpr int kCommandWizardBarClose = 1325;
    static constexpr int kCommandToggleWizardBar = 153;
    static constexpr int kCommandToggleHelpBar = 154;
    static constexpr int kCommandFirstWindow = 301;
    static constexpr int kCommandLastWindow = 400;
    static constexpr int kCommandHelpIndex = 57667;
    static constexpr int kCommandHelpUsing = 57671;
    static constexpr int kCommandContextHelp = 57669;
    static constexpr int kCommandHelp = 57670;
    static constexpr int kCommandCascade = 57650;
    static constexpr int kCommandTile = 57651;
    static constexpr int kCommandArrangeIcons = 57649;
    static constexpr int kCommandExit = 57665;

    // Steps of the task sequence that the toolbar and the first job start.
    enum TaskStep : int {
        kTaskNewJob = 0,
        kTaskQuickRecordingSeries = 1,
        kTaskPipeLayout = 2,
        kTaskDownloadRecordings = 3,
        kTaskExhaustiveCorrelation = 4,
        kTaskSaveJob = 5,
    };

    // Buttons of the main toolbar; 0 separates groups.
    static const QList<int> kToolbarCommands;

    explicit CMainFrame(CBellvaneApp& app);
    ~CMainFrame() override;

    // Builds the toolbar, the help bar and starts the watch timer; false
    // when a part could not be made.
    bool OnCreate();

    QMdiArea* MdiArea() const { return m_mdiArea; }
    QToolBar* ToolBar() const { return m_toolBar; }
    CHelpBar* HelpBar() const { return m_helpBar; }
    CWizardBar* WizardBar() const;
    CCountdownWnd* Countdown() const { return m_countdown; }
    tw::ui::WindowTimers& Timers() const { return *m_timers; }

    // The USB watch: armed once at the end of start-up; comms dialogs, sound
    // playback and long document operations suspend it while they run.
    void StartDeviceWatch(int deviceCount);
    // Each holder is known by its address; the watch runs while none holds
    // it, and a resume by a window that does not hold it changes nothing.
    void SuspendDeviceWatch(const void* holder);
    void ResumeDeviceWatch(const void* holder);
    const CDeviceWatch& DeviceWatch() const { return m_deviceWatch; }
    // Tests point the watch at a device tree of their own.
    void SetPortScanner(std::unique_ptr<CPortScanner> scanner);
    // Command 32880: counts the USB serial ports afresh, asking to retry
    // while there is none, and offers the found device.
    void OnSearchUsbDevice();

    // Bars and their check marks in both menu bars.
    void ShowHelpBar();
    void HideHelpBar();
    // Tiles the shown child windows over the client area beside the bars.
    void TileChildWindows();
    // Cascades them over it, each inside it.
    void CascadeChildWindows();
    void ShowWizardBar();
    void HideWizardBar();
    bool IsHelpBarShown() const { return m_helpBarShown; }
    bool IsWizardBarShown() const { return m_wizardBarShown; }
    // The Wizard Bar's tasks on the open job follow whether there is one.
    void EnableWizardTasks(bool jobOpen);

    // Print preview hides the bars and greys the menu bar.
    void EnterPreviewLayout();
    void LeavePreviewLayout();
    bool IsPreviewActive() const { return m_previewActive; }

    // The task sequence of the toolbar and the job's first steps; true when a
    // step went on to the next.
    bool RunTaskStep(int startStep);
    // Downloads every recording the connected loggers hold into the current
    // job (a USB suitcase's several recording sets each into a job of their
    // own); whether every request succeeded. A download that fails part way
    // leaves what arrived in the job, marked as changed.
    bool DownloadAllRecordings();
    // The same, after the Download Warning when the countdown still waits
    // for a scheduled recording, which the download would stop.
    bool DownloadAfterWarning();
    // Command 278: suitcases on USB download everything; other loggers
    // offer their recordings in the Recording Download dialog. The job's
    // windows then show what came.
    void OnDownloadRecordings();
    int GetCurrentTaskStep() const { return m_currentTaskStep; }
    // One step of the sequence; whether the sequence goes on to the next.
    bool RunOneTaskStep(int step);

    // The Options sheet; when it was confirmed with a job open, the job's
    // windows hear of changed peak and marker settings.
    void OnOptions();

    // A toolbar or bar button's tooltip; empty when the id has none of its own.
    QString OnToolTipText(int id) const;

    // Adds a window opened for the job, owned by the main frame, to the
    // multi-document area; the menu bar is refreshed when it closes.
    QMdiSubWindow* AddChildWindow(QWidget* window);
    // The same for a window already in the area.
    void TrackChildWindow(QMdiSubWindow* frame);

    // Fills the recent jobs into a bar's File popup whenever it opens.
    void WatchMenuBar(CRuntimeMenuBar& bar);
    void FillRecentFiles(QMenu& menu);

    // Colour i of the chart palette as a small image, for series lists.
    QIcon GetSeriesImage(int index) const;

    // One tick of the USB watch timer.
    void OnDeviceWatchTick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RegisterCommands();
    bool CreateToolBar();
    void CreateHelpBar();
    void CreateWizardBar();
    // A suitcase was plugged in or found: the main window comes to the
    // front and offers it.
    void OfferFoundDevice();
    const CPortScanner& Scanner() const;
    void CreateAccelerators();
    void CreateSeriesImages();
    void SetBarCheck(int command, bool checked);
    void OnWindowListItem(int command);
    void ArrangeIcons();
    QList<QMdiSubWindow*> ShownChildWindows(QMdiArea::WindowOrder order) const;
    void ArrangeChildWindows(const QList<QMdiSubWindow*>& windows, const QList<QRect>& places);
    // A task step's tile, put off until this window shows when it does not yet.
    void TileWhenShown();
    void BringToFront();
    // A child window of this frame's area in front of the others, whether
    // it was active already or not.
    void BringChildToFront(QMdiSubWindow& child);
    void BringClickedChildToFront(QWidget& clicked);
    void OnHelp();
    bool CloseFrame();

    CBellvaneApp& m_app;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_toolBar = nullptr;
    CHelpBar* m_helpBar = nullptr;
    CCountdownWnd* m_countdown = nullptr;
    // Cleared by Qt when the bar goes, which happens after this frame's own
    // destructor has run: no handler of ours may run on the frame then.
    QPointer<CWizardBar> m_wizardBar;
    tw::ui::WindowTimers* m_timers = nullptr;
    QList<QIcon> m_seriesImages;
    // Help bar controls and their control ids, for their tooltips.
    QHash<QObject*, int> m_toolTipControls;
    bool m_previewActive = false;
    bool m_tileWhenShown = false;
    bool m_tileWhenSized = false;
    bool m_helpBarWasShown = false;
    bool m_wizardBarWasShown = false;
    bool m_helpBarShown = false;
    bool m_wizardBarShown = false;
    int m_currentTaskStep = 1;
    CDeviceWatch m_deviceWatch;
    tw::sound::DeviceWatchHooks m_previousWatchHooks;
    std::unique_ptr<CPortScanner> m_portScanner;
};
