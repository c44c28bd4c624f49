/*
 * Checks that two loggers' recordings are paired up by the times both hold, in time order, and
 * that the pairs can be walked one by one. The first tests fill bare loggers with keyed
 * recordings, build the shared list from them and compare it with what the loggers hold. The last
 * one writes a demo job of two loggers to a temporary folder, opens it as a document and lets the
 * matrix view run until it stops. It then reads the grid to see that the run got to the last
 * shared time.
 */
#include "correlation/CommonRecordingTimes.h"

#include "common/AppSettings.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PrintGrid.h"
#include "document/LoggerData.h"
#include "document/ModelTestSupport.h"
#include "document/PipeDatabaseFixture.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/TempFolder.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reduces the entries to their keys in list order, so that one comparison checks both which times
// are shared and how they are sorted.
QList<QByteArray> KeysOf(const CCommonRecordingTimes& times)
{
    QList<QByteArray> keys;
    for (const CCommonRecordingTimes::Entry& entry : times.GetEntries())
        keys.append(entry.key);
    return keys;
}

// Gives each key a recording object of its own, so that comparing pointers later tells one
// logger's recording from the other's.
void AddRecordings(CLoggerData& logger, const QList<QByteArray>& keys)
{
    for (const QByteArray& key : keys)
        logger.SetRecording(key, std::make_shared<CRecording>());
}

TEST(CommonRecordingTimes, TheFirstLoggersTimesInOrderThatTheSecondAlsoHolds)
{
    struct Case {
        const char* name;
        QList<QByteArray> first;
        QList<QByteArray> second;
        QList<QByteArray> expected;
    };
    // In the first case text order would put 01:00:00PM before 02:00:00AM and 11:00:00AM, while by
    // time it comes last. The second logger lists its keys in another order, which must not
    // matter.
    const std::vector<Case> cases = {
        {"by time, not by text",
         {"Mar 05 2026, 11:00:00AM", "Mar 05 2026, 02:00:00AM", "Mar 05 2026, 01:00:00PM"},
         {"Mar 05 2026, 01:00:00PM", "Mar 05 2026, 02:00:00AM", "Mar 05 2026, 11:00:00AM"},
         {"Mar 05 2026, 02:00:00AM", "Mar 05 2026, 11:00:00AM", "Mar 05 2026, 01:00:00PM"}},
        {"only shared times", {"Mar 05 2026, 02:00:00AM", "Mar 05 2026, 03:00:00AM"},
         {"Mar 05 2026, 03:00:00AM", "Mar 06 2026, 03:00:00AM"}, {"Mar 05 2026, 03:00:00AM"}},
        // Two texts of one time: the walk from time to time meets only the
        // first of them in key order.
        {"one time written twice", {"Mar 05 2026, 02:00:00AM", "Mar 5 2026, 02:00:00AM"},
         {"Mar 05 2026, 02:00:00AM", "Mar 5 2026, 02:00:00AM"}, {"Mar 05 2026, 02:00:00AM"}},
        {"unreadable keys count as the earliest time", {"garbage", "Mar 05 2026, 02:00:00AM"},
         {"Mar 05 2026, 02:00:00AM", "garbage"}, {"garbage", "Mar 05 2026, 02:00:00AM"}},
        {"nothing shared", {"Mar 05 2026, 02:00:00AM"}, {"Mar 05 2026, 03:00:00AM"}, {}},
    };
    for (const Case& c : cases) {
        CLoggerData first, second;
        AddRecordings(first, c.first);
        AddRecordings(second, c.second);
        const CCommonRecordingTimes times(first, second);
        EXPECT_EQ(KeysOf(times), c.expected) << c.name;
        // Equal keys alone would not show a mix-up of the two sides: each entry must point at the
        // very recording that the logger of that side holds under the key.
        for (const CCommonRecordingTimes::Entry& entry : times.GetEntries()) {
            EXPECT_EQ(entry.first, first.FindRecording(entry.key)) << c.name;
            EXPECT_EQ(entry.second, second.FindRecording(entry.key)) << c.name;
        }
    }
}

