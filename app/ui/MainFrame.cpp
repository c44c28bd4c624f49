#include "app/ui/MainFrame.h"

#include "app/OptionsChanges.h"
#include "app/ui/OptionsDlg.h"
#include "app/ui/AppWords.h"
#include "app/ui/BellvaneApp.h"
#include "app/ui/BellvaneJobView.h"
#include "app/ui/CountdownWnd.h"
#include "app/ui/FoundUSBDeviceDlg.h"
#include "app/ui/WizardBar.h"
#include "app/ui/MainMenu.h"
#include "app/ui/QuickRecordingSeriesDlg.h"
#include "app/ui/WindowMenu.h"
#include "app/ui/RuntimeMenuBar.h"
#include "charts/ChartPalette.h"
#include "comms/PortScanner.h"
#include "common/AppSettings.h"
#include "common/ResourceIcon.h"
#include "app/TileLayout.h"
#include "common/ui/HelpBar.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/ui/WindowTimers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QWhatsThis>

#include <algorithm>

namespace {

// The exit question and the watch's messages.
constexpr int kWordExitQuestion = 32;
constexpr int kWordExitCaption = 249;
constexpr int kWordNoDeviceFound = 614;
constexpr int kWordNoDeviceCaption = 615;
constexpr int kWordNoDeviceLeft = 616;
// Holders of the USB watch of the frame's own: its tick and the device search.
const char kWatchTick = 0;
const char kDeviceSearch = 0;
// Help bar texts: its tabs, search label, first results line and the line
// of a search that found nothing.
constexpr int kHelpBarWords[] = {551, 552, 553, 554, 557};
// A tooltip holds 79 characters and its terminator.
constexpr int kToolTipLength = 79;

// Tooltip words by control or command id.
const QHash<int, int> kToolTipWords = {
    {57600, 310}, {57601, 311}, {57607, 312}, {57603, 313}, {32812, 314}, {32809, 315},
    {290, 316},   {289, 317},   {281, 318},   {32799, 319}, {257, 554},   {1323, 555},
    {1319, 556},  {1315, 558},  {1325, 560},  {32880, 617}, {173, 677},
};
constexpr int kHelpBarWidthButton = 1320;
constexpr int kWordHelpBarNarrow = 564;
constexpr int kWordHelpBarWide = 565;
// The help bar's controls that have a tooltip of their own.
constexpr int kHelpBarToolTipControls[] = {CHelpBar::kSearchBoxControl, CHelpBar::kTabsControl,
                                           CHelpBar::kCloseCommand, CHelpBar::kWidthCommand,
                                           CHelpBar::kSearchCommand};

// The main window's keys; each runs its command through the same routing as
// the menus, so a key does nothing while its command is greyed. The edit and
// pane keys reach whichever window handles those commands.
struct Accelerator
{
    int command;
    QKeyCombination key;
    QKeyCombination otherKey = {};
};
constexpr Accelerator kAccelerators[] = {
    {57600, Qt::CTRL | Qt::Key_N},
    {57601, Qt::CTRL | Qt::Key_O},
    {57603, Qt::CTRL | Qt::Key_S},
    {57607, Qt::CTRL | Qt::Key_P},
    {57643, Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace},      // undo
    {57635, Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete},       // cut
    {57634, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert},        // copy
    {57637, Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert},       // paste
    {57680, QKeyCombination(Qt::Key_F6)},                            // next pane
    {57681, Qt::SHIFT | Qt::Key_F6},                                 // previous pane
    {CMainFrame::kCommandContextHelp, Qt::SHIFT | Qt::Key_F1},
    {CMainFrame::kCommandHelp, QKeyCombination(Qt::Key_F1)},
};

// Every toolbar button shows a picture: a bar of texts would not fit beside
// the countdown. The tasks the Wizard Bar also lists show its pictures.
const QHash<int, QStyle::StandardPixmap> kToolbarPictures = {
    {57600, QStyle::SP_FileIcon},
    {57601, QStyle::SP_DialogOpenButton},
    {57603, QStyle::SP_DialogSaveButton},
    {57607, QStyle::SP_FileDialogDetailedView},
    {32880, QStyle::SP_FileDialogContentsView},
    {289, QStyle::SP_MediaPlay},
    {290, QStyle::SP_ArrowDown},
    {173, QStyle::SP_MediaVolume},
    {32812, QStyle::SP_BrowserReload},
    {32799, QStyle::SP_FileDialogListView},
    {32809, QStyle::SP_DesktopIcon},
};

}

