/*
 * Shows that the logger details frame lists one row for each logger holding a recording under a
 * given key, with clock drift measured against a reference row. The fixture fills a document's
 * logger map with small recordings, then the tests open a frame on that document and read the tree
 * widget inside its view. Recordings have to be added before the frame is built, as nothing here
 * refreshes the list later. The remaining tests follow frame and view as they join the document,
 * leave it and are deleted through Qt's deferred events.
 */
#include "charts/ui/LoggerDetailsFrame.h"
#include "charts/ui/LoggerDetailsView.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/text/Cp1252.h"

#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Both the key a logger files its recording under and, once parsed, the recording's start time.
const QByteArray kKey = "Mar 05 2026, 02:00:00AM";

// Holds the settings, the document and the helpers shared by the tests. GoogleTest builds a new
// fixture for each test, so loggers added in one do not reach the next.
class LoggerDetailsTest : public ::testing::Test
{
protected:
    LoggerDetailsTest()
    {
        // The settings are reached through a global pointer, so it has to be set before a test
        // builds recordings or frames.
        SetAppSettings(&settings);
        // String 230 is the heading expected over the first column.
        GetWordTable()->SetString(230, "Logger");
    }
    // The body of a destructor runs before the members are destroyed, so the global pointer is
    // cleared while the settings still exist.
    ~LoggerDetailsTest() override { SetAppSettings(nullptr); }

    // A recording whose clock counter runs `drift` ticks a day off the
    // others', read back ten hours after it was synchronised.
    void AddRecording(const QByteArray& id, const QByteArray& key, quint32 recordingNumber, quint32 drift)
    {
        CLoggerData* logger = nullptr;
        job.GetLoggerMap().GetOrAddLogger(id, logger);
        CRecordingParams params;
        params.recordingNumber = recordingNumber;
        params.recordingSamples = 4;
        params.sampleFrequency = 4800;
        params.softwareClockStart = CDataConvert::ParseDateText(key);
        params.rtcStart = params.softwareClockStart;
        const QDateTime sync(QDate(2026, 3, 5), QTime(1, 0, 0));
        // The nominal rate is 4096 ticks a second, so ten hours give 147456000 ticks. A drift of
        // 4096 adds one whole second to that span, and 300 adds about 0.07 seconds.
        const quint32 ticks = 10 * 3600 * 4096 + drift;
        // Only the difference between the two counter values, 1000 and 1000 + ticks, carries the
        // drift; the wall-clock times are exactly ten hours apart.
        CClockSyncRecord stamps(1000 + ticks, sync, 1000, sync.addSecs(10 * 3600), 0, sync);
        const std::vector<qint16> samples{1, -1, 2, -2};
        logger->SetRecording(key, std::make_shared<CRecording>(samples, params, stamps));
    }

    static QStringList Column(const QTreeWidget& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts.append(list.topLevelItem(row)->text(column));
        return texts;
    }

    // Works out the expected cell text from the recordings themselves, so the tests check which
    // reference was used and not the drift formula. Both loggers must already hold a recording
    // under kKey, since neither lookup is checked.
    QString DriftOf(const QByteArray& id, const QByteArray& referenceId)
    {
        const auto recording = job.GetLoggerMap().FindLogger(id)->GetRecording(kKey);
        const auto reference = job.GetLoggerMap().FindLogger(referenceId)->GetRecording(kKey);
        return tw::text::decodeCp1252(recording->FormatClockDrift(*reference));
    }

    // The settings are built on the registry and so must be declared after it; members are
    // constructed in this order and destroyed in reverse.
    tw::settings::MemoryRegistry registry;
    CAppSettings settings{registry};
    CBellvaneDoc job;
};

}

TEST_F(LoggerDetailsTest, OneRowPerLoggerHoldingTheKeyInNumericOrder)
{
    // Added out of order on purpose. Sorted as text the ids would stay 12, 3, 7, while by number
    // they become 3, 7, 12.
    AddRecording("12", kKey, 7, 300);
    AddRecording("3", kKey, 5, 0);
    AddRecording("7", kKey, 6, 4096);
    AddRecording("5", "Mar 06 2026, 02:00:00AM", 9, 0); // another recording time
    CLoggerDetailsFrame frame(&job, kKey);
    const QTreeWidget& list = *frame.GetView()->GetList();

    ASSERT_EQ(list.columnCount(), CRecording::kHeaderItemCount);
    EXPECT_EQ(list.headerItem()->text(0), "Logger");
    EXPECT_EQ(list.headerItem()->text(1), "Recording Number");
    EXPECT_EQ(list.headerItem()->text(17), "Clock Drift - (in 24 Hours)");
    // Twenty pixels per unit of header-item width, and never narrower than
    // the heading, which reads whole.
    EXPECT_GE(list.columnWidth(0), 60);
    // Nine units at twenty pixels make 180; the first column's 60 pixels are three units.
    EXPECT_GE(list.columnWidth(3), 180);
    for (int column = 0; column < list.columnCount(); ++column) {
        const QString heading = list.headerItem()->text(column);
        EXPECT_GT(list.columnWidth(column), list.header()->fontMetrics().horizontalAdvance(heading)) << column;
    }

    EXPECT_EQ(Column(list, 0), (QStringList{"3", "7", "12"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"5", "6", "7"}));
    // The row also carries its logger number as an integer, apart from the text shown.
    EXPECT_EQ(list.topLevelItem(2)->data(0, Qt::UserRole).toInt(), 12);
    // Spaces are kept in values: the software clock start is a date text.
    EXPECT_EQ(list.topLevelItem(0)->text(3), tw::text::decodeCp1252(CDataConvert::FormatDateText(
                                                 CDataConvert::ParseDateText(kKey))));
    // The first logger's recording is the reference: its own drift is nil.
    EXPECT_EQ(Column(list, 17), (QStringList{"0 - (0.0000 Seconds)", DriftOf("7", "3"), DriftOf("12", "3")}));
    // Guards the comparison above: if both drifts read alike, it could not tell the rows apart.
    EXPECT_NE(DriftOf("7", "3"), DriftOf("12", "3"));
}

