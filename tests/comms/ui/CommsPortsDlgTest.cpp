/*
 * Exercises the dialog that lists ports COM1 to COM32, using pseudo-terminals and fake device
 * files in place of hardware. The tests that build a dialog give it a map from port numbers to
 * device paths; it probes them while it is being constructed, so result codes, row texts and
 * images can be read straight afterwards. Asking for modems is a separate, later call that blocks
 * the test's thread, so the modem's side is played by a second thread. The wording of a row is
 * also checked alone, through a static function that needs no device. All tests install the
 * English word table first, because the expected texts come from it.
 */
#include "comms/ui/CommsPortsDlg.h"

#include "comms/FakeDevices.h"
#include "common/WordTable.h"
#include "fixtures/PseudoTerminal.h"
#include "platform/serial/PortHandle.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <thread>

namespace {

using tw::test::FakeDevices;
using tw::test::PseudoTerminal;

// The program's English word table for the life of a test.
class ProgramWords
{
public:
    ProgramWords()
    {
        // Loading moves into the program folder; the test's folder stays current.
        const QString current = QDir::currentPath();
        m_table.SetProgramFolder(QStringLiteral(TW_PROGRAM_DIR));
        m_table.Load({{QStringLiteral("twhlword"), 0, 709}});
        QDir::setCurrent(current);
        // The table is reached through one global pointer, so two of these objects must not
        // overlap: the first to be destroyed would clear the pointer for both.
        SetWordTable(&m_table);
    }
    // A destructor's body runs before its members are destroyed, so the global pointer is cleared
    // while m_table still exists.
    ~ProgramWords() { SetWordTable(nullptr); }

private:
    CWordTable m_table;
};

struct Row
{
    QString text;
    int image = -1;
};

// Reads a row back as the user sees it: the text from column 1, the image number from the data of
// column 0. The index counts from 0, so COM1 is row 0. It must be below kPortCount, because the
// item is used without a null check.
Row RowOf(const CCommsPortsDlg& dialog, int index)
{
    const QTreeWidgetItem* item = dialog.GetList()->topLevelItem(index);
    return {item->text(1), item->data(0, CCommsPortsDlg::kImageRole).toInt()};
}

// Answers a modem reset on the device side of a pseudo-terminal, once.
class ModemResponder
{
public:
    // The thread keeps using the terminal by reference after the constructor returns, so the
    // terminal has to be declared before the responder and outlive it.
    explicit ModemResponder(const PseudoTerminal& line)
        : m_thread([&line, this] {
            m_heard = line.readUntil("ATZ\r", 5000);
            // The reply is an echo of the command followed by OK. If no ATZ came within the 5000
            // ms, nothing is written and the line stays silent.
            if (m_heard.contains("ATZ"))
                line.write("ATZ\r\r\nOK\r\n");
        })
    {
    }
    ~ModemResponder() { join(); }
    QByteArray heard()
    {
        // Waiting for the thread first means it has finished writing m_heard; reading earlier
        // would be a data race.
        join();
        return m_heard;
    }

private:
    void join()
    {
        // Both heard() and the destructor come here. After the first join the thread is no longer
        // joinable, so the second call does nothing, where a second join would throw.
        if (m_thread.joinable())
            m_thread.join();
    }

    // Must stay declared before m_thread: members are initialised in declaration order, and the
    // thread may write here as soon as it starts.
    QByteArray m_heard;
    std::thread m_thread;
};

}

TEST(CommsPortsDlg, ListsEveryPortWithWhatProbingFoundAndWritesNothing)
{
    ProgramWords words;
    FakeDevices devices;
    PseudoTerminal free;
    PseudoTerminal held;
    CPortHandle holder;
    // This handle stays open to the end of the test, which is why the dialog's own attempt on the
    // same terminal gives PortAccessDenied.
    ASSERT_EQ(holder.Open(held.slavePath()), PortOpened);
    devices.addDeviceFile("notATerminal");
    devices.addUsbTty(tw::test::UsbTty());
    // Row indexes are one less than port numbers. Port 4, a plain file, is therefore row 3 and
    // expects PortFailed, while port 3 has no entry and its row 2 expects PortNotFound.
    const CPortMap map = devices.portMap({{1, free.slavePath()}, {2, held.slavePath()}, {4, "notATerminal"},
                                          {5, "ttyUSB0"}});

    CCommsPortsDlg dialog(nullptr, map, devices.sysfsRoot());

    QTreeWidget* list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), CCommsPortsDlg::kPortCount);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "COM1");
    EXPECT_EQ(list->topLevelItem(31)->text(0), "COM32");
    const struct {
        int index;
        int result;
        QString text;
        int image;
    } rows[] = {
        {0, PortOpened, "Available - Unspecified", CCommsPortsDlg::ImagePresent},
        {1, PortAccessDenied, "In use", CCommsPortsDlg::ImageInUse},
        {2, PortNotFound, "Not present", CCommsPortsDlg::ImageAbsent},
        {3, PortFailed, "Error", CCommsPortsDlg::ImageAbsent},
        {4, PortNotFound, "Not present", CCommsPortsDlg::ImageAbsent},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(dialog.GetResult(row.index), row.result) << row.index;
        EXPECT_EQ(RowOf(dialog, row.index).text, row.text) << row.index;
        EXPECT_EQ(RowOf(dialog, row.index).image, row.image) << row.index;
    }
    EXPECT_EQ(free.read(100), QByteArray()) << "listing asks no modem";
}