const QList<int> CMainFrame::kToolbarCommands = {57600, 57601, 57603, 57607, 0,     32880, 0,    289,
                                                 290,   0,     173,   32812, 32799, 0,     32809};

CMainFrame::CMainFrame(CBellvaneApp& app)
    : m_app(app), m_mdiArea(new QMdiArea(this)), m_timers(new tw::ui::WindowTimers(this)),
      m_portScanner(std::make_unique<CPortScanner>())
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kResourceId));
    // The client area scrolls when child windows lie beyond it.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_timers, &tw::ui::WindowTimers::tick, this, [this](int number) {
        if (number == kDeviceWatchTimer)
            OnDeviceWatchTick();
    });
    CreateSeriesImages();
    RegisterCommands();
    // A click anywhere on a child window brings it to the front.
    qApp->installEventFilter(this);
    // Windows pause the watch around playback and correlation runs.
    m_previousWatchHooks = tw::sound::SetDeviceWatchHooks({[this](const void* holder) { SuspendDeviceWatch(holder); },
                                                           [this](const void* holder) { ResumeDeviceWatch(holder); }});
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    tw::sound::SetDeviceWatchHooks(m_previousWatchHooks);
}

void CMainFrame::RegisterCommands()
{
    onCommand(kCommandOptions, [this] { OnOptions(); });
    onCommand(kCommandSearchUsbDevice, [this] { OnSearchUsbDevice(); });
    onCommand(kCommandDownloadRecordings, [this] { OnDownloadRecordings(); });
    onUpdateCommand(kCommandDownloadRecordings,
                    [](tw::commands::CommandState& state) { state.enable(GetCurrentDocument() != nullptr); });
    onCommand(kCommandWizardBarClose, [this] { HideWizardBar(); });
    onCommand(kCommandToggleWizardBar, [this] { m_wizardBarShown ? HideWizardBar() : ShowWizardBar(); });
    onCommand(kCommandToggleHelpBar, [this] { m_helpBarShown ? HideHelpBar() : ShowHelpBar(); });
    onCommand(CHelpBar::kCloseCommand, [this] { HideHelpBar(); });
    onCommand(CHelpBar::kSearchCommand, [this] { m_helpBar->Search(); });
    onCommand(CHelpBar::kWidthCommand, [this] { m_helpBar->ToggleWidth(); });
    onCommandRange(kCommandFirstWindow, kCommandLastWindow, [this](int id) { OnWindowListItem(id); });
    onCommand(kCommandHelp, [this] { OnHelp(); });
    onCommand(kCommandHelpIndex, [this] { OnHelp(); });
    onCommand(kCommandHelpUsing, [this] { OnHelp(); });
    onCommand(kCommandContextHelp, [] { QWhatsThis::enterWhatsThisMode(); });
    onCommand(kCommandCascade, [this] { CascadeChildWindows(); });
    onCommand(kCommandTile, [this] { TileChildWindows(); });
    onCommand(kCommandArrangeIcons, [this] { ArrangeIcons(); });
    onCommand(kCommandExit, [this] { close(); });
    // While print preview runs, the bars and the menus stay as they are.
    for (int id : {kCommandToggleWizardBar, kCommandToggleHelpBar}) {
        onUpdateCommand(id, [this, id](tw::commands::CommandState& state) {
            state.enable(!m_previewActive);
            state.setCheck(id == kCommandToggleHelpBar ? m_helpBarShown : m_wizardBarShown);
        });
    }
}

bool CMainFrame::OnCreate()
{
    if (!CreateToolBar())
        return false;
    CreateHelpBar();
    CreateWizardBar();
    CreateAccelerators();
    const CAppSettings* settings = GetAppSettings();
    m_wizardBarShown = true;
    if (settings && settings->displayWizardBar == 0)
        HideWizardBar();
    m_helpBarShown = true;
    if (settings && settings->displayHelpBar == 0)
        HideHelpBar();
    return m_timers->setTimer(kDeviceWatchTimer, kDeviceWatchPeriod);
}

