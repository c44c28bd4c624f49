/*
 * Drives a started program through its main window: tests close it, tick its device watch timer,
 * press keys and run command ids, then check what the window, the menus and the job show. Every
 * test starts the program, with Start() or StartDemoJob(), before it touches the window. Boxes are
 * answered by a ScriptedMessages object, which has to be alive with its expectation queued when
 * the box comes up. Toolbar, menus and keys share their actions through one CommandTable, so tests
 * of enabled states or key handling call updateAll() first and only then look.
 */
#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainMenu.h"
#include "app/ui/WindowMenu.h"
#include "app/ui/NoDocMenu.h"
#include "comms/PortScanner.h"
#include "common/AppSettings.h"
#include "common/ui/HelpBar.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/ui/WindowTimers.h"

#include "fixtures/ScriptedMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimerEvent>
#include <QApplication>
#include <QToolBar>

namespace tw::test {
namespace {

class MainFrameTest : public ShellTest
{
protected:
    // Dereferences the pointer unchecked, so a test uses it only after its own start has
    // succeeded.
    CMainFrame& Frame() { return *App().GetMainFrame(); }
    // One tick of the USB watch timer, as Qt delivers it.
    void Tick()
    {
        // The event carries the Qt id the timer object holds for kDeviceWatchTimer, so it passes
        // for the frame's own timer. sendEvent() delivers it before it returns: the effect of a
        // tick can be checked on the next line, with no waiting for real time.
        QTimerEvent tick(Frame().Timers().qtTimerId(CMainFrame::kDeviceWatchTimer));
        QCoreApplication::sendEvent(&Frame().Timers(), &tick);
    }
};

TEST_F(MainFrameTest, ExitQuestionKeepsOrClosesTheWindow)
{
    ASSERT_TRUE(Start());
    {
        // The No answer has a scope of its own, so its script is gone before the Yes script below
        // is made and each shown() lists the boxes of one attempt.
        ScriptedMessages messages;
        messages.expectMessage("Exit Tidewhirl?", tw::ui::IDNO);
        // QWidget::close() returns false when the close event was refused. The two lines after it
        // check that nothing was hidden or ended on the way to the refusal.
        EXPECT_FALSE(Frame().close());
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_FALSE(App().HasEnded());
        EXPECT_EQ(messages.shown().value(0).caption, "Please Confirm");
    }
    ScriptedMessages messages;
    messages.expectMessage("Exit Tidewhirl?", tw::ui::IDYES);
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(App().HasEnded());
    EXPECT_EQ(GetCurrentDocument(), nullptr) << "the job closes with the program";
}

TEST_F(MainFrameTest, CloseDuringPrintPreviewDoesNothing)
{
    ASSERT_TRUE(Start());
    Frame().EnterPreviewLayout();
    // No answer is scripted here, so the refusal cannot come from a No: the preview layout itself
    // turns the close away.
    EXPECT_FALSE(Frame().close()) << "no question either";
    EXPECT_FALSE(Frame().ToolBar()->isVisible());
    EXPECT_FALSE(Frame().IsHelpBarShown());
    // The top-level items are disabled one by one, which also keeps their access keys from opening
    // a menu during the preview; leaving it has to enable them all again, as the second loop
    // checks.
    for (QAction* item : Frame().menuBar()->actions())
        EXPECT_FALSE(item->isEnabled());
    Frame().LeavePreviewLayout();
    EXPECT_TRUE(Frame().ToolBar()->isVisible());
    EXPECT_TRUE(Frame().IsHelpBarShown());
    EXPECT_TRUE(Frame().IsWizardBarShown());
    for (QAction* item : Frame().menuBar()->actions())
        EXPECT_TRUE(item->isEnabled());
}

TEST_F(MainFrameTest, RemovedDevicesAreReportedOnTheThirdTick)
{
    // The setting has to be in the file before Start(), which reads it.
    WriteConfig([](CAppSettings& settings) { settings.monitorUsbPorts = 1; });
    ASSERT_TRUE(Start());
    // A device tree with no USB serial port at all.
    Frame().SetPortScanner(std::make_unique<CPortScanner>(CPortMap(), m_folder.filePath("sys")));
    // The scanner was replaced before the watch starts, so that no tick looks at the real ports of
    // the machine and the result does not depend on what is plugged in.
    Frame().StartDeviceWatch(1);
    Frame().showMinimized();
    ScriptedMessages messages;
    // A fall is counted once a tick and reported at the third. After two ticks the count is still
    // below that, so no box may have come; the expectation is queued only after this has been
    // checked.
    Tick();
    Tick();
    EXPECT_TRUE(messages.shown().isEmpty());
    messages.expectMessage("All USB devices have been removed.");
    Tick();
    EXPECT_EQ(messages.shown().value(0).caption, "USB Devices");
    EXPECT_TRUE(Frame().isMinimized()) << "brought to the front, not restored";
    EXPECT_TRUE(Frame().DeviceWatch().IsArmed()) << "armed again after its box";
    EXPECT_EQ(Frame().DeviceWatch().GetLastCount(), 0);
}

TEST_F(MainFrameTest, SuspendedOrSwitchedOffWatchCountsNothing)
{
    ASSERT_TRUE(Start());
    Frame().SetPortScanner(std::make_unique<CPortScanner>(CPortMap(), m_folder.filePath("sys")));
    Frame().StartDeviceWatch(1);
    ScriptedMessages messages;
    // Four ticks are one more than a report takes, so a watch that counted in spite of the setting
    // would have shown its box by now.
    for (int tick = 0; tick < 4; ++tick)
        Tick();
    EXPECT_EQ(Frame().DeviceWatch().GetFallCount(), 0) << "the watch setting is off by default";

    GetAppSettings()->monitorUsbPorts = 1;
    const int commsJob = 0;
    // The suspension belongs to whoever asked for it, told apart by the pointer passed in. The
    // address of a local variable is enough for that.
    Frame().SuspendDeviceWatch(&commsJob);
    for (int tick = 0; tick < 4; ++tick)
        Tick();
    EXPECT_EQ(Frame().DeviceWatch().GetFallCount(), 0);
    Frame().ResumeDeviceWatch(&commsJob);
    // Ticks sent during the suspension leave nothing behind: the count is 1 after this one, not 5.
    Tick();
    EXPECT_EQ(Frame().DeviceWatch().GetFallCount(), 1);

    // Windows reach the watch through the hooks the frame installs; a
    // window that did not suspend it cannot arm it again.
    const int playback = 0, strayWindow = 0;
    tw::sound::SuspendDeviceWatch(&playback);
    EXPECT_FALSE(Frame().DeviceWatch().IsArmed());
    // Both variables hold 0, so it is the address that is matched and not the value: &strayWindow
    // changes nothing, while &playback, which suspended the watch, arms it again.
    tw::sound::ResumeDeviceWatch(&strayWindow);
    EXPECT_FALSE(Frame().DeviceWatch().IsArmed());
    tw::sound::ResumeDeviceWatch(&playback);
    EXPECT_TRUE(Frame().DeviceWatch().IsArmed());
}

// A command target that takes every command it is given and notes each run.
class CommandRecorder : public tw::commands::CommandTarget
{
public:
    // Each handler keeps its own copy of the id, so a run notes the command it was registered for.
    // It also keeps the address of the recorder, which therefore has to stay where it is for as
    // long as commands are routed to it.
    explicit CommandRecorder(const QList<int>& commands)
    {
        for (int id : commands)
            onCommand(id, [this, id] { run.append(id); });
    }
    // The ids in the order they ran, repeats included, so a command that ran twice for one key
    // shows up as two entries.
    QList<int> run;
};

// What a control shows when the pointer rests on it.
QString ToolTipShownBy(QWidget& control)
{
    // Sent by hand, the event needs neither a real pointer nor the hover delay. The same spot is
    // given twice, in the control's coordinates and in the screen's, because QHelpEvent carries
    // both.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), control.mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(&control, &event);
    // When the event brought up no tooltip, the text set on the control is used instead. The
    // tooltip is one for the whole application, so it is told to hide before the next control is
    // asked.
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : control.toolTip();
    QToolTip::hideText();
    return shown;
}

TEST_F(MainFrameTest, ToolbarAndHelpBarButtonsShowTheirWordTooltips)
{
    ASSERT_TRUE(Start());
    const std::pair<int, QString> buttons[] = {
        {57600, "New job"},
        {57601, "Open job"},
        {57603, "Save job"},
        {57607, "Print"},
        {32880, "Search for USB devices"},
        {289, "Quick recording series"},
        {290, "Download all recordings"},
        {173, "Sound Velocity Wizard"},
        {32812, "High resolution exhaustive correlation"},
        {32799, "Pipe Layout Window"},
        {32809, "Notes"},
    };
    // An update pass changes the shared actions; the buttons keep their tips.
    App().GetCommands().updateAll();
    for (const auto& [command, tip] : buttons) {
        QAction* action = App().GetCommands().findAction(command);
        ASSERT_NE(action, nullptr) << command;
        // The tip is read from the button the toolbar made, not from the action: the action is
        // shared with the menu, whose item for 57600 reads "&New" while the button says "New job".
        auto* button = qobject_cast<QToolButton*>(Frame().ToolBar()->widgetForAction(action));
        ASSERT_NE(button, nullptr) << command;
        EXPECT_EQ(button->toolTip(), tip) << command;
    }
    EXPECT_EQ(App().GetMainMenu()->FindCommand(57600)->text(), "&New") << "the menu keeps its own text";

    CHelpBar& helpBar = *Frame().HelpBar();
    const std::pair<int, QString> controls[] = {
        {CHelpBar::kSearchBoxControl, "Type a word and press Search."},
        {CHelpBar::kTabsControl, "Contents and search results"},
        {CHelpBar::kCloseCommand, "Close the help bar"},
        {CHelpBar::kSearchCommand, "Search the help topics"},
        {CHelpBar::kWidthCommand, "Widen the help bar"},
    };
    for (const auto& [id, tip] : controls)
        EXPECT_EQ(ToolTipShownBy(*helpBar.Control(id)), tip) << id;
    // The tip names what the next press will do, so it has to change with the width: "Widen" while
    // the bar is narrow, "Narrow" once it is wide.
    helpBar.ToggleWidth();
    EXPECT_EQ(ToolTipShownBy(*helpBar.Control(CHelpBar::kWidthCommand)), "Narrow the help bar");
    EXPECT_TRUE(Frame().OnToolTipText(278).isEmpty()) << "left to the command's own text";
}

TEST_F(MainFrameTest, EveryToolbarButtonShowsAPictureOfItsOwnAndTheBarFits)
{
    ASSERT_TRUE(Start());
    Frame().resize(800, 600);
    Frame().show();
    // Lets the pending resize and layout events run. Without them the extension arrow would still
    // reflect the geometry from before the window got its 800 by 600.
    QApplication::processEvents();
    QList<QImage> pictures;
    for (QAction* action : Frame().ToolBar()->actions()) {
        if (action->isSeparator())
            continue;
        const int command = action->data().toInt();
        auto* button = qobject_cast<QToolButton*>(Frame().ToolBar()->widgetForAction(action));
        ASSERT_NE(button, nullptr) << command;
        EXPECT_FALSE(button->icon().isNull()) << command << " shows its text instead of a picture";
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << command;
        // Icons cannot be compared with each other, so each is drawn at the same 16 by 16 size and
        // compared as an image, pixel by pixel. Two commands that share a picture are found this
        // way even if it comes from two icon objects.
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(pictures.contains(picture)) << command << " looks like another button";
        pictures << picture;
    }
    // One picture for each of the eleven commands in the tooltip test above; a button added to the
    // bar has to be added to both.
    EXPECT_EQ(pictures.size(), 11);
    // Buttons that do not fit hide behind the bar's extension arrow.
    auto* extension = Frame().ToolBar()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    // A toolbar without such a child passes as well; only an arrow that is on the screen fails the
    // test.
    EXPECT_FALSE(extension && extension->isVisible()) << "the toolbar does not fit beside the countdown";
}

TEST_F(MainFrameTest, KeysRunTheirCommandsThroughTheRouting)
{
    ASSERT_TRUE(Start());
    Frame().activateWindow();
    // Shortcuts work in the active window alone, so key clicks sent before the activation would be
    // lost and the checks below would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    tw::commands::CommandTable& commands = App().GetCommands();
    // The table goes by key, not by command: Ctrl+Z and Alt+Backspace both lead to 57643, so four
    // of the ids stand in it twice.
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_N, 57600},          {Qt::CTRL | Qt::Key_O, 57601},
        {Qt::CTRL | Qt::Key_S, 57603},          {Qt::CTRL | Qt::Key_P, 57607},
        {Qt::CTRL | Qt::Key_Z, 57643},          {Qt::ALT | Qt::Key_Backspace, 57643},
        {Qt::CTRL | Qt::Key_X, 57635},          {Qt::SHIFT | Qt::Key_Delete, 57635},
        {Qt::CTRL | Qt::Key_C, 57634},          {Qt::CTRL | Qt::Key_Insert, 57634},
        {Qt::CTRL | Qt::Key_V, 57637},          {Qt::SHIFT | Qt::Key_Insert, 57637},
        {QKeyCombination(Qt::Key_F6), 57680},   {Qt::SHIFT | Qt::Key_F6, 57681},
        {Qt::SHIFT | Qt::Key_F1, 57669},        {QKeyCombination(Qt::Key_F1), 57670},
    };

