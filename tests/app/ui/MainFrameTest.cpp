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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimerEvent>
#include <QToolBar>

namespace tw::test {
namespace {

class MainFrameTest : public ShellTest
{
protected:
    CMainFrame& Frame() { return *App().GetMainFrame(); }
    // One tick of the USB watch timer, as Qt delivers it.
    void Tick()
    {
        QTimerEvent tick(Frame().Timers().qtTimerId(CMainFrame::kDeviceWatchTimer));
        QCoreApplication::sendEvent(&Frame().Timers(), &tick);
    }
};

TEST_F(MainFrameTest, ExitQuestionKeepsOrClosesTheWindow)
{
    ASSERT_TRUE(Start());
    {
        ScriptedMessages messages;
        messages.expectMessage("Exit Tidewhirl?", tw::ui::IDNO);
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
    EXPECT_FALSE(Frame().close()) << "no question either";
    EXPECT_FALSE(Frame().ToolBar()->isVisible());
    EXPECT_FALSE(Frame().IsHelpBarShown());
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
    WriteConfig([](CAppSettings& settings) { settings.monitorUsbPorts = 1; });
    ASSERT_TRUE(Start());
    // A device tree with no USB serial port at all.
    Frame().SetPortScanner(std::make_unique<CPortScanner>(CPortMap(), m_folder.filePath("sys")));
    Frame().StartDeviceWatch(1);
    ScriptedMessages messages;
    Tick();
    Tick();
    EXPECT_TRUE(messages.shown().isEmpty());
    messages.expectMessage("All USB devices have been removed.");
    Tick();
    EXPECT_EQ(messages.shown().value(0).caption, "USB Devices");
    EXPECT_TRUE(Frame().DeviceWatch().IsArmed()) << "armed again after its box";
    EXPECT_EQ(Frame().DeviceWatch().GetLastCount(), 0);
}

TEST_F(MainFrameTest, SuspendedOrSwitchedOffWatchCountsNothing)
{
    ASSERT_TRUE(Start());
    Frame().SetPortScanner(std::make_unique<CPortScanner>(CPortMap(), m_folder.filePath("sys")));
    Frame().StartDeviceWatch(1);
    ScriptedMessages messages;
    for (int tick = 0; tick < 4; ++tick)
        Tick();
    EXPECT_EQ(Frame().DeviceWatch().GetFallCount(), 0) << "the watch setting is off by default";

    GetAppSettings()->monitorUsbPorts = 1;
    Frame().SuspendDeviceWatch();
    for (int tick = 0; tick < 4; ++tick)
        Tick();
    EXPECT_EQ(Frame().DeviceWatch().GetFallCount(), 0);
    Frame().ResumeDeviceWatch();
    Tick();
    EXPECT_EQ(Frame().DeviceWatch().GetFallCount(), 1);

    // Windows reach the watch through the hooks the frame installs.
    tw::sound::SuspendDeviceWatch();
    EXPECT_FALSE(Frame().DeviceWatch().IsArmed());
    tw::sound::ResumeDeviceWatch();
    EXPECT_TRUE(Frame().DeviceWatch().IsArmed());
}

TEST_F(MainFrameTest, TooltipsComeFromTheWordTable)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().OnToolTipText(57600), "New job");
    EXPECT_EQ(Frame().OnToolTipText(257), "Type a word and press Search.");
    EXPECT_TRUE(Frame().OnToolTipText(278).isEmpty()) << "left to the command's own text";
    EXPECT_EQ(Frame().OnToolTipText(1320), "Widen the help bar");
    Frame().HelpBar()->ToggleWidth();
    EXPECT_EQ(Frame().OnToolTipText(1320), "Narrow the help bar");
}

TEST_F(MainFrameTest, BarTogglesMarkBothMenuBars)
{
    ASSERT_TRUE(Start());
    tw::commands::CommandTable& commands = App().GetCommands();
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
    Frame().MdiArea()->setActiveSubWindow(otherFrame);
    App().RefreshMainMenu();
    ASSERT_EQ(App().GetMainMenu()->WindowMenu().WindowTitle(CMainFrame::kCommandFirstWindow), jobFrame->windowTitle());
    ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandFirstWindow));
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), jobFrame);
}

TEST_F(MainFrameTest, ClosingTheJobPutsTheBarWithoutAJobBack)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(App().GetMainMenu()->IsInstalledIn(*Frame().menuBar()));
    ASSERT_TRUE(App().GetCommands().execute(57602));
    EXPECT_EQ(GetCurrentDocument(), nullptr);
    EXPECT_TRUE(App().GetNoDocMenu()->IsInstalledIn(*Frame().menuBar()));
    App().GetCommands().updateAll();
    EXPECT_FALSE(App().GetCommands().action(57603)->isEnabled()) << "Save needs a job";
    EXPECT_TRUE(App().GetCommands().action(57600)->isEnabled());
}

}
}