bool CMainFrame::CreateToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(26, 20));
    tw::commands::CommandTable& commands = m_app.GetCommands();
    for (int id : kToolbarCommands) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = commands.action(id);
        // A button without a picture shows a text; for commands in no menu
        // it is the tooltip's.
        if (action->text().isEmpty())
            action->setText(OnToolTipText(id));
        // The button takes its tooltip from the shared action whenever the
        // action changes, so the tooltip lives on the action.
        action->setToolTip(OnToolTipText(id));
        if (kToolbarPictures.contains(id) && action->icon().isNull())
            action->setIcon(style()->standardIcon(kToolbarPictures.value(id)));
        m_toolBar->addAction(action);
    }
    // The countdown to the job's next recording is a band of its own beside
    // the toolbar.
    QToolBar* countdownBand = addToolBar(QStringLiteral("countdown"));
    countdownBand->setObjectName(QStringLiteral("countdownBand"));
    countdownBand->setMovable(false);
    m_countdown = new CCountdownWnd(countdownBand);
    countdownBand->addWidget(m_countdown);
    return true;
}

void CMainFrame::CreateAccelerators()
{
    tw::commands::CommandTable& commands = m_app.GetCommands();
    for (const Accelerator& accelerator : kAccelerators) {
        QList<QKeySequence> keys{accelerator.key};
        if (accelerator.otherKey.toCombined() != 0)
            keys.append(accelerator.otherKey);
        QAction* action = commands.action(accelerator.command);
        action->setShortcuts(keys);
        // Held by the main window, the keys work in every window of the
        // job, whether or not a menu lists the command.
        addAction(action);
    }
}

void CMainFrame::CreateHelpBar()
{
    QString words[std::size(kHelpBarWords)];
    for (size_t i = 0; i < std::size(kHelpBarWords); ++i)
        words[i] = AppWord(kHelpBarWords[i]);
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("helpBarDock"));
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_helpBar = new CHelpBar(dock, QStringLiteral("Tidewhirl"), QStringLiteral("Tidewhirl Help"), words[0], words[1],
                             words[2], words[3], words[4]);
    dock->setWidget(m_helpBar);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    connect(m_helpBar, &CHelpBar::commandRequested, this, [this](int id) { m_app.GetCommands().execute(id); });
    for (int id : kHelpBarToolTipControls) {
        if (QWidget* control = m_helpBar->Control(id)) {
            m_toolTipControls.insert(control, id);
            control->setToolTip(OnToolTipText(id));
            control->installEventFilter(this);
        }
    }
}

void CMainFrame::CreateWizardBar()
{
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("wizardBarDock"));
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    CWizardBar::Tasks tasks;
    tasks.run = [this](int step) { return RunTaskStep(step); };
    tasks.openJob = [this](const QString& path) { m_app.OpenDocumentFile(path); };
    tasks.close = [this] { m_app.GetCommands().execute(kCommandWizardBarClose); };
    m_wizardBar = new CWizardBar(std::move(tasks), m_currentTaskStep, dock);
    dock->setWidget(m_wizardBar);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
}

CWizardBar* CMainFrame::WizardBar() const
{
    return m_wizardBar;
}

void CMainFrame::EnableWizardTasks(bool jobOpen)
{
    if (m_wizardBar)
        m_wizardBar->EnableTasks(jobOpen);
}

void CMainFrame::CreateSeriesImages()
{
    for (int index = 0; index < kSeriesImageCount; ++index) {
        QPixmap image(16, 16);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(PaletteIndexToColor(index));
        painter.drawRect(2, 2, 11, 11);
        painter.end();
        m_seriesImages.append(QIcon(image));
    }
}

QIcon CMainFrame::GetSeriesImage(int index) const
{
    return m_seriesImages.value(index);
}

void CMainFrame::WatchMenuBar(CRuntimeMenuBar& bar)
{
    // The File popup lists the recent jobs in place of its place holder.
    for (const auto& popup : bar.Popups()) {
        if (popup->FindCommand(CBellvaneApp::kCommandFirstRecentFile)) {
            QMenu* file = popup.get();
            connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(*file); });
        }
    }
}

void CMainFrame::FillRecentFiles(QMenu& menu)
{
    tw::commands::CommandTable& commands = m_app.GetCommands();
    for (int id = CBellvaneApp::kCommandFirstRecentFile + 1; id <= CBellvaneApp::kCommandLastRecentFile; ++id) {
        if (QAction* entry = commands.findAction(id))
            menu.removeAction(entry);
    }
    QAction* first = commands.action(CBellvaneApp::kCommandFirstRecentFile);
    const QStringList files = m_app.GetDocManager().GetRecentFileList().Files();
    if (files.isEmpty()) {
        first->setText(QStringLiteral("Recent File"));
        first->setEnabled(false);
        return;
    }
    const QList<QAction*> items = menu.actions();
    const qsizetype position = items.indexOf(first);
    QAction* before = position >= 0 && position + 1 < items.size() ? items[position + 1] : nullptr;
    for (int i = 0; i < files.size(); ++i) {
        QAction* entry = commands.action(CBellvaneApp::kCommandFirstRecentFile + i);
        entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        entry->setToolTip(files[i]);
        entry->setEnabled(true);
        if (i > 0)
            menu.insertAction(before, entry);
    }
}

