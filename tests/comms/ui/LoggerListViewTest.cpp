#include "comms/ui/LoggerListView.h"

#include "comms/SlotMap.h"
#include "comms/ui/LoggerListFrame.h"
#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ModelTestSupport.h"
#include "document/ui/BellvaneDoc.h"

#include <QDateTime>
#include <QTabBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

CSlotRecord Suitcase(std::uint8_t number, std::initializer_list<std::pair<int, const char*>> loggers,
                     std::array<std::uint8_t, 4> version = {1, 2, 3, 4}, const std::uint16_t* count = nullptr)
{
    CSlotRecord record(number, 0, 0, 0, version.data(), count);
    for (const auto& [position, id] : loggers) {
        record.SetOccupied(position, true);
        record.SetName(position, id);
    }
    return record;
}

// A job, a fresh slot table and the logger list window over both.
class LoggerListTest : public ::testing::Test
{
protected:
    explicit LoggerListTest(tw::test::ModelSettingValues values = {2, 2, 1, 0})
        : m_settings(values)
    {
        m_settings.SetWord(CLoggerListFrame::kWordTitle, "Logger List");
        m_settings.SetWord(CLoggerListView::kWordVersionTip, "V%.2f");
        m_settings.SetWord(CLoggerListView::kWordPosition, "Position");
        m_settings.SetWord(CLoggerListView::kWordLoggerId, "Logger ID");
        m_settings.SetWord(CLoggerListView::kWordFirmware, "Firmware");
        m_slots.SetFillTime(QDateTime::currentSecsSinceEpoch());
    }

    CLoggerListFrame* Open()
    {
        m_frame = CLoggerListFrame::Open(&m_job, m_slots, nullptr, nullptr);
        return m_frame;
    }
    CLoggerListView& View() { return *m_frame->GetView(); }
    QStringList Column(int column)
    {
        QStringList texts;
        for (int row = 0; row < View().GetList()->topLevelItemCount(); ++row)
            texts << View().GetList()->topLevelItem(row)->text(column);
        return texts;
    }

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
    m_slots.SetRecord(Suitcase(3, {{2, "C2"}}, {5, 0, 1, 7}));
    Open();

    QTabBar* tabs = View().GetTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "#1");
    EXPECT_EQ(tabs->tabText(1), "#3");
    EXPECT_EQ(Column(1), QStringList {"A1"});

    tabs->setCurrentIndex(1);
    EXPECT_EQ(Column(1), QStringList {"C2"}) << "the second tab shows suitcase 3, not 2";
    EXPECT_EQ(m_frame->windowTitle(), "Logger List - #3 [50.17]");
    EXPECT_EQ(tabs->tabToolTip(1), "V50.17");
}

TEST_F(LoggerListTest, RowsInPositionOrderFromTheJobOrFromTheTableAlone)
{
    m_slots.SetRecord(Suitcase(1, {{5, "KNOWN"}, {2, "NEW"}, {16, "LAST"}}));
    CLoggerData* known = nullptr;
    m_job.GetLoggerMap().GetOrAddLogger("KNOWN", known);
    known->header.versionDigits = {4, 3, 2, 1};
    known->header.headerWordA = 42;
    known->header.t0Code = 150;
    const int loggersBefore = m_job.GetLoggerMap().GetCount();
    Open();

    EXPECT_EQ(Column(0), (QStringList {"2", "5", "16"})) << "position 1 empty loses no rows";
    EXPECT_EQ(Column(1), (QStringList {"NEW", "KNOWN", "LAST"}));
    EXPECT_EQ(Column(2), (QStringList {"", "12.34", ""}));
    EXPECT_EQ(Column(3), (QStringList {"", "00042", ""}));
    EXPECT_EQ(Column(5), (QStringList {"", "1.500000", ""}));
    EXPECT_EQ(m_job.GetLoggerMap().GetCount(), loggersBefore) << "the list never adds loggers to the job";
    EXPECT_EQ(m_job.GetLoggerMap().FindLogger("NEW"), nullptr);
}

TEST(LoggerListColumns, ColumnsFollowSoftwareModeAndSensorType)
{
    const struct {
        int softwareMode;
        int sensorType;
        int columns;
    } rows[] = {{0, 0, 3}, {0, 3, 3}, {1, 0, 13}, {1, 1, 13}, {1, 2, 13}, {1, 3, 4}};
    for (const auto& row : rows) {
        const QStringList titles = CLoggerListView::ColumnTitles(row.softwareMode, row.sensorType);
        EXPECT_EQ(titles.size(), row.columns) << row.softwareMode << "/" << row.sensorType;
        if (titles.size() > 3)
            EXPECT_EQ(titles[3], "Serial Number");
        if (titles.size() == 13)
            EXPECT_EQ(titles[12], "Battery Life");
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
    m_slots.SetRecord(Suitcase(4, {{1, "D1"}}));
    View().Refresh();
    EXPECT_EQ(View().GetTabs()->currentIndex(), 0) << "a suitcase that is gone: the first tab";
    EXPECT_EQ(Column(1), QStringList {"D1"});
}