    // Nothing handles copy here: its key does nothing.
    QSignalSpy executed(&commands, &tw::commands::CommandTable::commandExecuted);
    // Brings the enabled state of the actions up to date with the targets that exist now, so the
    // copy key meets an action nobody handles.
    commands.updateAll();
    QTest::keyClick(Frame().MdiArea(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(executed.isEmpty());

    // A window that handles every command gets each key's.
    QList<int> all;
    for (const auto& [key, command] : keys)
        all.append(command);
    // The list holds some ids twice, so their handlers are registered twice. The check below still
    // wants exactly one run for a key: a second registration must not add a second run.
    CommandRecorder recorder(all);
    // The router keeps a function that refers to the local recorder, so it is taken out again
    // after the loop, while the recorder still exists. The update pass that follows makes the
    // actions available before the first key is sent.
    commands.router().setActiveTargets([&recorder] { return tw::commands::ActiveTargets{&recorder}; });
    commands.updateAll();
    for (const auto& [key, command] : keys) {
        recorder.run.clear();
        QTest::keyClick(Frame().MdiArea(), key.key(), key.keyboardModifiers());
        EXPECT_EQ(recorder.run, QList<int>{command}) << QKeySequence(key).toString().toStdString();
    }
    commands.router().setActiveTargets({});
    EXPECT_EQ(App().GetMainMenu()->FindCommand(57600)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N))
        << "the menu item shows its key";
}

TEST_F(MainFrameTest, MnemonicOpensItsMenu)
{
    ASSERT_TRUE(Start());
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QMenu& file = *App().GetMainMenu()->Popups()[0];
    QTest::keyClick(&Frame(), Qt::Key_F, Qt::AltModifier);
    // The menu may come up through the event loop, so this waits instead of looking once. It is
    // hidden afterwards because an open popup holds on to mouse and keyboard.
    EXPECT_TRUE(QTest::qWaitFor([&file] { return file.isVisible(); }));
    file.hide();
}

TEST_F(MainFrameTest, ArrangeIconsLinesMinimisedWindowsAlongTheBottom)
{
    ASSERT_TRUE(Start());
    // Wide enough for two minimised windows between the Wizard Bar and the help bar.
    Frame().resize(1200, 600);
    QList<QMdiSubWindow*> windows;
    for (int i = 0; i < 3; ++i) {
        windows.append(Frame().AddChildWindow(new QWidget));
        windows.back()->show();
    }
    windows[0]->showMinimized();
    windows[2]->showMinimized();
    // The two are put away from the bottom and in the opposite order from left to right, x 200 for
    // the first and 10 for the last. The order found below can then only come from the order in
    // which they were added.
    windows[0]->move(200, 100);
    windows[2]->move(10, 10);
    ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandArrangeIcons));

    const int bottom = Frame().MdiArea()->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge that
    // touches the bottom of the viewport.
    EXPECT_EQ(windows[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(windows[0]->x(), 0);
    EXPECT_EQ(windows[2]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(windows[2]->x(), windows[0]->width()) << "side by side, in the order the windows came";
    EXPECT_FALSE(windows[1]->isMinimized());
}

TEST_F(MainFrameTest, BarTogglesMarkBothMenuBars)
{
    ASSERT_TRUE(Start());
    tw::commands::CommandTable& commands = App().GetCommands();
    // The command turns the bar off and has to update the marks of both menu bars, although the
    // one for no job is not installed while a job is open. It would otherwise show an old mark
    // when the job is closed.
    ASSERT_TRUE(commands.execute(CMainFrame::kCommandToggleHelpBar));
    EXPECT_FALSE(Frame().IsHelpBarShown());
    EXPECT_FALSE(App().GetMainMenu()->FindCommand(CMainFrame::kCommandToggleHelpBar)->isChecked());
    EXPECT_FALSE(App().GetNoDocMenu()->FindCommand(CMainFrame::kCommandToggleHelpBar)->isChecked());
    ASSERT_TRUE(commands.execute(CMainFrame::kCommandToggleHelpBar));
    EXPECT_TRUE(Frame().IsHelpBarShown());
    EXPECT_TRUE(App().GetNoDocMenu()->FindCommand(CMainFrame::kCommandToggleHelpBar)->isChecked());
    ASSERT_TRUE(commands.execute(CMainFrame::kCommandToggleWizardBar));
    EXPECT_FALSE(App().GetMainMenu()->FindCommand(CMainFrame::kCommandToggleWizardBar)->isChecked());
}

TEST_F(MainFrameTest, WindowListActivatesTheWindowOfThatTitle)
{
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    QMdiSubWindow* jobFrame = FrameWindowOf(CBellvaneJobView::Of(*job));
    ASSERT_NE(jobFrame, nullptr);
    QWidget* other = new QWidget;
    QMdiSubWindow* otherFrame = Frame().AddChildWindow(other);
    otherFrame->setWindowTitle("Other");
    otherFrame->show();
    // Another window has to be active first, or finding the job's window active at the end would
    // prove nothing. The refresh then lists both windows under the titles they have now.
    Frame().MdiArea()->setActiveSubWindow(otherFrame);
    App().RefreshMainMenu();
    // Makes sure that the first window command stands for the job before it is run; with another
    // order of the list the test would activate the wrong window.
    ASSERT_EQ(App().GetMainMenu()->WindowMenu().WindowTitle(CMainFrame::kCommandFirstWindow), jobFrame->windowTitle());
    ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandFirstWindow));
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), jobFrame);
}