TEST_F(LoggerDetailsTest, DoubleClickedRowBecomesTheClockDriftReference)
{
    AddRecording("12", kKey, 7, 300);
    AddRecording("3", kKey, 5, 0);
    AddRecording("7", kKey, 6, 4096);
    CLoggerDetailsFrame frame(&job, kKey);
    frame.resize(750, 400);
    frame.show();
    // The row's rectangle is used as a click position, so the window must be shown and laid out
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTreeWidget& list = *frame.GetView()->GetList();
    QTreeWidgetItem* twelve = list.topLevelItem(2);
    // On the row's first column: the row is wider than the window.
    const QPoint at(list.columnWidth(0) / 2, list.visualItemRect(twelve).center().y());
    // A real double click begins with a single one, so both are sent to the viewport, which is the
    // widget that receives the list's mouse events.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);

    EXPECT_EQ(Column(list, 0), (QStringList{"3", "7", "12"}));
    // The rows keep their places and only the reference moves: logger 12 now reads zero, and
    // loggers 3 and 7 are measured against it.
    EXPECT_EQ(Column(list, 17), (QStringList{DriftOf("3", "12"), DriftOf("7", "12"), "0 - (0.0000 Seconds)"}));
    ASSERT_NE(list.currentItem(), nullptr);
    EXPECT_EQ(list.currentItem()->text(0), "12");
}

TEST_F(LoggerDetailsTest, FrameJoinsTheJobAndLeavesItWithoutClosingIt)
{
    AddRecording("3", kKey, 5, 0);
    tw::docview::View jobView;
    job.AddView(&jobView);
    // The frame deletes itself after closing, so it lives on the heap, and the QPointer turns null
    // when it is gone.
    QPointer<CLoggerDetailsFrame> frame = new CLoggerDetailsFrame(&job, kKey);
    ASSERT_TRUE(frame->HasView());
    CLoggerDetailsView* view = frame->GetView();
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_TRUE(job.HasView(view));
    // The name keeps its trailing space before " ( ".
    frame->SetFrameTitle(job.MakeUniqueFrameTitle(CLoggerDetailsFrame::BaseTitle(kKey)));
    EXPECT_EQ(frame->windowTitle(), "Recording Parameters  ( Mar 05 2026, 02:00:00AM )");
    // A second frame on the same key stays open, which makes its title need the ":2" and leaves a
    // view in the document after the first frame closes.
    CLoggerDetailsFrame second(&job, kKey);
    second.SetFrameTitle(job.MakeUniqueFrameTitle(CLoggerDetailsFrame::BaseTitle(kKey)));
    EXPECT_EQ(second.windowTitle(), "Recording Parameters  ( Mar 05 2026, 02:00:00AM ):2");

    frame->show();
    frame->close();
    // No event loop is running here, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    // The job keeps its other views and stays open.
    EXPECT_EQ(job.GetViews(), (QList<tw::docview::View*>{&jobView, second.GetView()}));
    // jobView is a local and the document outlives it, so it must be taken out before the test
    // returns.
    job.RemoveView(&jobView);
}

TEST_F(LoggerDetailsTest, KeyNoLoggerHoldsGivesAnEmptyList)
{
    AddRecording("3", kKey, 5, 0);
    // The document does hold a recording, but under another key, so neither rows nor columns may
    // appear.
    CLoggerDetailsFrame frame(&job, "Jan 01 2020, 01:00:00AM");
    EXPECT_EQ(frame.GetView()->GetList()->topLevelItemCount(), 0);
    EXPECT_EQ(frame.GetView()->GetList()->columnCount(), 0);
}

TEST_F(LoggerDetailsTest, FrameFollowsItsViewWhenTheViewGoesAlone)
{
    AddRecording("3", kKey, 5, 0);
    tw::docview::View jobView;
    job.AddView(&jobView);
    QPointer<CLoggerDetailsFrame> frame = new CLoggerDetailsFrame(&job, kKey);
    frame->show();
    // The view goes first here, the reverse of closing the frame. It must leave the document at
    // once, while the frame waits for the event loop.
    delete frame->GetView();
    EXPECT_EQ(job.GetViews(), QList<tw::docview::View*>{&jobView});
    ASSERT_FALSE(frame.isNull()); // not inside the view's destruction
    // Lets the frame react to the loss of its view; the deferred deletion that follows is not
    // handled by processEvents and is sent separately.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    job.RemoveView(&jobView);
}
