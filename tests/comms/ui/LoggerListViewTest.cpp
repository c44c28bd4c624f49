/*
 * Builds slot tables by hand or lets simulated suitcases fill them, opens the logger list window
 * over a job and such a table, and compares tabs, cells, tooltip and title with the expected
 * texts. The first fixture stamps its table as filled just now, so the window shows what the test
 * put there. The derived fixture swaps in a logger job that talks to a simulator and writes into
 * the same table, which lets tests tell a shown table from one read again. Open has to run before
 * the view or its columns are read.
 */
#include "comms/ui/LoggerListView.h"
#include "fixtures/Picture.h"

#include "LoggerJobFixture.h"
#include "comms/SlotMap.h"
#include "comms/ui/LoggerListFrame.h"
#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ModelServices.h"
#include "document/ModelTestSupport.h"
#include "document/ui/BellvaneDoc.h"

#include <QDateTime>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Builds one suitcase's record from position and logger ID pairs; positions not listed stay
// unoccupied. The version digits run from tens to hundredths, so {1, 2, 3, 4} is 12.34. A null
// count leaves the count out of the window title.
CSlotRecord Suitcase(std::uint8_t number, std::initializer_list<std::pair<int, const char*>> loggers,
                     std::array<std::uint8_t, 4> version = {1, 2, 3, 4}, const std::uint16_t* count = nullptr)
{
    CSlotRecord record(number, 0, 0, 0, version.data(), count);
    for (const auto& [position, id] : loggers) {
        // A position needs both its occupied mark and its name to give a row with an ID.
        record.SetOccupied(position, true);
        record.SetName(position, id);
    }
    return record;
}

// A job, a fresh slot table and the logger list window over both.
class LoggerListTest : public ::testing::Test
{
protected:
    // The second value is the sensor type and the third the software mode, as the column test
    // below fills them. The default is therefore sensor type 2 in mode 1, which gives all 13
    // columns.
    explicit LoggerListTest(tw::test::ModelSettingValues values = {2, 2, 1, 0})
        : m_settings(values)
    {
        m_settings.SetWord(CLoggerListFrame::kWordTitle, "Logger List");
        m_settings.SetWord(CLoggerListView::kWordVersionTip, "V%.2f");
        m_settings.SetWord(CLoggerListView::kWordPosition, "Position");
        m_settings.SetWord(CLoggerListView::kWordLoggerId, "Logger ID");
        m_settings.SetWord(CLoggerListView::kWordFirmware, "Firmware");
        // A fresh fill time keeps Open from reading the loggers, so hand-made records are what the
        // list shows.
        m_slots.SetFillTime(QDateTime::currentSecsSinceEpoch());
    }

    // Keeps the frame in m_frame, which View and Column dereference without a check. A test may
    // fill m_slots before this call, or change it later and call Refresh.
    CLoggerListFrame* Open()
    {
        m_frame = CLoggerListFrame::Open(&m_job, m_slots, nullptr, nullptr);
        return m_frame;
    }
    CLoggerListView& View() { return *m_frame->GetView(); }
    // Reads the rows of the current tab only, top to bottom; switch tabs first to read another
    // suitcase.
    QStringList Column(int column)
    {
        QStringList texts;
        for (int row = 0; row < View().GetList()->topLevelItemCount(); ++row)
            texts << View().GetList()->topLevelItem(row)->text(column);
        return texts;
    }

    // The frame works on m_job and m_slots, so it goes here, before the members are destroyed.
    // Deleting is harmless when a test never opened it.
    void TearDown() override { delete m_frame; }

    tw::test::ScopedModelSettings m_settings;
    CBellvaneDoc m_job;
    CSlotMap m_slots;
    CLoggerListFrame* m_frame = nullptr;
};

}

TEST_F(LoggerListTest, OneTabPerSuitcaseRecordByItsOwnNumber)
{
    m_slots.SetRecord(Suitcase(1, {{1, "A1"}}));
    // Suitcase 2 is left out so that tab index and suitcase number differ: tab 1 must read "#3".
    // The digits 5, 0, 1, 7 become 50.17.
    m_slots.SetRecord(Suitcase(3, {{2, "C2"}}, {5, 0, 1, 7}));
    Open();

    QTabBar* tabs = View().GetTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "#1");
    EXPECT_EQ(tabs->tabText(1), "#3");
    EXPECT_EQ(Column(1), QStringList {"A1"});

    // Changing the tab refills the same list widget, so Column now reads suitcase 3.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(Column(1), QStringList {"C2"}) << "the second tab shows suitcase 3, not 2";
    EXPECT_EQ(m_frame->windowTitle(), "Logger List - #3 [50.17]");
    EXPECT_EQ(tabs->tabToolTip(1), "V50.17");
}