TEST(CommonRecordingTimes, FirstAndAfterStepAlongTheSharedTimes)
{
    CLoggerData first, second;
    AddRecordings(first, {"Mar 05 2026, 02:00:00AM", "Mar 05 2026, 03:00:00AM", "Mar 05 2026, 04:00:00AM"});
    // The second logger lacks 03:00, so the step from 02:00 has to pass over it and land on 04:00.
    AddRecordings(second, {"Mar 05 2026, 02:00:00AM", "Mar 05 2026, 04:00:00AM"});
    const CCommonRecordingTimes times(first, second);
    ASSERT_TRUE(times.First());
    EXPECT_EQ(times.First()->key, "Mar 05 2026, 02:00:00AM");
    ASSERT_TRUE(times.After("Mar 05 2026, 02:00:00AM"));
    EXPECT_EQ(times.After("Mar 05 2026, 02:00:00AM")->key, "Mar 05 2026, 04:00:00AM");
    EXPECT_EQ(times.After("Mar 05 2026, 04:00:00AM"), nullptr) << "the last one";
    // 04:00 is later and shared, yet the answer is null: After steps on from a time in the list
    // and does not search for the next later one.
    EXPECT_EQ(times.After("Mar 05 2026, 03:00:00AM"), nullptr) << "a time the pair does not share";

    const CCommonRecordingTimes none(first, CLoggerData());
    EXPECT_EQ(none.First(), nullptr);
}

// Eighty recording times per logger: the run goes along the row through
// every one of them.
TEST(CommonRecordingTimes, AMatrixRowOfEightyRecordingTimesRunsThroughThemAll)
{
    tw::test::ScopedModelSettings settings;
    tw::test::TempFolder folder;
    tw::test::ScopedPipeDatabase database;
    // The load comes before the overrides below, so that it cannot undo them.
    GetAppSettings()->LoadDefaultsAndConfig();
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    GetAppSettings()->useMultiThread = 0;

    constexpr int kTimes = 80;
    CDemoJobMaker::Options options;
    options.chainLoggers = 2;
    options.leakPipe = 0;
    options.leakOffset = 50.0f;
    options.recordingCount = kTimes;
    options.seconds = 2.0;
    const QString path = folder.filePath(QStringLiteral("job.twd"));
    QString error;
    ASSERT_TRUE(CDemoJobMaker(options).Write(path, &error)) << error.toStdString();
    auto* document = new CBellvaneDoc;
    // Turns null if the document is deleted elsewhere, in which case the delete at the end does
    // nothing.
    QPointer<CBellvaneDoc> guard(document);
    ASSERT_TRUE(document->OnOpenDocument(path));
    {
        // The frame works on the document, so it lives in an inner block and is gone before the
        // document is deleted.
        CExhaustiveCorrelationFrame frame(document, CExhaustiveCorrelationView::kHighResolution);
        CExhaustiveCorrelationView* view = frame.GetView();
        view->Start();
        // Waiting this way keeps Qt's events going while the view runs, for two minutes at most.
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->IsStopped(); }, 120000));
        CPrintGrid* grid = view->GetGrid();
        // Two columns stand before the recording times, so the eighty times fill columns 2 to 81.
        ASSERT_EQ(grid->getColumnCount(), 2 + kTimes);
        int finished = 0;
        for (int column = 2; column < grid->getColumnCount(); ++column) {
            // The cast gives null for a cell of another type, which then counts as not finished.
            auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(1, column));
            finished += cell && cell->IsFinished() ? 1 : 0;
        }
        EXPECT_EQ(finished, kTimes);
        // The headings count from one: column 81, the last, carries number 80.
        EXPECT_TRUE(grid->getItemText(0, 2 + kTimes - 1).startsWith(QStringLiteral("(80) ")));
    }
    delete guard.data();
}

}