void CMainFrame::ShowWizardBar()
{
    m_wizardBarShown = true;
    if (m_wizardBar)
        m_wizardBar->parentWidget()->show();
    SetBarCheck(kCommandToggleWizardBar, true);
}

void CMainFrame::HideWizardBar()
{
    m_wizardBarShown = false;
    if (m_wizardBar)
        m_wizardBar->parentWidget()->hide();
    SetBarCheck(kCommandToggleWizardBar, false);
}

void CMainFrame::ShowHelpBar()
{
    m_helpBarShown = true;
    m_helpBar->parentWidget()->show();
    SetBarCheck(kCommandToggleHelpBar, true);
}

void CMainFrame::HideHelpBar()
{
    m_helpBarShown = false;
    m_helpBar->parentWidget()->hide();
    SetBarCheck(kCommandToggleHelpBar, false);
}

void CMainFrame::SetBarCheck(int command, bool checked)
{
    // Both menu bars share the command's action, so one mark serves both.
    QAction* action = m_app.GetCommands().action(command);
    action->setCheckable(true);
    action->setChecked(checked);
}

void CMainFrame::StartDeviceWatch(int deviceCount)
{
    m_deviceWatch.Start(deviceCount);
}

void CMainFrame::SuspendDeviceWatch(const void* holder)
{
    m_deviceWatch.Suspend(holder);
}

void CMainFrame::ResumeDeviceWatch(const void* holder)
{
    m_deviceWatch.Resume(holder);
}

void CMainFrame::SetPortScanner(std::unique_ptr<CPortScanner> scanner)
{
    if (scanner)
        m_portScanner = std::move(scanner);
}

const CPortScanner& CMainFrame::Scanner() const
{
    return *m_portScanner;
}

void CMainFrame::OnDeviceWatchTick()
{
    const CAppSettings* settings = GetAppSettings();
    if (!m_deviceWatch.IsArmed() || !settings || settings->monitorUsbPorts == 0)
        return;
    // A modal dialog holds copies of settings that its OK writes back, over
    // the port and sensor type the found device would have stored. The
    // ports are counted again once it is closed.
    if (QApplication::activeModalWidget())
        return;
    // Held while its own boxes are up, so that a tick cannot come back in.
    m_deviceWatch.Suspend(&kWatchTick);
    const int count = m_portScanner->CountUsbPorts(false);
    const CDeviceWatch::Reaction reaction = m_deviceWatch.Tick(count);
    if (reaction == CDeviceWatch::kNoDeviceLeft) {
        BringToFront();
        tw::ui::messageService().showMessage(AppWord(kWordNoDeviceCaption), AppWord(kWordNoDeviceLeft),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::None, this);
    } else if (reaction != CDeviceWatch::kNoReaction) {
        OfferFoundDevice();
    }
    m_deviceWatch.Resume(&kWatchTick);
}

void CMainFrame::OnSearchUsbDevice()
{
    m_deviceWatch.Suspend(&kDeviceSearch);
    for (;;) {
        const int count = m_portScanner->CountUsbPorts(true);
        m_deviceWatch.SetLastCount(count);
        if (count > 0)
            break;
        if (tw::ui::messageService().showMessage(AppWord(kWordNoDeviceCaption), AppWord(kWordNoDeviceFound),
                                                 tw::ui::MessageButtons::RetryCancel, tw::ui::MessageIcon::Error,
                                                 this)
            != tw::ui::IDRETRY) {
            m_deviceWatch.Resume(&kDeviceSearch);
            return;
        }
    }
    OfferFoundDevice();
    m_deviceWatch.Resume(&kDeviceSearch);
}

void CMainFrame::OfferFoundDevice()
{
    BringToFront();
    CFoundUSBDeviceDlg dialog(*m_portScanner, this);
    dialog.DoModal();
}