TEST_F(LoggerListTest, RowsInPositionOrderFromTheJobOrFromTheTableAlone)
{
    // Positions are given out of order and with gaps to show that rows follow the position, not
    // the order of entry.
    m_slots.SetRecord(Suitcase(1, {{5, "KNOWN"}, {2, "NEW"}, {16, "LAST"}}));
    CLoggerData* known = nullptr;
    // Only KNOWN exists in the job, so NEW and LAST can show just their position and ID while
    // their header cells stay blank.
    m_job.GetLoggerMap().GetOrAddLogger("KNOWN", known);
    // A logger header keeps its digits in the reverse order of a suitcase record, tens last, so
    // {4, 3, 2, 1} also reads 12.34.
    known->header.versionDigits = {4, 3, 2, 1};
    known->header.headerWordA = 42;
    // The T0 code counts hundredths: 150 shows as 1.500000.
    known->header.t0Code = 150;
    // Shown as eight hex digits, so 0xBEEF01 gains two leading zeros.
    known->header.headerLongE = 0xBEEF01;
    known->header.headerByteF = 3;
    known->header.headerByteG = 200;
    known->header.headerWordH = 1000;
    known->header.headerWordI = 65535;
    // Counted after KNOWN was added, so a difference later can only come from opening the list.
    const int loggersBefore = m_job.GetLoggerMap().GetCount();
    Open();

    EXPECT_EQ(Column(0), (QStringList {"2", "5", "16"})) << "position 1 empty loses no rows";
    EXPECT_EQ(Column(1), (QStringList {"NEW", "KNOWN", "LAST"}));
    EXPECT_EQ(Column(2), (QStringList {"", "12.34", ""}));
    EXPECT_EQ(Column(3), (QStringList {"", "00042", ""}));
    EXPECT_EQ(Column(4), (QStringList {"", "0x00BEEF01", ""}));
    EXPECT_EQ(Column(5), (QStringList {"", "1.500000", ""}));
    // Index 1 is the KNOWN row, because position 2 sorts ahead of position 5.
    const QStringList vibration {Column(8)[1], Column(9)[1], Column(10)[1], Column(11)[1]};
    EXPECT_EQ(vibration, (QStringList {"3", "200", "1000", "65535"})) << "gains 1, 2 and ranges 1, 2";
    EXPECT_EQ(Column(12), (QStringList {"", "", ""})) << "no battery life is known";
    EXPECT_EQ(m_job.GetLoggerMap().GetCount(), loggersBefore) << "the list never adds loggers to the job";
    EXPECT_EQ(m_job.GetLoggerMap().FindLogger("NEW"), nullptr);
}

// Mode 0 gives three columns for both sensor types tried. Mode 1 gives 13 columns for sensor types
// 0 to 2, but only four for type 3, ending at the serial number.
TEST(LoggerListColumns, ColumnsFollowSoftwareModeAndSensorType)
{
    const struct {
        int softwareMode;
        int sensorType;
        int columns;
    } rows[] = {{0, 0, 3}, {0, 3, 3}, {1, 0, 13}, {1, 1, 13}, {1, 2, 13}, {1, 3, 4}};
    for (const auto& row : rows) {
        // Scoped to one pass of the loop, so each row starts from its own mode and sensor type.
        tw::test::ScopedModelSettings settings({0, row.sensorType, row.softwareMode, 0});
        CBellvaneDoc job;
        CLoggerData* logger = nullptr;
        job.GetLoggerMap().GetOrAddLogger("7", logger);
        logger->header.versionDigits = {0, 0, 0, 1};  // tens last
        logger->header.headerWordA = 7;
        CSlotMap slotTable;
        slotTable.SetFillTime(QDateTime::currentSecsSinceEpoch());
        slotTable.SetRecord(Suitcase(1, {{1, "7"}}));
        // Declared last and so destroyed first, while the job, table and settings it was opened
        // over still exist.
        const std::unique_ptr<CLoggerListFrame> frame(CLoggerListFrame::Open(&job, slotTable, nullptr, nullptr));

        const QTreeWidget* list = frame->GetView()->GetList();
        const QStringList titles = CLoggerListView::ColumnTitles(row.softwareMode, row.sensorType);
        // Stops here on a wrong count, since the checks below index the last expected column.
        ASSERT_EQ(list->columnCount(), row.columns) << row.softwareMode << "/" << row.sensorType;
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->headerItem()->text(row.columns - 1), titles.last());
        EXPECT_EQ(list->topLevelItem(0)->text(2), "10.00");
        if (row.columns > 3) {
            EXPECT_EQ(titles[3], "Serial Number");
            EXPECT_EQ(list->topLevelItem(0)->text(3), "00007");
        }
        if (row.columns == 13) {
            EXPECT_EQ(titles[12], "Battery Life");
        }
    }
}