// The Window menu names the job's windows as their titles do after Save As,
// every character of the new name shown: a menu text takes "&" for the
// mark of its access key unless it is doubled.
TEST_F(MainFrameTest, TheWindowMenuListsTheJobUnderTheNameItWasSavedAs)
{
    ASSERT_EQ(StartDemoJob(), "");
    const CWindowMenu& menu = App().GetMainMenu()->WindowMenu();
    const auto titles = [&menu] {
        QStringList titles;
        // Window commands are numbered without gaps from kCommandFirstWindow, and a command past
        // the last window has an empty title, which ends the loop.
        for (int command = CMainFrame::kCommandFirstWindow; !menu.WindowTitle(command).isEmpty(); ++command)
            titles << menu.WindowTitle(command);
        return titles;
    };
    ASSERT_TRUE(titles().contains("demo.twd")) << titles().join(", ").toStdString();
    const QString path = m_folder.filePath(QStringLiteral("Zoë copy & co.twd"));
    {
        ScriptedMessages messages;
        messages.expectFileChoice(tw::ui::FileRequest::SaveFile, path);
        // The command asks for a file name through the message service, and the scripted choice
        // answers with the new path.
        ASSERT_TRUE(App().GetCommands().execute(57604));
    }
    ASSERT_TRUE(QFile::exists(path));
    // The list may catch up with the new title a little after the command returns, so it is read
    // again and again until the name appears.
    EXPECT_TRUE(WaitFor([&titles] { return titles().contains(QStringLiteral("Zoë copy & co.twd")); }))
        << titles().join(", ").toStdString();
    EXPECT_FALSE(titles().contains("demo.twd"));
    QStringList texts;
    // WindowTitle() gives the plain name, the menu items the text with the mark doubled, so the
    // two are read separately: "copy & co" in the one is "copy && co" in the other.
    for (const QAction* item : menu.actions())
        texts << item->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Zoë copy && co.twd"))) << texts.join(", ").toStdString();
}

TEST_F(MainFrameTest, ClosingTheJobPutsTheBarWithoutAJobBack)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(App().GetMainMenu()->IsInstalledIn(*Frame().menuBar()));
    ASSERT_TRUE(App().GetCommands().execute(57602));
    EXPECT_EQ(GetCurrentDocument(), nullptr);
    EXPECT_TRUE(App().GetNoDocMenu()->IsInstalledIn(*Frame().menuBar()));
    // The states are read after a pass made with no job open: Save (57603) has to be off by then,
    // and New (57600) still on.
    App().GetCommands().updateAll();
    EXPECT_FALSE(App().GetCommands().action(57603)->isEnabled()) << "Save needs a job";
    EXPECT_TRUE(App().GetCommands().action(57600)->isEnabled());
}

}
}
