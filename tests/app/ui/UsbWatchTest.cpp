/*
 * Drives the main frame's USB device watch by hand against fake serial ports and checks what it
 * offers, when it offers it and what gets stored. The fixture plugs fake tty files in or out, then
 * delivers a single timer event to the frame's timers, so a test decides how many ticks pass
 * instead of waiting for them. A repeating timer answers the found-device dialog while the tick is
 * still inside it, and records the offered port and sensor type for the test to check afterwards.
 */
#include "ShellFixture.h"

#include "app/ui/FoundUSBDeviceDlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PortListBox.h"
#include "app/ui/SensorTypeBox.h"
#include "common/AppSettings.h"
#include "platform/commands/CommandTable.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/ui/WindowTimers.h"

#include "comms/FakeDevices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QTimerEvent>

namespace tw::test {
namespace {

// The suitcases' USB serial ports sit on COM5 and COM6.
const QMap<int, QString> kPorts = {{5, "ttyUSB0"}, {6, "ttyUSB1"}};

class UsbWatchTest : public ShellTest
{
protected:
    // The configuration is written before Start(), so the application comes up with port
    // monitoring switched on. Both ttys are described here, but neither counts as plugged in until
    // Plug() adds its device file.
    void SetUp() override
    {
        WriteConfig([](CAppSettings& settings) { settings.monitorUsbPorts = 1; });
        ASSERT_TRUE(Start());
        for (const auto& [name, position] : {std::pair{"ttyUSB0", "1-1"}, std::pair{"ttyUSB1", "1-2"}}) {
            UsbTty suitcase;
            suitcase.name = name;
            suitcase.usbPosition = position;
            m_devices.addUsbTty(suitcase);
        }
        Frame().SetPortScanner(std::make_unique<CPortScanner>(m_devices.portMap(kPorts), m_devices.sysfsRoot()));
        // The found-device dialog is answered as soon as it shows.
        m_answerer.setInterval(5);
        // An offer is modal and holds up Tick() until it is closed, so the test body cannot answer
        // it. This timer still fires inside the dialog's event loop. Any other modal widget fails
        // the cast and is left open, which the modal dialog test relies on.
        QObject::connect(&m_answerer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<CFoundUSBDeviceDlg*>(QApplication::activeModalWidget())) {
                m_offeredPorts << dialog->PortList()->SelectedPort();
                m_offeredSensorType = dialog->SensorTypeList()->currentIndex();
                m_acceptOffer ? dialog->OnOK() : dialog->reject();
            }
        });
        m_answerer.start();
    }

    CMainFrame& Frame() { return *App().GetMainFrame(); }
    // sendEvent() delivers at once, so when this returns the tick has run and any dialog it opened
    // has been answered.
    void Tick()
    {
        QTimerEvent tick(Frame().Timers().qtTimerId(CMainFrame::kDeviceWatchTimer));
        QCoreApplication::sendEvent(&Frame().Timers(), &tick);
    }
    void Plug(const QString& tty, bool in)
    {
        in ? m_devices.addDeviceFile(tty) : m_devices.removeDeviceFile(tty);
    }

    FakeDevices m_devices;
    QTimer m_answerer;
    // Grows by one port per offer until a test clears it.
    QList<int> m_offeredPorts;
    int m_offeredSensorType = -1;
    bool m_acceptOffer = false;
};

TEST_F(UsbWatchTest, TicksReactToRisesAtOnceAndToFallsOnTheThirdTick)
{
    // Each tick: which suitcases are plugged in, and what shows.
    enum Shown { kNothing, kOffer, kAllRemoved };
    // startCount is the device count the watch begins with; plugged and shown hold one entry per
    // tick. In "one of two removed" the count falls from 2 to 1: two ticks stay silent and the
    // third offers the suitcase that is left. "a blip" counts 1, 0, 1, 0, 1: two low ticks, but
    // not in a row, so the fall never reaches its third tick.
    const struct {
        const char* name;
        int startCount;
        QList<QStringList> plugged;
        QList<Shown> shown;
    } rows[] = {
        {"plugged in", 0, {{}, {"ttyUSB0"}, {"ttyUSB0"}}, {kNothing, kOffer, kNothing}},
        {"last one removed", 1, {{}, {}, {}, {}}, {kNothing, kNothing, kAllRemoved, kNothing}},
        {"one of two removed", 2, {{"ttyUSB1"}, {"ttyUSB1"}, {"ttyUSB1"}}, {kNothing, kNothing, kOffer}},
        {"a blip", 1, {{"ttyUSB0"}, {}, {"ttyUSB0"}, {}, {"ttyUSB0"}}, QList<Shown>(5, kNothing)},
    };
    for (const auto& row : rows) {
        Frame().StartDeviceWatch(row.startCount);
        for (int tick = 0; tick < row.plugged.size(); ++tick) {
            for (const QString& tty : kPorts)
                Plug(tty, row.plugged[tick].contains(tty));
            m_offeredPorts.clear();
            ScriptedMessages messages;
            if (row.shown[tick] == kAllRemoved)
                messages.expectMessage("All USB devices have been removed.");
            Tick();
            EXPECT_EQ(m_offeredPorts.size(), row.shown[tick] == kOffer ? 1 : 0) << row.name << ", tick " << tick;
        }
        EXPECT_TRUE(Frame().DeviceWatch().IsArmed()) << row.name;
    }
}