TEST_F(LoggerListTest, TitleCarriesSuitcaseCountAndVersionDigitsAsNumbers)
{
    const std::uint16_t count = 7;
    const struct {
        int suitcase;
        CSlotRecord record;
        bool withRecord;
        QString title;
    } rows[] = {
        {0, CSlotRecord(), false, "Logger List"},
        {2, Suitcase(2, {}), true, "Logger List - #2 [12.34]"},
        {2, Suitcase(2, {}, {1, 2, 3, 4}, &count), true, "Logger List - #2 [7/12.34]"},
    };
    // The first row passes a null record, which leaves the title bare; its default record only
    // fills the struct.
    for (const auto& row : rows)
        EXPECT_EQ(CLoggerListFrame::TitleText(row.suitcase, row.withRecord ? &row.record : nullptr), row.title);
}

TEST_F(LoggerListTest, AnEmptyTableShowsNoTabsAndNoList)
{
    Open();
    EXPECT_EQ(View().GetTabs()->count(), 0);
    EXPECT_FALSE(View().GetList()->isVisible());
    EXPECT_EQ(m_frame->windowTitle(), "Logger List");
}

// The selection follows the suitcase number, not the tab index, when tabs are inserted or removed.
TEST_F(LoggerListTest, RefreshKeepsTheShownSuitcaseByNumber)
{
    m_slots.SetRecord(Suitcase(1, {{1, "A1"}}));
    m_slots.SetRecord(Suitcase(3, {{1, "C1"}}));
    Open();
    View().GetTabs()->setCurrentIndex(1);

    // Suitcase 2 turned up: suitcase 3 is now the third tab.
    m_slots.SetRecord(Suitcase(2, {{1, "B1"}}));
    View().Refresh();
    EXPECT_EQ(View().GetTabs()->currentIndex(), 2);
    EXPECT_EQ(Column(1), QStringList {"C1"});

    m_slots.Clear();
    // Suitcase 3 is gone and 4 is the only one left, so the old selection has nothing to match.
    m_slots.SetRecord(Suitcase(4, {{1, "D1"}}));
    View().Refresh();
    EXPECT_EQ(View().GetTabs()->currentIndex(), 0) << "a suitcase that is gone: the first tab";
    EXPECT_EQ(Column(1), QStringList {"D1"});
}

namespace {

// The logger list over the program's own logger job, which talks to the
// simulator's chain of suitcases on a pseudo-terminal behind COM1; the record
// files go to a temporary current folder.
class LoggerListRefreshTest : public LoggerListTest
{
protected:
    // Five minutes and one second, old enough for the table to be read again on opening.
    static constexpr qint64 kStaleSeconds = 301;

    void SetUp() override
    {
        // Three loggers in suitcase 1 and two in suitcase 2. If the simulator does not start, the
        // assertion leaves before the job maker is replaced.
        m_simulator = tw::test::StartSimulatorOn(m_terminal, LinkMode::Chained,
                                                 {SimSuitcase::Example(1, 3, HeaderLayout::StoredLong),
                                                  SimSuitcase::Example(2, 2, HeaderLayout::StoredLong, {0, 2, 0, 1})});
        ASSERT_TRUE(m_simulator);
        // Every job made here is counted and writes to m_slots, the table the list shows. The
        // maker captures this fixture, so TearDown has to remove it.
        SetLoggerJobMaker([this](CBellvaneDoc* document, int, int, int) -> std::unique_ptr<CLoggerJob> {
            ++m_jobsMade;
            CommsSettings settings;
            settings.sensorType = tw::document::SensorType();
            settings.portNumber = 1;
            settings.baudRate = 115200;
            settings.portMap = CPortMap({{1, m_terminal.SlavePath()}});
            LoggerJobContext context;
            context.loggers = document ? &document->GetLoggerMap() : nullptr;
            context.slotTable = &m_slots;
            context.addresses = &m_addresses;
            return std::make_unique<CLoggerJobDlg>(settings, context);
        });
    }

    // The frame goes first, while the job maker and simulator are still in place. The base class
    // leaves m_frame dangling, hence the reset. The simulator is null when SetUp failed.
    void TearDown() override
    {
        LoggerListTest::TearDown();
        m_frame = nullptr;
        SetLoggerJobMaker({});
        if (m_simulator)
            m_simulator->Stop();
    }