void CMainFrame::OnOptions()
{
    CAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    const COptionsChanges changes(*settings);
    CBellvaneDoc* document = GetCurrentDocument();
    COptionsDlg sheet({document, m_portScanner.get(), [this] {
                           if (m_wizardBar)
                               m_wizardBar->RefreshDocumentTree();
                       }},
                      this);
    if (sheet.DoModal() != tw::ui::IDOK || !document)
        return;
    if (changes.PeakSettingsChanged(*settings))
        document->ReloadCorrelationGraphs();
    if (changes.MarkerSettingsChanged(*settings)) {
        document->RefreshExhaustiveCorrelationViews();
        document->RefreshLayoutViews();
        document->RemarkCorrelationGraphs();
    }
}

void CMainFrame::BringToFront()
{
    // Above the other programs' windows, but as it was: a minimised window
    // (an unattended run's) stays minimised.
    raise();
    activateWindow();
}

void CMainFrame::OnWindowListItem(int command)
{
    CBellvaneDoc* document = GetCurrentDocument();
    CMainMenu* bar = m_app.GetMainMenu();
    if (!document || !bar)
        return;
    const QString title = bar->WindowMenu().WindowTitle(command);
    for (tw::docview::View* view : document->GetViews()) {
        QMdiSubWindow* frame = FrameWindowOf(view);
        if (frame && frame->windowTitle() == title) {
            m_mdiArea->setActiveSubWindow(frame);
            BringChildToFront(*frame);
            return;
        }
    }
}

void CMainFrame::OnHelp()
{
    // Help is the help bar's topic; it opens where it was closed.
    if (!m_helpBarShown)
        ShowHelpBar();
}