TEST_F(UsbWatchTest, TheOfferPicksTheFirstSuitcaseAndStoresItOnSelect)
{
    Frame().StartDeviceWatch(0);
    Plug("ttyUSB1", true);
    m_acceptOffer = true;
    GetAppSettings()->sensorType = 0;
    Tick();
    EXPECT_EQ(m_offeredPorts, QList<int>{6});
    EXPECT_EQ(m_offeredSensorType, kUsbSensorType);
    EXPECT_EQ(GetAppSettings()->portNumber, 6);
    EXPECT_EQ(GetAppSettings()->sensorType, kUsbSensorType);
    // Overwrites the value in memory, so the 6 found after SerializeConfig(0) can only have been
    // read back from the file.
    GetAppSettings()->portNumber = 1;
    ASSERT_EQ(GetAppSettings()->SerializeConfig(0), 1);
    EXPECT_EQ(GetAppSettings()->portNumber, 6) << "written to the configuration file";
}

TEST_F(UsbWatchTest, HeldOrUnderAModalDialogTheWatchCountsNothing)
{
    Frame().StartDeviceWatch(0);
    Plug("ttyUSB0", true);
    // Only the addresses matter: they tell the watch who suspended it and who asks to resume.
    const int commsJob = 0, strayWindow = 0;
    tw::sound::SuspendDeviceWatch(&commsJob);
    Tick();
    tw::sound::ResumeDeviceWatch(&strayWindow);
    Tick();
    EXPECT_TRUE(m_offeredPorts.isEmpty()) << "a resume by a window that did not suspend is ignored";
    tw::sound::ResumeDeviceWatch(&commsJob);

    // The Options sheet or any modal dialog would write its old copies of
    // port and sensor type back over the offer's.
    QDialog modal(&Frame());
    // No tick ran between the resume and this dialog, so the plugged-in suitcase is still an
    // unseen rise when the dialog opens.
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    Tick();
    EXPECT_TRUE(m_offeredPorts.isEmpty());
    modal.hide();
    Tick();
    EXPECT_EQ(m_offeredPorts, QList<int>{5}) << "the rise is seen once the dialog is gone";
}

TEST_F(UsbWatchTest, SearchAsksAgainWhileNoSuitcaseIsThere)
{
    Frame().StartDeviceWatch(0);
    {
        ScriptedMessages messages;
        // Retry makes the command search a second time, and Cancel on the second box ends it.
        messages.expectMessage("No USB device was found", tw::ui::IDRETRY);
        messages.expectMessage("No USB device was found", tw::ui::IDCANCEL);
        ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandSearchUsbDevice));
        EXPECT_EQ(messages.shown().value(0).caption, "USB Devices");
    }
    EXPECT_TRUE(m_offeredPorts.isEmpty());
    EXPECT_TRUE(Frame().DeviceWatch().IsArmed());

    Plug("ttyUSB0", true);
    ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandSearchUsbDevice));
    EXPECT_EQ(m_offeredPorts, QList<int>{5});
    // The search leaves its own count of 1 behind, so the tick below compares 1 with 1 and sees no
    // rise, even though the offer was rejected.
    EXPECT_EQ(Frame().DeviceWatch().GetLastCount(), 1);
    EXPECT_TRUE(Frame().DeviceWatch().IsArmed());
    Tick();
    EXPECT_EQ(m_offeredPorts.size(), 1) << "the device found by the search is not offered again";
}

}
}