    // Joins the command letters received so far in order, so a test can search or count them.
    std::string Letters() const
    {
        std::string letters;
        for (const SimCommand& command : m_simulator->Commands())
            letters += char(command.letter);
        return letters;
    }

    tw::test::TempFolder m_folder {true};
    tw::test::CapturedMessages m_boxes;
    CPseudoTerminal m_terminal;
    // Declared after the terminal it runs on, so it is destroyed before it.
    std::unique_ptr<CLoggerSimulator> m_simulator;
    CLoggerAddressTable m_addresses;
    int m_jobsMade = 0;
};

}

TEST_F(LoggerListRefreshTest, AStaleTableIsReadFromTheLoggersBeforeTheListShows)
{
    // Must come before Open, which is where the age of the table is looked at.
    m_slots.SetFillTime(QDateTime::currentSecsSinceEpoch() - kStaleSeconds);
    Open();

    EXPECT_EQ(m_jobsMade, 1);
    const std::string letters = Letters();
    EXPECT_NE(letters.find('P'), std::string::npos) << "the suitcases were asked for their positions: " << letters;
    // Three loggers plus two give five header reads.
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 'H'), 5) << "one header read per logger: " << letters;
    EXPECT_TRUE(m_boxes.texts.isEmpty()) << m_boxes.texts.value(0).toStdString();

    QTabBar* tabs = View().GetTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "#2");
    // The digits 0, 2, 0, 1 make 2.01 here, where the tooltip's format drops the leading zero; the
    // title keeps it as 02.01.
    EXPECT_EQ(tabs->tabToolTip(1), "V2.01") << "the suitcase's own version digits";
    EXPECT_EQ(Column(0), (QStringList {"1", "2", "3"}));
    EXPECT_EQ(Column(1), (QStringList {"10017", "10018", "10019"}));
    // What the simulated loggers' headers hold: firmware 1.06, T0 code 50,
    // Alpha code 20, F0 code -1200.
    EXPECT_EQ(Column(2), (QStringList {"1.06", "1.06", "1.06"}));
    EXPECT_EQ(Column(3), (QStringList {"01017", "01018", "01019"}));
    EXPECT_EQ(Column(5), (QStringList {"0.500000", "0.500000", "0.500000"}));
    EXPECT_EQ(Column(6).value(0), "2e-10");
    // The exact sum is about 32767.963379. Floats just below 32768 lie 1/512 apart, so it rounds
    // to 32768 - 19/512, which is 32767.962891.
    EXPECT_EQ(Column(7).value(0), "32767.962891") << "-1200 / 32768 + 32768 in single precision";
    EXPECT_EQ(Column(4), (QStringList {"0x20260011", "0x20260012", "0x20260013"}));
    const QStringList vibration {Column(8)[0], Column(9)[0], Column(10)[0], Column(11)[0]};
    EXPECT_EQ(vibration, (QStringList {"2", "4", "500", "1000"}));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(Column(1), (QStringList {"10033", "10034"}));
    EXPECT_EQ(m_frame->windowTitle(), "Logger List - #2 [02.01]");
    tw::test::SavePicture(*m_frame, QStringLiteral("commsui-loggerlist-sim"));
    m_frame->resize(1100, 250);
    tw::test::SavePicture(*m_frame, QStringLiteral("commsui-loggerlist-sim-wide"));
}

TEST_F(LoggerListRefreshTest, AFreshTableIsShownWithoutTalkingToTheLoggersAndF5ReadsThem)
{
    Open();
    EXPECT_EQ(m_jobsMade, 0);
    EXPECT_TRUE(m_simulator->Commands().empty());
    EXPECT_EQ(View().GetTabs()->count(), 0) << "the table knows no suitcase yet";

    m_frame->show();
    m_frame->activateWindow();
    // Qt matches shortcut keys in the active window, so the key press waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    QTest::keyClick(m_frame, Qt::Key_F5);

    // Checked without waiting: the whole read has to finish within the key press.
    EXPECT_EQ(m_jobsMade, 1);
    EXPECT_NE(Letters().find('H'), std::string::npos) << Letters();
    EXPECT_EQ(View().GetTabs()->count(), 2);
    EXPECT_EQ(View().GetTabs()->currentIndex(), 0) << "no tab before the refresh: the first after it";
    EXPECT_TRUE(View().GetList()->isVisible());
    EXPECT_EQ(Column(1), (QStringList {"10017", "10018", "10019"}));
}