TEST(CommsPortsDlg, ModemTestAsksPresentPortsOnlyAndMarksThoseThatAnswer)
{
    ProgramWords words;
    FakeDevices devices;
    PseudoTerminal modem;
    PseudoTerminal silent;
    PseudoTerminal held;
    CPortHandle holder;
    ASSERT_EQ(holder.Open(held.slavePath()), PortOpened);
    const CPortMap map = devices.portMap({{1, modem.slavePath()}, {2, silent.slavePath()}, {3, held.slavePath()}});
    CCommsPortsDlg dialog(nullptr, map, devices.sysfsRoot());

    {
        // The responder has to be listening before the modem test starts. The test returns only
        // once the ports have been asked, so a responder made after it would come too late.
        ModemResponder responder(modem);
        dialog.TestForModems();
        EXPECT_TRUE(responder.heard().contains("ATZ\r"));
    }

    EXPECT_EQ(RowOf(dialog, 0).text, "Available - Unspecified - modem answered");
    EXPECT_EQ(RowOf(dialog, 1).text, "Available - Unspecified");
    // The bytes the dialog sent are still waiting on the device side. They show that row 1 lacks
    // the modem suffix because no answer came, not because the port was skipped.
    EXPECT_TRUE(silent.read(100).contains("ATZ\r")) << "the silent port was asked too";
    EXPECT_EQ(RowOf(dialog, 2).text, "In use") << "a held port is tried again and still held";
    EXPECT_EQ(dialog.GetResult(2), PortAccessDenied);
    EXPECT_EQ(RowOf(dialog, 3).text, "Not present");
}

TEST(CommsPortsDlg, DescribesEachResultAndKindOfLine)
{
    ProgramWords words;
    using Type = PortProperties::ProviderSubType;
    const auto properties = [](Type type) {
        PortProperties found;
        found.providerSubType = type;
        return found;
    };
    // A result other than PortOpened settles the text alone, whatever the line type. For an open
    // port the text is built in parts: "Available - ", then the kind of line, then " - modem
    // answered" if it did. A USB location replaces the kind only for Rs232, so the Unspecified row
    // ignores "Suitcase (1-1)".
    const struct {
        const char* name;
        int result;
        Type type;
        bool answered;
        QString usbLocation;
        QString text;
        CCommsPortsDlg::Image image;
    } rows[] = {
        {"held port", PortAccessDenied, Type::Rs232, false, {}, "In use", CCommsPortsDlg::ImageInUse},
        {"absent port", PortNotFound, Type::Rs232, false, {}, "Not present", CCommsPortsDlg::ImageAbsent},
        {"failing port", PortFailed, Type::Rs232, false, {}, "Error", CCommsPortsDlg::ImageAbsent},
        {"plain serial line", PortOpened, Type::Rs232, false, {}, "Available - Serial port", CCommsPortsDlg::ImagePresent},
        {"USB serial port shows its location", PortOpened, Type::Rs232, false, "Suitcase (1-1)",
            "Available - Suitcase (1-1)", CCommsPortsDlg::ImagePresent},
        {"location only for a serial line", PortOpened, Type::Unspecified, false, "Suitcase (1-1)",
            "Available - Unspecified", CCommsPortsDlg::ImagePresent},
        {"driver's own modem", PortOpened, Type::Modem, false, {}, "Available - Modem", CCommsPortsDlg::ImagePresent},
        {"modem that answered", PortOpened, Type::Rs232, true, {}, "Available - Serial port - modem answered",
            CCommsPortsDlg::ImagePresent},
        {"telnet line", PortOpened, Type::TcpIpTelnet, false, {}, "Available - TCP/IP Telnet\u00ae protocol",
            CCommsPortsDlg::ImagePresent},
    };
    for (const auto& row : rows) {
        const CCommsPortsDlg::Description description =
            CCommsPortsDlg::DescribePort(row.result, properties(row.type), row.answered, row.usbLocation);
        EXPECT_EQ(description.text, row.text) << row.name;
        EXPECT_EQ(description.image, row.image) << row.name;
    }
}

TEST(CommsPortsDlg, DoubleClickPicksTheSelectedPortAndNothingWithoutSelection)
{
    ProgramWords words;
    FakeDevices devices;
    CCommsPortsDlg dialog(nullptr, devices.portMap({}), devices.sysfsRoot());
    // Tall enough to leave room below the last row.
    dialog.resize(500, 1400);
    dialog.show();
    QTreeWidget* list = dialog.GetList();
    list->clearSelection();
    // Half way across and two pixels above the bottom edge. If the dialog were too short, this
    // point would hit a row and the double click would select it, so the assertion below checks
    // that it is empty.
    const QPoint belowRows(list->viewport()->width() / 2, list->viewport()->height() - 2);
    ASSERT_EQ(list->itemAt(belowRows), nullptr);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, belowRows);
    EXPECT_TRUE(dialog.isVisible()) << "nothing selected: the dialog stays";
    EXPECT_EQ(dialog.GetPickedRow(), -1);

    const QRect third = list->visualItemRect(list->topLevelItem(2));
    // The single click selects the row, so the double click that follows finds a selection to
    // accept. Row 2 is COM3.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(dialog.GetPickedRow(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}