QString CMainFrame::OnToolTipText(int id) const
{
    if (id == kHelpBarWidthButton) {
        if (!m_helpBar)
            return {};
        return AppWord(m_helpBar->IsWide() ? kWordHelpBarWide : kWordHelpBarNarrow).left(kToolTipLength);
    }
    if (!kToolTipWords.contains(id))
        return {};
    return AppWord(kToolTipWords.value(id)).left(kToolTipLength);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
        BringClickedChildToFront(*static_cast<QWidget*>(watched));
    // A help bar control's tooltip is asked for as it is about to show, so
    // that the width button's follows the bar's width.
    if (event->type() == QEvent::ToolTip && m_toolTipControls.contains(watched))
        static_cast<QWidget*>(watched)->setToolTip(OnToolTipText(m_toolTipControls.value(watched)));
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::BringClickedChildToFront(QWidget& clicked)
{
    // Its title or its body: the child window it lies on, in this frame's
    // area, and not in a window of its own opened from there.
    for (QWidget* widget = &clicked; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        auto* child = qobject_cast<QMdiSubWindow*>(widget);
        if (child && child->mdiArea() == m_mdiArea) {
            BringChildToFront(*child);
            return;
        }
    }
}

void CMainFrame::BringChildToFront(QMdiSubWindow& child)
{
    // The area raises a window as it becomes active, but not one that is
    // active already and yet lies behind others.
    const QList<QMdiSubWindow*> stacking = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    if (!stacking.isEmpty() && stacking.last() != &child)
        child.raise();
}

void CMainFrame::ArrangeIcons()
{
    // Minimised windows line up along the bottom of the client area from the
    // left; a full row starts another above it.
    const int areaWidth = m_mdiArea->viewport()->width();
    int bottom = m_mdiArea->viewport()->height();
    int x = 0;
    int rowHeight = 0;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (!window->isMinimized() || window->isHidden())
            continue;
        const QSize size = window->size();
        if (x > 0 && x + size.width() > areaWidth) {
            bottom -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        window->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void CMainFrame::EnterPreviewLayout()
{
    m_helpBarWasShown = m_helpBarShown;
    m_wizardBarWasShown = m_wizardBarShown;
    m_previewActive = true;
    m_toolBar->hide();
    m_countdown->parentWidget()->hide();
    HideHelpBar();
    HideWizardBar();
    for (QAction* item : menuBar()->actions())
        item->setEnabled(false);
    setFocus();
}

void CMainFrame::LeavePreviewLayout()
{
    m_previewActive = false;
    m_toolBar->show();
    m_countdown->parentWidget()->show();
    for (QAction* item : menuBar()->actions())
        item->setEnabled(true);
    if (m_helpBarWasShown)
        ShowHelpBar();
    if (m_wizardBarWasShown)
        ShowWizardBar();
}

bool CMainFrame::RunTaskStep(int startStep)
{
    m_currentTaskStep = startStep;
    bool wentOn = false;
    for (int step = startStep; RunOneTaskStep(step); ++step)
        wentOn = true;
    return wentOn;
}

bool CMainFrame::RunOneTaskStep(int step)
{
    CBellvaneDoc* document = GetCurrentDocument();
    switch (step) {
    case kTaskNewJob:
        m_app.OnFileNew();
        return false;
    case kTaskQuickRecordingSeries:
        return document && QuickRecordingSeriesSetup(*document, this);
    case kTaskPipeLayout:
        if (document) {
            document->ShowPipeLayoutWindow();
            TileWhenShown();
        }
        return false;
    case kTaskDownloadRecordings:
        return DownloadAfterWarning();
    case kTaskExhaustiveCorrelation:
        if (document) {
            document->RunHighResExhaustiveCorrelation();
            TileWhenShown();
            if (m_wizardBar)
                m_wizardBar->SelectTask(kTaskExhaustiveCorrelation);
        }
        return false;
    case kTaskSaveJob:
        if (document)
            document->DoFileSave();
        return false;
    default:
        return false;
    }
}

QList<QMdiSubWindow*> CMainFrame::ShownChildWindows(QMdiArea::WindowOrder order) const
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(order)) {
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    }
    return windows;
}

void CMainFrame::ArrangeChildWindows(const QList<QMdiSubWindow*>& windows, const QList<QRect>& places)
{
    for (qsizetype index = 0; index < windows.size() && index < places.size(); ++index) {
        windows[index]->showNormal();
        windows[index]->setGeometry(places[index]);
        // A window whose content will not shrink to its place still stays
        // inside the area, its content scrolling.
        tw::ui::WindowPlacement::fitIntoRoom(*windows[index]);
    }
}

void CMainFrame::TileChildWindows()
{
    const QList<QMdiSubWindow*> windows = ShownChildWindows(QMdiArea::CreationOrder);
    ArrangeChildWindows(windows, TileRects(m_mdiArea->viewport()->rect(), int(windows.size())));
}

void CMainFrame::CascadeChildWindows()
{
    // The windows keep the order they stand in, the active one in front of
    // all: each later window over the one before, so that every title bar
    // shows and the active window shows whole.
    QList<QMdiSubWindow*> windows = ShownChildWindows(QMdiArea::StackingOrder);
    if (windows.isEmpty())
        return;
    if (QMdiSubWindow* active = m_mdiArea->activeSubWindow(); windows.removeOne(active))
        windows.append(active);
    const int step = tw::ui::WindowPlacement::cascadeStep(*windows.first());
    ArrangeChildWindows(windows, CascadeRects(m_mdiArea->viewport()->rect(), int(windows.size()), step));
    for (QMdiSubWindow* window : windows)
        window->raise();
}

void CMainFrame::TileWhenShown()
{
    // The tile counts the windows shown; while the program starts, before
    // this window shows, none is.
    if (isVisible())
        TileChildWindows();
    else
        m_tileWhenShown = true;
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_tileWhenShown || event->spontaneous())
        return;
    m_tileWhenShown = false;
    QMetaObject::invokeMethod(this, &CMainFrame::TileChildWindows, Qt::QueuedConnection);
    // A maximised window gets its size from the window system after it
    // shows: the tile follows that size once more.
    m_tileWhenSized = isMaximized();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (!m_tileWhenSized)
        return;
    m_tileWhenSized = false;
    QMetaObject::invokeMethod(this, &CMainFrame::TileChildWindows, Qt::QueuedConnection);
}

QMdiSubWindow* CMainFrame::AddChildWindow(QWidget* window)
{
    QMdiSubWindow* frame = m_mdiArea->addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    TrackChildWindow(frame);
    return frame;
}

void CMainFrame::TrackChildWindow(QMdiSubWindow* frame)
{
    // Windows the main frame owns only have the menu bar refreshed when they go.
    connect(frame, &QObject::destroyed, &m_app, [] { RefreshMainMenu(); }, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!CloseFrame()) {
        event->ignore();
        return;
    }
    event->accept();
    m_app.OnMainFrameClosed();
}

bool CMainFrame::CloseFrame()
{
    if (m_previewActive)
        return false;
    if (m_app.GetCommandLineInfo().m_bCorrelateExportClose) {
        // The run wrote what it had to; its end asks nothing.
        m_app.GetDocManager().CloseAllDocuments();
        return true;
    }
    const int answer = tw::ui::messageService().showMessage(AppWord(kWordExitCaption), AppWord(kWordExitQuestion),
                                                            tw::ui::MessageButtons::YesNo,
                                                            tw::ui::MessageIcon::Question, this);
    return answer == tw::ui::IDYES && m_app.CloseAllJobs();
}
