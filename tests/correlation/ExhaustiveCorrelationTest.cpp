/*
 * Exercises the exhaustive-correlation matrix from its parts up to the whole window. The first
 * tests feed curves, single cells and a run pool by hand; the later ones write a generated job to
 * a temporary folder, open it as a document, start a window on it and let the event loop carry the
 * run to its end before they read the grid, the document's leak results, the exports, the printed
 * pages or standard error. Settings, words, the message service, the device-watch hooks and the
 * correlation thread pool are shared by the whole process, so tests set them before the window
 * starts its run and put back the ones they swap. In the window fixture a job has to be opened
 * before a window, and the window goes before its document.
 */
#include "correlation/CorrelationThreadPool.h"
#include "correlation/ui/CellCurve.h"
#include "correlation/ui/CorrelationAverageGridCell.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/CorrelationPipeGridCell.h"
#include "correlation/ui/CorrelationRunPool.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationToolBar.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/LeakRange.h"
#include "correlation/ui/PairSampleRates.h"
#include "correlation/ui/PrintGrid.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "tools/demojob/DemoJobMaker.h"
#include "document/ModelServices.h"
#include "document/ModelTestSupport.h"
#include "document/PipeDatabase.h"
#include "document/PipeDatabaseFixture.h"
#include "document/TopographyTextFile.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/Picture.h"
#include "fixtures/PrintedPage.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/HeadlessMessageService.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include "platform/print/PrintRun.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

// The word table holds Windows-1252 bytes while widgets hold QString, so the word is decoded
// before it is compared. It is looked up at each call: an expectation built with this follows the
// words loaded at that moment, and has to be built after a test has loaded other words.
QString Word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

// ---- Display data of a cell's graph ----------------------------------------

TEST(CellCurve, ValuesBecomeSignedSquaresAndTheRangeHoldsZero)
{
    // The square keeps the value's sign: 2 becomes 4, -3 becomes -9 and 0.5 becomes 0.25. A plain
    // square would turn the negative peak into the highest one.
    const CCellCurve curve({2.0f, -3.0f, 0.5f});
    EXPECT_EQ(curve.Values(), (std::vector<float>{4.0f, -9.0f, 0.25f}));
    EXPECT_FLOAT_EQ(curve.Maximum(), 4.0f);
    EXPECT_FLOAT_EQ(curve.Minimum(), -9.0f);

    // The squares are 1 and 4, so the data's own minimum would be 1; the range is widened down to
    // 0.
    const CCellCurve positive({1.0f, 2.0f});
    EXPECT_FLOAT_EQ(positive.Minimum(), 0.0f) << "the axis is always in view";
    // A QRect made from two points includes both corners, so its bottom is 40. The maximum, 4,
    // lands on the top pixel row and 0 on the bottom one: y grows downwards while values grow
    // upwards.
    QRect rect(QPoint(0, 10), QPoint(59, 40));
    EXPECT_EQ(positive.YOf(4.0f, rect), 10);
    EXPECT_EQ(positive.YOf(0.0f, rect), 40);
}

TEST(CellCurve, LongCurvesAreReducedToFourPointsAColumn)
{
    // Corners 0 and 60 are both included, which makes 61 pixel columns. The 10000 values below
    // come to some 164 a column, far more than can be told apart on the screen.
    const QRect rect(QPoint(0, 0), QPoint(60, 30));
    std::vector<float> many(10000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = std::sin(float(i) * 0.01f);
    const CCellCurve reduced(many);
    EXPECT_FALSE(reduced.IsPlain(60));
    // 200 values over a width of 60 are a little over three a column; a curve that sparse is drawn
    // value by value and not reduced.
    const CCellCurve plain(std::vector<float>(200, 1.0f));
    EXPECT_TRUE(plain.IsPlain(60));

    int points = 0;
    // An x of -1 marks that no chunk has been seen yet. It cannot be mistaken for a real point,
    // since the rectangle starts at x 0.
    QPoint previousEnd(-1, -1);
    for (const auto& chunk : reduced.Chunks(rect, true)) {
        EXPECT_LE(int(chunk.size()), CCellCurve::kChunkPoints);
        if (previousEnd.x() >= 0) {
            // Each chunk is drawn as a polyline of its own, so it has to begin on the very point
            // the one before it ended on; otherwise the curve would show a break there.
            EXPECT_EQ(chunk.front(), previousEnd) << "chunks join without a gap";
        }
        previousEnd = chunk.back();
        points += int(chunk.size());
        for (const QPoint& point : chunk)
            EXPECT_TRUE(rect.contains(point));
    }
    // The limit is 4 * 61 + 40 = 284 points. Points where chunks join are counted twice in the
    // sum, and the 40 leave room for them as well as for the tail.
    EXPECT_LT(points, 4 * 61 + 40) << "about four points a pixel column and the plain tail";
}

TEST(CellCurve, PlainCurvesArePolylinesOfEveryValueInChunks)
{
    // The two join points belong to both neighbouring chunks, so the three sizes add up to 2502
    // for 2500 values; taking 2 away shows that no value was dropped or drawn twice elsewhere.
    const CCellCurve curve(std::vector<float>(2500, 1.0f));
    const auto chunks = curve.Chunks(QRect(QPoint(0, 0), QPoint(999, 20)), false);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 1000u);
    EXPECT_EQ(chunks[1].front(), chunks[0].back());
    EXPECT_EQ(chunks[0].size() + chunks[1].size() + chunks[2].size() - 2, 2500u);
}

TEST(CorrelationGridCell, TintMovesEachChannelSevenEighthsToWhite)
{
    // For 0 the way to white is 255, and seven eighths of it is 223.1, giving 223. For 100 it is
    // 155, and 100 + 135.6 = 235.6 gives 235: the fraction is cut off, not rounded. White has no
    // way left to go and stays as it is.
    EXPECT_EQ(CCorrelationGridCell::Tint(QColor(0, 100, 0)), QColor(223, 235, 223));
    EXPECT_EQ(CCorrelationGridCell::Tint(QColor(255, 255, 255)), QColor(255, 255, 255));
}

// ---- Cells, with the program's settings -------------------------------------

class CellsTest : public ::testing::Test
{
protected:
    // The defaults are loaded first and the range, bracket and colour fields set after them, so
    // that the expected highlights do not hang on whatever the configuration says. Tests that need
    // other settings change the same object after this.
    void SetUp() override
    {
        CAppSettings* settings = GetAppSettings();
        settings->LoadDefaultsAndConfig();
        // The cells' texts as the program's word file has them.
        settings->GetWordTable()->ReadWordFile(QStringLiteral(TW_PROGRAM_DIR), QStringLiteral("twhlword"), 0,
                                               CAppSettings::kWordCount);
        settings->leakLocationRangeEnable = 1;
        settings->leakLocationRangeFrom = 68;
        settings->leakLocationRangeTo = 100;
        settings->leakLocationRangeRgb = 0x0000ff; // red
        settings->outOfBracketsEnable = 1;
        settings->outOfBracketsPercent = 5;
        settings->outOfBracketsRgb = 0xff0000; // blue
    }

    // As a member it is constructed before SetUp touches the settings and destroyed after
    // TearDown, so it spans everything a test does to them.
    tw::test::ScopedModelSettings m_settings;
};

TEST_F(CellsTest, HighlightFollowsTheLeakRangeAndTheBrackets)
{
    // A position is given in percent of the path, and the name is printed when the row fails.
    struct Row {
        const char* name;
        float confidence;
        float positionPercent;
        LeakRange::Highlight expected;
    };
    const Row rows[] = {
        {"near an end: out of brackets", 70.0f, 3.0f, LeakRange::Highlight::OutOfBrackets},
        {"near the far end", 70.0f, 96.0f, LeakRange::Highlight::OutOfBrackets},
        {"in the middle: in range", 70.0f, 50.0f, LeakRange::Highlight::InRange},
        {"the upper limit is excluded", 100.0f, 50.0f, LeakRange::Highlight::None},
        {"the lower limit is included", 68.0f, 50.0f, LeakRange::Highlight::InRange},
        {"below the range", 67.9f, 50.0f, LeakRange::Highlight::None},
    };
    // The path is 200 long, so a percentage is doubled into a distance: 3% is 6, inside the 5%
    // bracket of 10 at the near end, and 96% is 192, inside the one that starts at 190. Both rows
    // have a confidence of 70, within the range 68 to 100, which shows that the bracket takes
    // precedence over the range.
    for (const Row& row : rows)
        EXPECT_EQ(LeakRange::Classify(row.confidence, row.positionPercent * 2.0f, 200.0f), row.expected) << row.name;

    // Confidence 70 in the middle of the path was highlighted as in range a moment ago; with the
    // range switched off the same input gets no highlight.
    GetAppSettings()->leakLocationRangeEnable = 0;
    EXPECT_EQ(LeakRange::Classify(70.0f, 100.0f, 200.0f), LeakRange::Highlight::None);
    // The setting keeps red in its lowest byte and blue in its third: 0xff8040 reads as red 0x40,
    // green 0x80, blue 0xff. QRgb has them the other way round, so a setting passed straight to
    // QColor would swap red and blue.
    EXPECT_EQ(LeakRange::FromSetting(0x00ff8040), QColor(0x40, 0x80, 0xff));
}

TEST_F(CellsTest, AverageCellAveragesAtMostThirtyTwoConfidences)
{
    CCorrelationAverageGridCell cell;
    cell.SetPair("101", "102");
    // The item's data is the address of the cell itself.
    EXPECT_EQ(cell.data(), qintptr(&cell));
    // 60 and 80 average to 70, which lies in the range 68 to 100 that SetUp gave, so the text
    // takes the range's red.
    cell.AddConfidence(60.0f);
    cell.AddConfidence(80.0f);
    EXPECT_FLOAT_EQ(cell.GetAverage(), 70.0f);
    EXPECT_EQ(cell.text(), QStringLiteral("70.0%"));
    EXPECT_EQ(cell.textColour(), QColor(255, 0, 0)) << "the average is in the leak-location range";
    // Two confidences are stored already, so the loop starts at 2 and adds thirty of 70. The sum
    // is then 140 + 2100 = 2240, and 2240 / 32 is still 70.
    for (int i = 2; i < CCorrelationAverageGridCell::kMaxConfidences; ++i)
        cell.AddConfidence(70.0f);
    // If this zero were stored, the average would fall to 2240 / 33 = 67.9, so an unchanged 70
    // shows that it was dropped.
    cell.AddConfidence(0.0f);
    EXPECT_FLOAT_EQ(cell.GetAverage(), 70.0f) << "the 33rd confidence is not stored";
    EXPECT_EQ(cell.GetConfidenceCount(), CCorrelationAverageGridCell::kMaxConfidences);

    // The return value tells whether the call changed anything. An identical call returns false,
    // while a change in the third argument alone, with number and confidence the same, counts as a
    // change.
    EXPECT_TRUE(cell.SetSelectedResult(2, 71.3f, true, 0));
    EXPECT_EQ(cell.GetSelectedText(), QStringLiteral("(2) 71.3%"));
    EXPECT_FALSE(cell.SetSelectedResult(2, 71.3f, true, 0)) << "nothing changed";
    EXPECT_TRUE(cell.SetSelectedResult(2, 71.3f, false, 0));
}

TEST_F(CellsTest, PipeCellTellsChangesAndUnderlinesSeveralPaths)
{
    CCorrelationPipeGridCell cell;
    CLoggerPair pair;
    pair.loggerA = "101";
    pair.loggerB = "102";
    // The last argument is the number of paths between the pair's loggers: one leaves the length
    // plain and two underline it.
    cell.SetPipe(pair, "180.0m", 180.0f, 1);
    EXPECT_FALSE(cell.GetLengthFont().underline());
    cell.SetPipe(pair, "180.0m", 180.0f, 2);
    EXPECT_TRUE(cell.GetLengthFont().underline());

    // SetLeak reports a change in the same way as the average cell: true for a new leak, false for
    // the same one again, true when the leak is taken away.
    EXPECT_TRUE(cell.SetLeak(true, 40.0f, "40.0m"));
    EXPECT_FALSE(cell.SetLeak(true, 40.0f, "40.0m"));
    EXPECT_TRUE(cell.SetLeak(false, 1.0f, QByteArray()));

    // Two lengths of 100 share the 100 pixels from 10 to 110 equally, so the first ends at 60.
    // With lengths 1 and 2 over 31 pixels the first third is 10.3, cut to 10, and the last end is
    // the path's end itself.
    EXPECT_EQ(CCorrelationPipeGridCell::SegmentEnds({100.0f, 100.0f}, 10, 110), (std::vector<int>{60, 110}));
    EXPECT_EQ(CCorrelationPipeGridCell::SegmentEnds({1.0f, 2.0f}, 0, 31), (std::vector<int>{10, 31}))
        << "an end at the last pixel or beyond is the path's end";
}

TEST_F(CellsTest, PipeCellDrawsNoPixelFromLengthsThatAreNoNumber)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One length that is infinite or NaN leaves the proportions undefined, and every end then
    // stays at the path's start, pixel 10. The two finite rows are the hard ones: 3e38 + 3e38
    // exceeds what a float can hold, yet the halves must still come out as 60 and 110; and 1e30
    // against a total of about 1e24 is a million times the path, which is held at its end, 110.
    const struct {
        std::vector<float> lengths;
        std::vector<int> ends;
    } paths[] = {
        {{infinity}, {10}},
        {{100.0f, infinity}, {10, 10}},
        {{nan, 100.0f}, {10, 10}},
        {{infinity, -infinity}, {10, 10}},
        {{3e38f, 3e38f}, {60, 110}},
        {{1e30f, -1e30f + 1e24f}, {110, 110}},
    };
    for (const auto& path : paths)
        EXPECT_EQ(CCorrelationPipeGridCell::SegmentEnds(path.lengths, 10, 110), path.ends) << path.lengths.front();

    // A finite position outside the path is held at the nearer end, while NaN and infinity give no
    // pixel at all. The limits have to be applied before the conversion to int, because converting
    // a double such as 1e300 to int is undefined in C++.
    const struct {
        double x;
        std::optional<int> pixel;
    } positions[] = {
        {42.7, 42}, {-1e300, 10}, {1e300, 110}, {double(nan), std::nullopt}, {double(infinity), std::nullopt},
    };
    for (const auto& position : positions)
        EXPECT_EQ(CCorrelationPipeGridCell::PixelWithin(position.x, 10, 110), position.pixel) << position.x;
    // Here the first end is the larger. Limits taken in the order given would form an empty range,
    // so the two are put in order first.
    EXPECT_EQ(CCorrelationPipeGridCell::PixelWithin(50.0, 110, 10), 50) << "ends given either way round";
}

TEST_F(CellsTest, PoolRunsNoMoreThanItsLimitInTheOrderAsked)
{
    // Declared before the cells, so that it is destroyed after them: they are given its address.
    CCorrelationRunPool pool(2);
    CCorrelationGridCell first, second, third;
    for (CCorrelationGridCell* cell : {&first, &second, &third}) {
        cell->SetRunPool(&pool);
        cell->StartWork();
    }
    // The counts are read before the test returns to the event loop: the first two cells hold the
    // two places and the third is queued behind them.
    EXPECT_EQ(pool.GetRunningCount(), 2);
    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    EXPECT_FALSE(third.IsRunning()) << "waits for a free place";
    // Without recordings each run fails at once; the third then runs too.
    QTRY_VERIFY_WITH_TIMEOUT(!first.IsRunning() && !second.IsRunning() && !third.IsRunning(), 10000);
    // Three runs took place and never more than two together, so the third began only when an
    // earlier one had given up its place. Both places are free again at the end.
    EXPECT_EQ(pool.GetPeakRunningCount(), 2);
    EXPECT_EQ(pool.GetRunningCount(), 0);
    // The failed word is followed by a colon and a reason; which reason is not fixed here.
    EXPECT_TRUE(first.text().contains(Word(CCorrelationGridCell::kWordFailed) + QStringLiteral(": ")))
        << first.text().toStdString();
}

TEST_F(CellsTest, AWaitingCellStoppedShowsTheStoppedText)
{
    // With a single place, the first cell takes it and the second is queued.
    CCorrelationRunPool pool(1);
    CCorrelationGridCell running, waiting;
    running.SetRunPool(&pool);
    waiting.SetRunPool(&pool);
    running.StartWork();
    waiting.StartWork();
    // Stopping a queued cell removes it from the queue and sets its text at once, with no run to
    // wait for. The check after the first run has ended matters most: the place it frees must not
    // start the cell that was taken out.
    waiting.Stop();
    EXPECT_EQ(pool.GetWaitingCount(), 0);
    EXPECT_EQ(waiting.text(), Word(CCorrelationGridCell::kWordStopped));
    QTRY_VERIFY_WITH_TIMEOUT(!running.IsRunning(), 10000);
    EXPECT_FALSE(waiting.IsRunning()) << "a stopped cell never starts";
}

// ---- The window on a generated job ------------------------------------------

// One recording time of two seconds: enough to correlate, quick to run.
CDemoJobMaker::Options ShortJob()
{
    CDemoJobMaker::Options options;
    options.recordingCount = 1;
    options.seconds = 2.0;
    return options;
}

// Every recording of the logger says it was made at this rate.
void SetSampleRate(CBellvaneDoc& job, const QByteArray& id, int rate)
{
    // A failed ASSERT in a helper returns from the helper only, so the calling test goes on after
    // it; the failure is still recorded.
    CLoggerData* logger = job.GetLoggerMap().FindLogger(id);
    ASSERT_NE(logger, nullptr);
    for (const QByteArray& key : logger->GetRecordingKeys()) {
        // Each recording is copied, changed and put back under its key, not altered in place, so
        // anyone still holding the earlier object sees its old rate. The samples stay the same;
        // only the stated rate differs. The rate is stored in 16 bits, which 9600 fits.
        auto changed = std::make_shared<CRecording>();
        changed->Assign(*logger->GetRecording(key));
        changed->params.sampleFrequency = quint16(rate);
        logger->SetRecording(key, changed);
    }
}

// The first logger keeps only its first recording time, the second only
// its last: the two share none.
void KeepOneRecordingEach(CBellvaneDoc& job, const QByteArray& first, const QByteArray& second)
{
    CLoggerData* firstLogger = job.GetLoggerMap().FindLogger(first);
    CLoggerData* secondLogger = job.GetLoggerMap().FindLogger(second);
    ASSERT_TRUE(firstLogger && secondLogger);
    // The first logger's keys serve for both, so the two must have been recorded at the same
    // times. With two times, one logger is left with the first and the other with the second; with
    // three or more they would still share those in between, so callers ask for a job of exactly
    // two.
    const QList<QByteArray> keys = firstLogger->GetRecordingKeys();
    ASSERT_GE(keys.size(), 2);
    firstLogger->RemoveRecording(keys.last());
    secondLogger->RemoveRecording(keys.first());
}

QString FailedText(const CLoggerPair& pair)
{
    // Gives for instance "101 -> 102 failed" with the English words. Callers add a colon and the
    // brief or the full reason, as the cell does.
    return tw::text::decodeCp1252(pair.loggerA + " -> " + pair.loggerB + " ")
           + Word(CCorrelationGridCell::kWordFailed);
}

// A failed cell says why in brief, and in full where the mouse rests on it:
// the machine's memory or threads, or a failure of the run's own.
TEST_F(CellsTest, AFailedCellSaysWhenMemoryOrAThreadWasLacking)
{
    // Both thread failures begin with the same full wording and differ in the cause; a thread that
    // lacked memory reads in brief just like a run that did.
    const struct {
        CorrelationShortage shortage;
        const char* brief;
        const char* full;
    } cases[] = {
        {CorrelationShortage::None, "not computed", "the correlation could not be computed"},
        {CorrelationShortage::Memory, "not enough memory", "not enough memory"},
        {CorrelationShortage::NoThreadMemory, "not enough memory",
         "no thread could be started for the correlation: not enough memory"},
        {CorrelationShortage::NoThreadProcessLimit, "thread limit reached",
         "no thread could be started for the correlation: the system's limit on the user's processes and threads "
         "is reached"},
    };
    CLoggerPair pair;
    pair.loggerA = "101";
    pair.loggerB = "103";
    CPrintGrid grid(nullptr);
    // One row for each case, in a grid that belongs to no window.
    grid.setRowCount(int(std::size(cases)));
    grid.setColumnCount(1);
    grid.setColumnWidth(0, 300);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        // Changes the type of the cell at this place and returns the new cell, so the pair has to
        // be given to it after this call.
        auto* cell = grid.setCellType<CCorrelationGridCell>(row, 0);
        cell->SetPair(pair);
        // No correlation takes place: BeginRun puts the cell into its running state, and
        // OnRunEnded is handed an end made up here with just the shortage filled in. The cell must
        // leave the running state and turn that shortage into its two texts.
        cell->BeginRun();
        CorrelationRunEnd end;
        end.shortage = cases[row].shortage;
        cell->OnRunEnded(end);
        EXPECT_FALSE(cell->IsRunning());
        EXPECT_EQ(cell->text(), FailedText(pair) + QStringLiteral(": ") + cases[row].brief);
        EXPECT_EQ(cell->toolTip(), FailedText(pair) + QStringLiteral(": ") + cases[row].full);
    }
    grid.resize(320, 40 * int(std::size(cases)));
    grid.show();
    EXPECT_TRUE(tw::test::SavePicture(grid, QStringLiteral("exhaustive-cells-short-of-memory")));
}

// Fixture for the tests that need a job and a window. OpenJob comes first, because the frame is
// made on m_document, then OpenWindow, then WaitForTheEnd, which looks at m_frame. Settings, words
// and expected messages have to be in place before OpenWindow, since that starts the run.
class ExhaustiveWindowTest : public CellsTest
{
protected:
    // The demo job: four loggers on a T of water mains, a leak 90 m along
    // the pipe from logger 102 to the join.
    CBellvaneDoc* OpenJob(const CDemoJobMaker::Options& options = {})
    {
        // The path is the same at each call, so a second job in one test overwrites the first
        // one's file. The document opened before is not deleted here; a test that opens several
        // calls TearDown in between.
        const QString path = m_folder.filePath(QStringLiteral("job.twd"));
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(path, &error)) << error.toStdString();
        auto* document = new CBellvaneDoc;
        EXPECT_TRUE(document->OnOpenDocument(path));
        document->SetPathName(path, false);
        m_document = document;
        return document;
    }

    // Makes a frame and starts its run without showing it. The new frame is built before the
    // assignment destroys the one held so far, so a test can call this again for a fresh run on
    // the same document.
    CExhaustiveCorrelationFrame* OpenWindow(int resolution = CExhaustiveCorrelationView::kHighResolution)
    {
        m_frame = std::make_unique<CExhaustiveCorrelationFrame>(m_document, resolution);
        m_frame->GetView()->Start();
        return m_frame.get();
    }

    // The leading :: picks the free function above; without it the name would find this member,
    // whose parameters do not match.
    void SetSampleRate(const QByteArray& id, int rate) { ::SetSampleRate(*m_document, id, rate); }

    void WaitForTheEnd()
    {
        // QTRY_VERIFY keeps processing events while it polls, which is what lets the runs' ends
        // reach the window. IsStopped is also true after a Stop or a run that never began, so
        // tests that need a complete run check IsRunEnded as well. On a timeout only this helper
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->GetView()->IsStopped(), 120000);
    }

    // The words of the window's cells and headings, as the program's word
    // file has them, so that the texts measured are the ones users read.
    void UseTheWindowsWords() { m_settings.LoadEnglishWords(); }

    // The window as it opens in the program.
    void ShowAtTheDefaultSize()
    {
        m_frame->resize(CExhaustiveCorrelationFrame::kDefaultWidth, CExhaustiveCorrelationFrame::kDefaultHeight);
        // The events are processed so that layouts and scroll ranges have settled before a test
        // measures cells or clicks on them.
        m_frame->show();
        QApplication::processEvents();
    }

    // Whether the cell's text shows whole in the cell as the grid draws it.
    static bool ShowsWhole(CPrintGrid& grid, int row, int column)
    {
        // The room is the cell's rectangle less its margin at each side. The ellipsis flag is
        // taken out of the format so that the whole text is measured, not one already shortened to
        // fit. A cell that the grid does not lay out has no valid rectangle and counts as not
        // showing.
        const tw::grid::GridCellBase* cell = grid.getCell(row, column);
        const QRect rect = grid.visualRect(grid.model()->index(row, column))
                               .adjusted(cell->margin(), 0, -cell->margin(), 0);
        const QRect needed = QFontMetrics(cell->effectiveFont())
                                 .boundingRect(rect, cell->format() & ~tw::grid::GridCellBase::kEllipsis, cell->text());
        return rect.isValid() && rect.contains(needed);
    }

    // The best-confidence leak result on the leaking pipe from a pair whose
    // path has one velocity, as a distance from the pipe's first end.
    bool LeakOnPipe(int pipeIndex, float& offset, float& confidence) const
    {
        const CDemoJobMaker::Pipe& pipe = CDemoJobMaker::Pipes()[pipeIndex];
        // The demo layout has a single join, called J0 in its pipe table, so each join end in the
        // results stands for that one.
        const auto name = [](const PipeEnd& end) { return end.type == PipeEnd::kJoin ? QByteArray("J0") : end.loggerName; };
        bool found = false;
        for (const LeakResult& leak : m_document->GetPipeNetwork().leakResults) {
            if (!CDemoJobMaker().HasOneVelocity(leak.pair.loggerA, leak.pair.loggerB))
                continue;
            // A result may hold the pipe with its ends the other way round from the table, so both
            // directions are tried.
            const bool forward = name(leak.pipe.endA) == pipe.endA && name(leak.pipe.endB) == pipe.endB;
            const bool backward = name(leak.pipe.endA) == pipe.endB && name(leak.pipe.endB) == pipe.endA;
            // Results on other pipes are passed over, and of equal confidences the first stays.
            // The caller's confidence is not read until one result has been found, so it needs no
            // meaningful starting value; if nothing is found, both outputs stay as they were.
            if ((!forward && !backward) || (found && leak.confidence <= confidence))
                continue;
            found = true;
            confidence = leak.confidence;
            // The offset is measured from the result's own first end. For a pipe of 200 m held
            // backwards, an offset of 110 m becomes 200 - 110 = 90 m from the table's first end.
            offset = forward ? leak.offset : pipe.length - leak.offset;
        }
        return found;
    }

    void TearDown() override
    {
        // The window goes first, because it was made on the document and uses it. QPointer turns
        // null when the document is deleted, so a second call, as after a test that has already
        // called this by hand, deletes nothing.
        m_frame.reset();
        delete m_document.data();
    }

    // Declared first and so destroyed last of these members, after the window and anything else
    // that may use the job's files.
    tw::test::TempFolder m_folder;
    tw::test::ScopedPipeDatabase m_database;
    QPointer<CBellvaneDoc> m_document;
    std::unique_ptr<CExhaustiveCorrelationFrame> m_frame;
};

// One lag of the correlation moves a leak by half the distance sound
// travels in a sample; the simulation rounds each logger's delay to a whole
// sample and the peak lies on a whole lag, so three lags bound the error.
float LagTolerance(const CDemoJobMaker::Pipe& pipe, int sampleRate)
{
    // At 1200 m/s and 4800 samples a second one lag is 1200 / 9600 = 0.125 m, so the tolerance is
    // 0.375 m. It widens with a faster pipe and narrows with a higher rate.
    return 3.0f * pipe.velocity / (2.0f * float(sampleRate));
}

TEST_F(ExhaustiveWindowTest, FindsTheLeakRowByRowAndSortsTheRows)
{
    // Has to be set before the window opens, as the run starts there. It makes each pair run all
    // its recording times, which the checks on columns 2 and 3 depend on.
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob();
    CExhaustiveCorrelationFrame* frame = OpenWindow();
    CExhaustiveCorrelationView* view = frame->GetView();
    EXPECT_EQ(view->GetRunPool().GetRunningCount(), 1) << "one cell at a time without multi-thread";
    WaitForTheEnd();
    EXPECT_TRUE(view->IsRunEnded());
    EXPECT_EQ(frame->GetStatusText(), Word(CExhaustiveCorrelationView::kWordFinished));
    EXPECT_EQ(view->GetRunPool().GetPeakRunningCount(), 1);

    CPrintGrid* grid = view->GetGrid();
    ASSERT_EQ(grid->getColumnCount(), 4) << "pipe, average and two recording times";
    EXPECT_TRUE(grid->getItemText(0, 2).startsWith(QStringLiteral("(1) Mar 05 2026, 02:00:00AM")));
    EXPECT_TRUE(grid->getItemText(0, 3).startsWith(QStringLiteral("(2) Mar 05 2026, 03:00:00AM")));
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(grid->getCell(0, column)->margin(), CExhaustiveCorrelationView::kCellMargin) << "heading " << column;
    // Row 0 holds the headings, hence one row more than there are pairs; loops over the pairs
    // start at row 1.
    const int rows = grid->getRowCount();
    ASSERT_EQ(rows, int(m_document->GetPipeNetwork().pairList.size()) + 1);
    // Higher than any percentage, so that the first row passes the comparison.
    float previous = 1000.0f;
    for (int row = 1; row < rows; ++row) {
        auto* average = dynamic_cast<CCorrelationAverageGridCell*>(grid->getCell(row, 1));
        ASSERT_NE(average, nullptr);
        EXPECT_LE(average->GetAverage(), previous) << "rows sorted by average, highest first";
        previous = average->GetAverage();
        for (int column = 2; column < 4; ++column) {
            // The cast serves as a check of its own: a place where no correlation cell was set up
            // gives null.
            auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(row, column));
            ASSERT_NE(cell, nullptr) << "total cover runs every time of every pair";
            EXPECT_TRUE(cell->IsFinished());
            EXPECT_EQ(cell->GetRow(), row) << "cells know their place after the sort";
        }
    }

    // Pipe 1 is the one from logger 102 to the join, where the demo job puts its leak 90 m along.
    float offset = 0.0f, confidence = 0.0f;
    ASSERT_TRUE(LeakOnPipe(1, offset, confidence));
    EXPECT_NEAR(offset, 90.0f, LagTolerance(CDemoJobMaker::Pipes()[1], 4800));
}

// A pair whose cell failed for want of memory when it was tried again keeps
// none of its recording times: its other times' leaks would look like the
// pair's whole answer. The other pairs keep theirs.
TEST_F(ExhaustiveWindowTest, APairShortOfMemoryKeepsNoResultAndItsCellSaysWhy)
{
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob();
    UseTheWindowsWords();
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    WaitForTheEnd();
    // The first pair's second recording time. Its first time keeps its good result, which is the
    // very one that must not be left standing alone.
    auto* cell = dynamic_cast<CCorrelationGridCell*>(view->GetGrid()->getCell(1, 3));
    ASSERT_NE(cell, nullptr);
    const CLoggerPair pair = cell->GetPair();
    // A reference to the document's live list, so the counts at the end see what the failure
    // removed, while the two sizes taken below are fixed numbers from before it.
    const QList<LeakResult>& results = m_document->GetPipeNetwork().leakResults;
    const auto ofPair = [&](const LeakResult& result) {
        return result.pair.loggerA == pair.loggerA && result.pair.loggerB == pair.loggerB;
    };
    const qsizetype pairResults = std::count_if(results.begin(), results.end(), ofPair);
    const qsizetype allResults = results.size();
    // Both conditions keep the test from passing on nothing: the pair must have results to lose,
    // and other pairs must have results to keep.
    ASSERT_GT(pairResults, 0);
    ASSERT_LT(pairResults, allResults);
    EXPECT_FALSE(view->IsShortOfMemory());

    // The run has long ended; the cell is put through a second one by hand, and its end reports a
    // lack of memory. The view has to hear of it from the cell and take out the results of the
    // pair's other recording time as well.
    cell->BeginRun();
    CorrelationRunEnd end;
    end.shortage = CorrelationShortage::Memory;
    cell->OnRunEnded(end);
    EXPECT_EQ(cell->text(), FailedText(pair) + QStringLiteral(": not enough memory"));
    EXPECT_TRUE(view->IsShortOfMemory());
    EXPECT_EQ(std::count_if(results.begin(), results.end(), ofPair), 0);
    EXPECT_EQ(results.size(), allResults - pairResults);
}

TEST_F(ExhaustiveWindowTest, MultiThreadStartsEveryRowAndEndsWithTheLastRow)
{
    GetAppSettings()->useMultiThread = 1;
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    // The leak is moved to pipe 0, 50 m along, so this run has another answer to find than the
    // default job.
    CDemoJobMaker::Options options;
    options.leakPipe = 0;
    options.leakOffset = 50.0f;
    OpenJob(options);
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    const int pairs = int(m_document->GetPipeNetwork().pairList.size());
    // Right after the start each row has one cell that is either running or queued; the row's next
    // recording time is asked for later. Rows are thus worked on side by side and each from left
    // to right.
    EXPECT_EQ(view->GetRunPool().GetRunningCount() + view->GetRunPool().GetWaitingCount(), pairs);
    WaitForTheEnd();
    for (int row = 1; row < view->GetGrid()->getRowCount(); ++row) {
        for (int column = 2; column < view->GetGrid()->getColumnCount(); ++column) {
            auto* cell = dynamic_cast<CCorrelationGridCell*>(view->GetGrid()->getCell(row, column));
            ASSERT_NE(cell, nullptr);
            EXPECT_FALSE(cell->IsRunning()) << "the run ends when the last row has ended";
        }
    }
    // The peak may be lower on a machine with few threads or quick runs, so only the upper limit
    // is fixed.
    EXPECT_LE(view->GetRunPool().GetPeakRunningCount(), CCorrelationRunPool::DefaultLimit());
    float offset = 0.0f, confidence = 0.0f;
    ASSERT_TRUE(LeakOnPipe(0, offset, confidence));
    EXPECT_NEAR(offset, 50.0f, LagTolerance(CDemoJobMaker::Pipes()[0], 4800));
}

// The cells make their curves' thumbnails on the correlation threads; the
// leak marks must carry what the network would draw from the cell's curve,
// squared or not as the program's setting says.
TEST_F(ExhaustiveWindowTest, LeakResultsCarryTheThumbnailOfTheirCellsCurve)
{
    GetAppSettings()->useMultiThread = 1;
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob();
    for (const int squared : {0, 1}) {
        GetAppSettings()->squareCorrelationCurve = squared;
        // The results of the round before are removed, since their thumbnails were made under the
        // other value of the setting and would be compared with the wrong reduction. The setting
        // itself is changed before the window opens, because the thumbnails are made while the
        // cells run.
        m_document->GetPipeNetwork().ClearResults();
        CExhaustiveCorrelationView* view = OpenWindow()->GetView();
        WaitForTheEnd();
        int checked = 0;
        for (const LeakResult& leak : m_document->GetPipeNetwork().leakResults) {
            for (int row = 1; row < view->GetGrid()->getRowCount(); ++row) {
                for (int column = 2; column < view->GetGrid()->getColumnCount(); ++column) {
                    auto* cell = dynamic_cast<CCorrelationGridCell*>(view->GetGrid()->getCell(row, column));
                    // A leak result does not point to its cell, so the cell is found by its pair
                    // and its recording's name. Empty places and cells without a result are passed
                    // over.
                    if (!cell || !cell->GetResult() || cell->GetPair().loggerA != leak.pair.loggerA
                        || cell->GetPair().loggerB != leak.pair.loggerB || cell->GetRecordingName() != leak.label)
                        continue;
                    const std::vector<float>& curve = cell->GetResult()->GetCorrelationCurve();
                    ASSERT_TRUE(leak.curve);
                    // The expected thumbnail is made here from the cell's full curve, with the
                    // network's own size and the squared flag of this round.
                    EXPECT_EQ(*leak.curve, CPipeNetwork::ReduceWaveform(curve.data(), int(curve.size()),
                                                                        CPipeNetwork::kCurveWidth,
                                                                        CPipeNetwork::kCurveHeight, squared != 0))
                        << leak.label.constData() << " squared " << squared;
                    ++checked;
                }
            }
        }
        // If no leak had matched a cell, the loops would have compared nothing and passed.
        EXPECT_GT(checked, 0) << "squared " << squared;
    }
}

TEST_F(ExhaustiveWindowTest, OpenTitlesTheWindowStartsTheRunAndPopsUpSignificantPairs)
{
    GetAppSettings()->popupSignificantCorrelations = 1;
    OpenJob();
    // Worked out before the window exists: asked for afterwards it could come out differently, as
    // the window would bear the title itself.
    const QString title = m_document->MakeUniqueFrameTitle(Word(CExhaustiveCorrelationFrame::kWordHighResolutionTitle));
    QList<QByteArray> opened;
    // Open both makes the window and starts its run, so the opener has to be passed in here and
    // not set later. The window is not held by the fixture, hence the QPointer and the delete at
    // the end, which has to come before TearDown deletes the document.
    QPointer<CExhaustiveCorrelationFrame> frame = CExhaustiveCorrelationFrame::Open(
        m_document, CExhaustiveCorrelationView::kHighResolution, nullptr, nullptr,
        [&](CCorrelationGridCell& cell) { opened.append(cell.GetPair().loggerA + "-" + cell.GetPair().loggerB); });
    EXPECT_EQ(frame->windowTitle(), title);
    EXPECT_TRUE(m_document->HasView(frame->GetView()));
    QTRY_VERIFY_WITH_TIMEOUT(frame->GetView()->IsStopped(), 120000);
    EXPECT_FALSE(opened.isEmpty()) << "results in the leak-location range open their pair's window";
    delete frame.data();
}

TEST_F(ExhaustiveWindowTest, StopShowsTheStoppedTextsAndRestartBuildsAFreshMatrix)
{
    CDemoJobMaker::Options options;
    options.seconds = 60.0;
    OpenJob(options);
    // The correlation threads are held busy until the stop, so that no
    // cell (made ahead of the walk or not) can end before it.
    CCorrelationThreadPool::SetSharedThreadCount(1);
    // The pool's one thread runs this task and waits in it for the promise, so every cell's work
    // stays queued behind it. The future is shared because a shared future can be copied along
    // with the lambda. Should an assertion return early, destroying the promise also makes the
    // future ready and lets the thread go.
    std::promise<void> release;
    ASSERT_TRUE(CCorrelationThreadPool::Shared().Post([held = release.get_future().share()] { held.wait(); }));
    CExhaustiveCorrelationFrame* frame = OpenWindow();
    CExhaustiveCorrelationView* view = frame->GetView();
    // The first pair's first recording time, which the walk starts with.
    auto* running = dynamic_cast<CCorrelationGridCell*>(view->GetGrid()->getCell(1, 2));
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(running->IsRunning());
    // Stop is pressed while the thread is still held, and only then is the thread let go; the
    // other way round the cell might finish before the stop reached it.
    frame->GetToolBar()->GetStopAction()->trigger();
    release.set_value();
    EXPECT_EQ(frame->GetStatusText(), Word(CExhaustiveCorrelationView::kWordStoppedStatus));
    EXPECT_TRUE(view->IsStopped());
    // The window counts as stopped at once, but a cell that had started keeps running until its
    // run comes back, and shows the stopped text only then.
    QTRY_VERIFY_WITH_TIMEOUT(!running->IsRunning(), 30000);
    EXPECT_EQ(running->text(), Word(CCorrelationGridCell::kWordStopped));
    EXPECT_FALSE(view->IsRunEnded()) << "a stopped run does not end the matrix";

    frame->GetToolBar()->GetRestartAction()->trigger();
    EXPECT_FALSE(view->IsStopped());
    // Fetched from the grid again, because a restart builds new cells and the pointer taken before
    // it must not be used any more.
    auto* fresh = dynamic_cast<CCorrelationGridCell*>(view->GetGrid()->getCell(1, 2));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsRunning());
    // The fresh run is stopped and waited for and the window closed before the thread count
    // changes, so none of its cells still has work in the pool.
    view->OnStop();
    QTRY_VERIFY_WITH_TIMEOUT(!fresh->IsRunning(), 30000);
    m_frame.reset();
    CCorrelationThreadPool::SetSharedThreadCount(0);
}

// Pipes that lead to no logger are left out of the run; the box counts them,
// in the singular for one.
TEST_F(ExhaustiveWindowTest, TheBoxOfThePipesLeftOutCountsThem)
{
    UseTheWindowsWords();
    const struct
    {
        int spurs;
        const char* told;
    } rows[] = {
        {1, "1 pipe that joins no logger pair was left out."},
        {2, "2 pipes that join no logger pair were left out."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spurs);
        OpenJob();
        // Each spur leads from logger 104 to a join of its own, numbered 100, 101 and so on. The
        // number has the type qint16 so that PipeEnd makes a join of it and not a logger.
        for (int spur = 0; spur < row.spurs; ++spur) {
            PipeRecord pipe;
            pipe.endA = PipeEnd(QByteArray("104"));
            pipe.endB = PipeEnd(qint16(100 + spur));
            pipe.length = 10;
            m_document->GetPipeNetwork().AddPipe(pipe);
        }
        // Made afresh for each case and scripted before the window opens, so that the count of
        // boxes shown below belongs to this case alone.
        tw::test::ScriptedMessages messages;
        messages.expectMessage(QString::fromLatin1(row.told));
        OpenWindow()->GetView()->OnStop();
        EXPECT_TRUE(messages.shown().size() == 1 && messages.shown()[0].text == QLatin1String(row.told));
        // Called by hand to close this window and delete this job before the next case opens its
        // own. The fixture calls it once more at the end, when it finds nothing left to delete.
        TearDown();
    }
}

// Each run places the leaks of its own cells alone: after a Restart, with or
// without runs stopped part of the way through, the layout's export is that
// of one run from start to end.
TEST_F(ExhaustiveWindowTest, AfterStopsAndRestartsTheExportIsThatOfOneWholeRun)
{
    // Every cell of every pair runs, and each that ends asks for its pair's
    // window: the moment to press Stop after a given number of cells.
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    GetAppSettings()->popupSignificantCorrelations = 1;
    OpenJob();
    // Built here and not through OpenWindow, because the opener below has to be set before the run
    // starts.
    m_frame = std::make_unique<CExhaustiveCorrelationFrame>(m_document, CExhaustiveCorrelationView::kHighResolution);
    CExhaustiveCorrelationView* view = m_frame->GetView();
    int cellsBeforeStop = 0; // 0: the run goes to its end
    // Counts down the cells that end. It stays at 0 once it has pressed Stop, so cells that end
    // after that do not press it again, and a run begun with 0 is never stopped.
    view->SetPairWindowOpener([&](CCorrelationGridCell&) {
        if (cellsBeforeStop > 0 && --cellsBeforeStop == 0)
            m_frame->GetToolBar()->GetStopAction()->trigger();
    });
    // Needed beside IsStopped, which turns true as soon as Stop is pressed while started cells may
    // still be on their way back. A restart before they are done would be another case than the
    // one tested here.
    const auto anyCellRunning = [view] {
        CPrintGrid* grid = view->GetGrid();
        for (int row = 1; row < grid->getRowCount(); ++row) {
            for (int column = 0; column < grid->getColumnCount(); ++column) {
                auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(row, column));
                if (cell && cell->IsRunning())
                    return true;
            }
        }
        return false;
    };
    const auto exported = [this](const QString& name) {
        EXPECT_TRUE(m_document->WriteTopographyFile(m_folder.filePath(name)));
        return m_folder.read(name);
    };
    view->Start();
    WaitForTheEnd();
    // The export of the first, undisturbed run is the measure for all later ones; it must hold
    // leaks, or equal files would say nothing.
    const QByteArray whole = exported(QStringLiteral("whole.twt"));
    ASSERT_FALSE(m_document->GetPipeNetwork().leakResults.isEmpty());

    const struct
    {
        const char* what;
        std::vector<int> stops; // cells that end before each Stop
    } cases[] = {
        {"Restart after the run ended", {}},
        {"Stop and Restart twice, part of the way through", {2, 3}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // With stops 2 and 3 the sequence is: restart, stop after two cells, restart, stop after
        // three, and then a restart that runs to the end. By then the countdown has reached 0, so
        // the last run is not stopped.
        for (const int cells : row.stops) {
            cellsBeforeStop = cells;
            m_frame->GetToolBar()->GetRestartAction()->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(view->IsStopped() && !anyCellRunning(), 120000);
            // These two checks make sure of the situation wanted: the run was cut short, and it
            // had already left leaks in the document that the next run must not keep.
            ASSERT_FALSE(view->IsRunEnded()) << "stopped before its end";
            ASSERT_FALSE(m_document->GetPipeNetwork().leakResults.isEmpty()) << "the stopped run placed leaks";
        }
        m_frame->GetToolBar()->GetRestartAction()->trigger();
        WaitForTheEnd();
        EXPECT_EQ(exported(QStringLiteral("again.twt")).toStdString(), whole.toStdString());
    }
}

// Rows that run side by side end in any order: with one correlation thread
// taking the runs as they come, every row's first recording time ends
// before any row's second. The export is still that of one thread's walk,
// pair after pair, each pair's times along its row.
TEST_F(ExhaustiveWindowTest, RowsEndingInAnyOrderExportTheLeaksOfOneThreadsWalk)
{
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob();
    // Sets the mode before the window opens, waits, exports, and closes the window before the next
    // round. Both exports come from the same document, so the second run also has to replace the
    // leaks of the first.
    const auto exported = [this](bool multiThread, const QString& name) {
        GetAppSettings()->useMultiThread = multiThread ? 1 : 0;
        OpenWindow();
        WaitForTheEnd();
        EXPECT_TRUE(m_document->WriteTopographyFile(m_folder.filePath(name)));
        m_frame.reset();
        return m_folder.read(name);
    };
    const QByteArray walked = exported(false, QStringLiteral("walked.twt"));
    // Guards against two equal exports that both lack leaks.
    ASSERT_TRUE(walked.contains("[Leaks]"));
    // The count is changed while no window is open and set back the same way, as the lambda has
    // closed its window by the time it returns.
    CCorrelationThreadPool::SetSharedThreadCount(1);
    const QByteArray sideBySide = exported(true, QStringLiteral("side-by-side.twt"));
    CCorrelationThreadPool::SetSharedThreadCount(0);
    EXPECT_EQ(sideBySide.toStdString(), walked.toStdString());
}

TEST_F(ExhaustiveWindowTest, TheDeviceWatchRestsWhileCellsRun)
{
    bool watching = true;
    // The first hook suspends the watch and the second resumes it. Both refer to a local variable,
    // so the previous hooks must be back in place before the test returns; the fixture closes the
    // window only after that.
    const tw::sound::DeviceWatchHooks previous =
        tw::sound::SetDeviceWatchHooks({[&](const void*) { watching = false; }, [&](const void*) { watching = true; }});
    OpenJob();
    CExhaustiveCorrelationFrame* frame = OpenWindow();
    // Checked straight after the start, without any event processed: the suspension belongs to
    // starting the run, not to a later step of it.
    EXPECT_FALSE(watching) << "suspended as the first cell starts";
    frame->OnStop();
    EXPECT_TRUE(watching) << "back on a stop";
    frame->OnRestart();
    EXPECT_FALSE(watching);
    WaitForTheEnd();
    EXPECT_TRUE(watching) << "back at the end of the run";
    tw::sound::SetDeviceWatchHooks(previous);
}

// Every pair the matrix's cells name, row by row (the pipe cell's, the
// average cell's, each correlation cell's), and the texts of its failed
// cells.
QStringList NamesInTheMatrix(CPrintGrid& grid)
{
    QStringList names;
    for (int row = 1; row < grid.getRowCount(); ++row) {
        for (int column = 0; column < grid.getColumnCount(); ++column) {
            // A place without a cell gives null, and so does a cast from null; such places, like
            // cells of another type, reach the final branch and are skipped.
            tw::grid::GridCellBase* cell = grid.getCell(row, column);
            CLoggerPair pair;
            if (auto* pipe = dynamic_cast<CCorrelationPipeGridCell*>(cell)) {
                pair = pipe->GetPair();
            } else if (auto* average = dynamic_cast<CCorrelationAverageGridCell*>(cell)) {
                pair.loggerA = average->GetFirstLogger();
                pair.loggerB = average->GetSecondLogger();
            } else if (auto* correlation = dynamic_cast<CCorrelationGridCell*>(cell)) {
                pair = correlation->GetPair();
                // For a cell that failed or was stopped, its text goes into the list before its
                // pair's name, so a name left behind inside the text would show up as a
                // difference.
                if (!correlation->IsFinished())
                    names << correlation->text();
            } else {
                continue;
            }
            names << tw::text::decodeCp1252(pair.loggerA + " - " + pair.loggerB);
        }
    }
    return names;
}

// Loggers renamed on the layout while the matrix is open, and the rename
// undone: every cell names its pair as the layout does, a failed cell's
// text too, and the leaks keep the order of the run's walk.
TEST_F(ExhaustiveWindowTest, NamesThePairsAsTheyAreAfterARenameAndItsUndoing)
{
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob(ShortJob());
    UseTheWindowsWords();
    // The pair 101-102 fails, naming itself in its cell.
    m_document->GetPipeNetwork().pipes[0].soundVelocity = 0.0f;
    tw::test::ScriptedMessages messages;
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    // OpenWindow makes the frame directly and does not add its view to the document. Without this
    // call the view would not be among those the document tells of the rename.
    m_document->AddView(view);
    WaitForTheEnd();
    ShowAtTheDefaultSize();
    CPrintGrid& grid = *view->GetGrid();
    const QStringList before = NamesInTheMatrix(grid);
    ASSERT_TRUE(before.contains(QStringLiteral("101 -> 102 failed: no sound velocity")))
        << before.join(QStringLiteral(" | ")).toStdString();
    // A copy, unlike the reference taken later: the rename changes the names inside the document's
    // list, and the old ones are needed to work out what is expected.
    const QList<LeakResult> leaks = m_document->GetPipeNetwork().leakResults;
    ASSERT_FALSE(leaks.isEmpty());

    // 102's pairs come first in the walk and found leaks: their places in
    // it follow the rename.
    const tw::document::LoggerRenames renames {{"101", "Z1"}, {"102", "Z2"}};
    // Replaces the numbers wherever they occur, within a failed cell's text too: "101 -> 102
    // failed: no sound velocity" becomes "Z1 -> Z2 failed: no sound velocity".
    QStringList renamed = before;
    renamed.replaceInStrings(QStringLiteral("101"), QStringLiteral("Z1"));
    renamed.replaceInStrings(QStringLiteral("102"), QStringLiteral("Z2"));
    ASSERT_TRUE(m_document->ChangeLoggerIdentities(renames));
    EXPECT_EQ(NamesInTheMatrix(grid), renamed);
    tw::test::SavePicture(*m_frame, QStringLiteral("exhaustive-window-renamed"));
    // A change of display mode ends the run again: the leaks stay in the
    // order of the walk, under their new names.
    view->UpdateCellHighlights();
    const QList<LeakResult>& renamedLeaks = m_document->GetPipeNetwork().leakResults;
    ASSERT_EQ(renamedLeaks.size(), leaks.size());
    // Compared place by place, so this checks the order of the leaks as well as their names. Had
    // the order been worked out from the names the walk began with, the renamed pairs would no
    // longer be found in it.
    for (qsizetype i = 0; i < leaks.size(); ++i) {
        const CLoggerPair expected = tw::document::RenamedPair(leaks[i].pair, renames);
        EXPECT_EQ(renamedLeaks[i].pair.loggerA + '-' + renamedLeaks[i].pair.loggerB,
                  expected.loggerA + '-' + expected.loggerB) << i;
        EXPECT_EQ(renamedLeaks[i].label, leaks[i].label) << i;
    }

    // Undone: the loggers left with nothing under the new names may go.
    messages.expectMessage(QStringLiteral("Z1"), tw::ui::IDYES);
    messages.expectMessage(QStringLiteral("Z2"), tw::ui::IDYES);
    ASSERT_TRUE(m_document->ChangeLoggerIdentities({{"Z1", "101"}, {"Z2", "102"}}));
    EXPECT_EQ(NamesInTheMatrix(grid), before);
    tw::test::SavePicture(*m_frame, QStringLiteral("exhaustive-window-rename-undone"));
}

TEST_F(ExhaustiveWindowTest, AJobWithoutRecordingsEndsAtOnceWithAMessage)
{
    CDemoJobMaker::Options options;
    options.withRecordings = false;
    OpenJob(options);
    tw::test::ScriptedMessages messages;
    // Scripted before the window opens, because the message comes during the start itself.
    messages.expectMessage(Word(CExhaustiveCorrelationView::kWordNoRecordings));
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    // There is no wait here: the run must be over by the time OpenWindow returns. It counts as
    // stopped but not as ended, although the status line reads finished as after a full run.
    EXPECT_TRUE(view->IsStopped());
    EXPECT_FALSE(view->IsRunEnded());
    EXPECT_EQ(m_frame->GetStatusText(), Word(CExhaustiveCorrelationView::kWordFinished));
}

TEST_F(ExhaustiveWindowTest, HeadingClicksPassAColumnsResultsToTheRows)
{
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob();
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    WaitForTheEnd();
    CPrintGrid* grid = view->GetGrid();
    auto* average = dynamic_cast<CCorrelationAverageGridCell*>(grid->getCell(1, 1));
    ASSERT_NE(average, nullptr);
    // After the run the rows show the result of the first recording time.
    ASSERT_TRUE(average->GetSelectedText().startsWith(QStringLiteral("(1) ")));
    view->RefreshColumnResults(1);
    EXPECT_TRUE(average->GetSelectedText().startsWith(QStringLiteral("(1) "))) << "columns 0 and 1 pass nothing";
    // Columns 0 and 1 are the pipe and the average, so column 3 is the second recording time and
    // its results are marked (2).
    view->RefreshColumnResults(3);
    EXPECT_TRUE(average->GetSelectedText().startsWith(QStringLiteral("(2) ")));

    // A display-mode change sorts and tells the document again.
    QComboBox* list = m_frame->GetToolBar()->GetDisplayModeList();
    // Setting the index from code does not make a QComboBox emit activated, which reports a choice
    // by the user, so the signal is emitted here by hand.
    list->setCurrentIndex(1);
    emit list->activated(1);
    EXPECT_EQ(GetAppSettings()->exhaustiveCorrelationDisplayMode, 1);
    EXPECT_EQ(m_frame->GetStatusText(), Word(CExhaustiveCorrelationView::kWordFinished));
    // Every graph kind draws.
    QImage image(600, 200, QImage::Format_RGB32);
    // Drawing straight onto an image reaches each graph kind without showing the window. The
    // setting is read while drawing, so changing it between rounds is enough.
    for (int mode : {0, 1, 2}) {
        GetAppSettings()->exhaustiveCorrelationDisplayMode = mode;
        QPainter painter(&image);
        EXPECT_TRUE(grid->getCell(1, 2)->draw(painter, 1, 2, QRect(0, 0, 120, 40)));
        EXPECT_TRUE(grid->getCell(1, 0)->draw(painter, 1, 0, QRect(0, 40, 300, 40)));
    }
}

TEST_F(ExhaustiveWindowTest, ThePrintedMatrixCarriesItsFooterAndTheScrollLockHoldsTheGrid)
{
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob();
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    WaitForTheEnd();
    const QString pdf = m_folder.filePath(QStringLiteral("matrix.pdf"));
    ASSERT_TRUE(tw::print::printToPdf(*view->GetGrid(), pdf));
    // A rough check that a document with content was written; what stands on the page is read back
    // in the tests that follow.
    EXPECT_GT(QFile(pdf).size(), 1000);

    CPrintGrid* grid = view->GetGrid();
    // Made too small for the rows, so that the scroll bar has somewhere to go; the check of its
    // maximum makes sure of that, as a bar without a range would stay at 0 unlocked too.
    grid->resize(200, 60);
    m_frame->show();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    grid->SetScrollLock(true);
    // Three pixels above the bar's lower end, where a click would normally scroll down.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
    EXPECT_EQ(bar->value(), 0) << "a scroll-bar click does not move a locked grid";
    grid->SetScrollLock(false);
}

// The demo matrix on paper, from a window of the default size and from a
// wide one alike: one page turned the way the matrix fits, filled across or
// down, every heading and pair inside the printable area above the footer,
// no text smaller than a legible size.
TEST_F(ExhaustiveWindowTest, ThePrintedMatrixFillsItsPageLegiblyWithNothingCutOff)
{
    if (!tw::test::PrintedPage::ToolsFound())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to read the printed page back";
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob();
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    WaitForTheEnd();
    CPrintGrid* grid = view->GetGrid();
    // The headings are split at blanks because the page is read back as single words, each with
    // its box.
    QStringList texts;
    for (int column = 0; column < grid->getColumnCount(); ++column)
        texts << grid->getItemText(0, column).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(grid->getColumnCount(), 3);
    for (int row = 1; row < grid->getRowCount(); ++row) {
        const auto* pipe = dynamic_cast<CCorrelationPipeGridCell*>(grid->getCell(row, 0));
        ASSERT_NE(pipe, nullptr);
        texts << tw::text::decodeCp1252(pipe->GetPair().loggerA) << tw::text::decodeCp1252(pipe->GetPair().loggerB);
    }
    QRect firstMatrix;
    // The narrow window comes first and its matrix is kept, to be compared with the one printed
    // from the wide window.
    for (const QSize window : {QSize(750, 400), QSize(1600, 400)}) {
        SCOPED_TRACE(window.width());
        m_frame->resize(window);
        m_frame->show();
        QApplication::processEvents();
        const QString pdf = m_folder.filePath(QStringLiteral("matrix%1.pdf").arg(window.width()));
        ASSERT_TRUE(tw::print::printToPdf(*grid, pdf));
        const tw::test::PrintedPage page(pdf, 1, 60);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(tw::test::PrintedPage(pdf, 2, 60).isNull()) << "one page";
        EXPECT_GT(page.size().width(), page.size().height()) << "landscape: the matrix is wider than high";
        if (qEnvironmentVariableIsSet("TW_KEEP_PRINT_PAGES"))
            page.image().save(QStringLiteral("/tmp/matrix%1.png").arg(window.width()));

        // Nothing is printed with this one; it is asked only for the default page margins, in
        // points, the unit the page's size is in.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QRectF paper(QPointF(0, 0), page.size());
        const QRectF printable = paper.marginsRemoved(printer.pageLayout().margins(QPageLayout::Point));
        // Millimetres to points: 72 points make an inch of 25.4 mm, so a footer of 10 mm would
        // take 28.3 points.
        const double footer = CPrintGrid::kLogoHeightMm * 72.0 / 25.4;
        const QRectF matrixArea = printable.adjusted(0, 0, 0, -footer);
        // One pixel of slack on each side for strokes that fall partly into the next pixel.
        EXPECT_TRUE(page.toPixels(printable).adjusted(-1, -1, 1, 1).contains(page.inkBounds())) << "inside the margins";
        // Measured in the area above the footer, less 2 points at its lower edge, so that the
        // footer's own ink does not count as part of the matrix.
        const QRect matrix = page.inkBounds(page.toPixels(matrixArea.adjusted(0, 0, 0, -2)));
        const QRect area = page.toPixels(matrixArea);
        // One direction is enough, since the matrix keeps its proportions and the first side to
        // reach the edge stops the other from growing. The 0.85 leaves room for widths and heights
        // that do not come out even.
        EXPECT_TRUE(matrix.width() >= 0.85 * area.width() || matrix.height() >= 0.85 * area.height())
            << matrix.width() << " x " << matrix.height() << " of " << area.width() << " x " << area.height();
        // Empty in the first round, when there is nothing to compare with yet.
        if (!firstMatrix.isEmpty()) {
            EXPECT_EQ(matrix, firstMatrix) << "the window's width does not change the paper";
        }
        firstMatrix = matrix;

        QStringList missing = texts;
        // Words in the footer are passed over. removeAll takes out each copy of a word, as a
        // logger stands in the list once for every pair it belongs to; a text cut off on the page
        // would match nothing and be left in the list.
        for (const tw::test::PrintedPage::Word& word : page.words()) {
            if (word.box.bottom() > matrixArea.bottom())
                continue;
            missing.removeAll(word.text);
            EXPECT_TRUE(printable.contains(word.box)) << word.text.toStdString();
            // A word's box spans its font's ascent and descent, some 1.1 to
            // 1.2 times the font's size.
            EXPECT_GE(word.box.height(), 1.1 * tw::grid::GridCtrl::kLegiblePoints) << word.text.toStdString();
        }
        EXPECT_EQ(missing, QStringList()) << "every heading and logger printed whole";
    }
}

// Eight recording times are too many to print legibly across one page: the
// recording columns go over pages side by side, each led by the pair and
// average columns, each recording time printed once.
TEST_F(ExhaustiveWindowTest, APrintedMatrixOfManyRecordingTimesSpreadsThemOverPagesLedByThePairs)
{
    if (!tw::test::PrintedPage::ToolsFound())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to read the printed pages back";
    CDemoJobMaker::Options options;
    options.recordingCount = 8;
    options.seconds = 2.0;
    OpenJob(options);
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    WaitForTheEnd();
    CPrintGrid* grid = view->GetGrid();
    // All eight recording times have a column, so a number absent from the pages was lost in
    // printing and not in the run.
    ASSERT_EQ(grid->getColumnCount(), CPrintGrid::kFirstRecordingColumn + 8);
    const QString pdf = m_folder.filePath(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(tw::print::printToPdf(*grid, pdf));
    const auto* firstPipe = dynamic_cast<CCorrelationPipeGridCell*>(grid->getCell(1, 0));
    ASSERT_NE(firstPipe, nullptr);
    const QString firstLogger = tw::text::decodeCp1252(firstPipe->GetPair().loggerA);
    QStringList numbers;
    int pages = 0;
    // Pages are read until one does not exist. After page 1 the counter becomes 1 and page 2 is
    // asked for; with two pages it stands at 2 when page 3 is found missing, so it ends as the
    // number of pages.
    for (tw::test::PrintedPage page(pdf, 1, 30); !page.isNull(); page = tw::test::PrintedPage(pdf, ++pages + 1, 30)) {
        SCOPED_TRACE(pages + 1);
        bool pairShown = false;
        // Starts at the foot of the page and moves up to the topmost word, which is on the heading
        // line.
        double headingTop = page.size().height();
        for (const tw::test::PrintedPage::Word& word : page.words()) {
            pairShown = pairShown || word.text == firstLogger;
            headingTop = std::min(headingTop, word.box.top());
            EXPECT_GE(word.box.height(), 1.1 * tw::grid::GridCtrl::kLegiblePoints) << word.text.toStdString();
        }
        EXPECT_TRUE(pairShown);
        // The headings' numbers, left to right.
        std::map<double, QString> headings;
        for (const tw::test::PrintedPage::Word& word : page.words()) {
            // A heading's number is a word that begins with a bracket and lies within 2 points of
            // the topmost one; this leaves out bracketed results further down, such as the average
            // cell's. Keying by the left edge sorts the headings from left to right.
            if (word.box.top() < headingTop + 2 && word.text.startsWith(QLatin1Char('(')))
                headings[word.box.left()] = word.text;
        }
        for (const auto& [left, text] : headings)
            numbers << text;
    }
    EXPECT_GT(pages, 1);
    // The numbers are gathered over all pages in turn, so this one comparison finds a recording
    // time that is missing, printed twice or out of order.
    EXPECT_EQ(numbers, QStringList({"(1)", "(2)", "(3)", "(4)", "(5)", "(6)", "(7)", "(8)"}));
}

// Seven more loggers along a pipe from 104 make 11 loggers: 55 pairs under
// the all-pairs rule.
void AddSevenLoggersAlongAPipe(CBellvaneDoc& document)
{
    // The loggers get the ids 201 to 207 and hang in a chain, each on the one before. Eleven
    // loggers make 11 * 10 / 2 = 55 pairs, the number the tests look for in the question.
    CLoggerMap& loggers = document.GetLoggerMap();
    CPipeNetwork& network = document.GetPipeNetwork();
    QByteArray previous = "104";
    for (int i = 0; i < 7; ++i) {
        const QByteArray id = QByteArray::number(201 + i);
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(id, logger);
        logger->onLayout = 1;
        // Each new logger is given the recording logger 101 made at that time, so its pairs have
        // something to correlate.
        logger->SetRecording("Mar 05 2026, 02:00:00AM", loggers.FindLogger("101")->FindRecording("Mar 05 2026, 02:00:00AM"));
        PipeRecord pipe;
        pipe.length = 100.0f;
        // The velocity is given here and marked as not taken from the database.
        pipe.soundVelocity = 1300.0f;
        pipe.materialId = 3;
        pipe.velocityFromDatabase = 0;
        pipe.endA = PipeEnd(previous);
        pipe.endB = PipeEnd(id);
        network.AddPipe(pipe);
        previous = id;
    }
}

TEST_F(ExhaustiveWindowTest, ManyPairsUnderTheAllPairsRuleAskFirst)
{
    GetAppSettings()->allLoggerPairsIfPipeLayout = 1;
    OpenJob();
    AddSevenLoggersAlongAPipe(*m_document);
    tw::test::ScriptedMessages messages;
    // The question has to mention the 55 pairs and is answered No. The run must then leave the
    // grid with its heading row alone.
    messages.expectMessage(QStringLiteral("55"), tw::ui::IDNO);
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    EXPECT_TRUE(view->IsStopped());
    EXPECT_EQ(view->GetGrid()->getRowCount(), 1) << "no row was set up";
}

TEST_F(ExhaustiveWindowTest, AnUnattendedRunGoesOnPastTheManyPairsQuestion)
{
    GetAppSettings()->allLoggerPairsIfPipeLayout = 1;
    OpenJob();
    AddSevenLoggersAlongAPipe(*m_document);
    // Stands in for the message boxes and writes them to standard error, which is captured around
    // the start. It is a local object, so the previous service has to be put back before the test
    // returns.
    tw::ui::HeadlessMessageService headless;
    tw::ui::MessageService* previous = tw::ui::setMessageService(&headless);
    ::testing::internal::CaptureStderr();
    CExhaustiveCorrelationView* view = OpenWindow()->GetView();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    tw::ui::setMessageService(previous);
    EXPECT_NE(errors.find("55"), std::string::npos) << "the question is logged: " << errors;
    EXPECT_FALSE(view->IsStopped()) << "and answered Yes";
    // 55 pairs and the heading row. The rows are there already, and the run is stopped at once
    // because its results are of no interest here.
    EXPECT_EQ(view->GetGrid()->getRowCount(), 56);
    view->OnStop();
}


// A logger that recorded at another rate cannot be correlated with the rest:
// its pairs fail with the failed text and the reason in their cells, the others finish,
// and the run shows one box for each such pair when it ends.
TEST_F(ExhaustiveWindowTest, PairsOfTwoSampleRatesFailAndAreReportedAtTheEnd)
{
    // The rate is changed between opening the job and opening the window, so the run finds the
    // pair mismatched from its start.
    OpenJob(ShortJob());
    SetSampleRate("104", 9600);
    UseTheWindowsWords();
    m_settings.SetWord(kWordMixedSampleRates,
                       "Loggers %s and %s cannot be correlated: logger %s recorded at %d Hz, logger %s at %d Hz.");

    tw::ui::HeadlessMessageService headless;
    tw::ui::MessageService* previous = tw::ui::setMessageService(&headless);
    ::testing::internal::CaptureStderr();
    OpenWindow(CExhaustiveCorrelationView::kLowResolution);
    WaitForTheEnd();
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    tw::ui::setMessageService(previous);

    CPrintGrid* grid = m_frame->GetView()->GetGrid();
    int refused = 0;
    int finished = 0;
    for (int row = 1; row < grid->getRowCount(); ++row) {
        // The short job has one recording time, so column 2 is the only one with correlation
        // cells.
        auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(row, 2));
        ASSERT_NE(cell, nullptr) << row;
        const bool with104 = cell->GetPair().loggerA == "104" || cell->GetPair().loggerB == "104";
        if (with104) {
            ++refused;
            // A refused cell is neither running nor finished; its text gives the brief reason, and
            // the tooltip begins with the same text and goes on with the rates.
            EXPECT_FALSE(cell->IsFinished());
            EXPECT_EQ(cell->text(), FailedText(cell->GetPair()) + QStringLiteral(": sample rates differ"));
            EXPECT_TRUE(cell->toolTip().startsWith(cell->text())
                        && cell->toolTip().contains(QStringLiteral("at 9600 Hz")))
                << cell->toolTip().toStdString();
        } else {
            ++finished;
            EXPECT_TRUE(cell->IsFinished()) << row;
        }
    }
    m_frame->resize(900, 1000);
    EXPECT_TRUE(tw::test::SavePicture(*m_frame, QStringLiteral("exhaustive-failed-cells")));
    EXPECT_GT(refused, 0);
    EXPECT_GT(finished, 0);
    // The boxes are counted in the captured output: as many as there are refused cells means one
    // for each pair, neither left out nor repeated.
    EXPECT_EQ(errors.count("cannot be correlated"), refused) << errors.toStdString();
    EXPECT_EQ(errors.count("at 9600 Hz"), refused) << errors.toStdString();
}

// A clicked cell's result in the status bar names its pair once, a failed
// cell's with its reason in brief; a window too narrow for it ends the text
// in "…" and shows the whole where the mouse rests on the pane.
TEST_F(ExhaustiveWindowTest, AClickedCellsResultNamesItsPairOnceAndEndsInAnEllipsisWhereItIsCut)
{
    OpenJob(ShortJob());
    SetSampleRate("104", 9600);
    UseTheWindowsWords();
    tw::ui::HeadlessMessageService headless;
    tw::ui::MessageService* previous = tw::ui::setMessageService(&headless);
    ::testing::internal::CaptureStderr();
    OpenWindow(CExhaustiveCorrelationView::kLowResolution);
    WaitForTheEnd();
    ::testing::internal::GetCapturedStderr();
    tw::ui::setMessageService(previous);
    ShowAtTheDefaultSize();

    CPrintGrid& grid = *m_frame->GetView()->GetGrid();
    const auto panes = m_frame->findChildren<tw::ui::ElidedLabel*>();
    ASSERT_EQ(panes.size(), 2);
    // findChildren does not tell which pane is which, so they are told apart by what they hold:
    // the one with the frame's status text is the status pane.
    tw::ui::ElidedLabel* resultPane = panes[0]->FullText() == m_frame->GetStatusText() ? panes[1] : panes[0];
    // A real mouse click at the centre of the cell, in the viewport's coordinates; the window
    // therefore has to be shown and laid out before this is used.
    const auto click = [&](int row, int column) {
        const QRect place = grid.visualRect(grid.model()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, place.center());
        return m_frame->GetResultText();
    };
    const auto fits = [](const tw::ui::ElidedLabel& pane) {
        return QFontMetrics(pane.font()).horizontalAdvance(pane.text()) <= pane.contentsRect().width();
    };
    int failedRow = 0;
    bool sawFinished = false;
    for (int row = 1; row < grid.getRowCount(); ++row) {
        SCOPED_TRACE(row);
        auto* cell = dynamic_cast<CCorrelationGridCell*>(grid.getCell(row, 2));
        ASSERT_NE(cell, nullptr);
        const QString pair = tw::text::decodeCp1252(cell->GetPair().loggerA + " -> " + cell->GetPair().loggerB);
        const QString result = click(row, 2);
        // Both kinds of result begin with the pair, and a failed cell's own text does so already;
        // putting the pair in front of that text again would make this 2.
        EXPECT_EQ(result.count(pair), 1) << result.toStdString();
        if (cell->IsFinished()) {
            sawFinished = true;
            EXPECT_TRUE(result.startsWith(pair + QStringLiteral(" = ") + cell->text())) << result.toStdString();
        } else {
            failedRow = row;
            EXPECT_EQ(result, FailedText(cell->GetPair()) + QStringLiteral(": sample rates differ"));
            EXPECT_TRUE(tw::test::SavePicture(*m_frame, QStringLiteral("exhaustive-status-failed-cell")));
        }
        EXPECT_TRUE(fits(*resultPane));
    }
    // Both kinds of cell must have been met, or half of the checks in the loop never ran. The last
    // failed row is used again below.
    ASSERT_TRUE(failedRow > 0 && sawFinished);

    // Too narrow for the failed cell's result.
    click(failedRow, 2);
    m_frame->resize(CExhaustiveCorrelationFrame::kDefaultWidth / 4, CExhaustiveCorrelationFrame::kDefaultHeight);
    QApplication::processEvents();
    // The frame gives the full text however narrow the pane is. What the pane shows, less its one
    // ellipsis character, must be a beginning of that text.
    const QString whole = m_frame->GetResultText();
    EXPECT_TRUE(resultPane->text().endsWith(QChar(0x2026))) << resultPane->text().toStdString();
    EXPECT_TRUE(whole.startsWith(resultPane->text().chopped(1))) << resultPane->text().toStdString();
    EXPECT_TRUE(fits(*resultPane));
    EXPECT_EQ(resultPane->toolTip(), whole);
    EXPECT_TRUE(tw::test::SavePicture(*m_frame, QStringLiteral("exhaustive-status-narrow")));
}

// The status line's two panes share its room: both texts show whole where
// they fit side by side, a text ends in "…" only where the other pane has
// no room to spare, and the run's state keeps its pane whole beside a long
// result while it needs no more than half the line.
TEST_F(ExhaustiveWindowTest, TheStatusLineCutsATextOnlyWhereTheOtherPaneHasNoRoomToSpare)
{
    OpenJob(ShortJob());
    UseTheWindowsWords();
    // Made without starting a run, so that nothing but the test writes into the two panes.
    m_frame = std::make_unique<CExhaustiveCorrelationFrame>(m_document, CExhaustiveCorrelationView::kLowResolution);
    const auto panes = m_frame->findChildren<tw::ui::ElidedLabel*>();
    ASSERT_EQ(panes.size(), 2);
    // A cell the tables refused, in the words its result shows.
    const QString refused = FailedText({"101", "102", {}}) + QStringLiteral(": materials database incomplete");
    const QString finished = Word(CExhaustiveCorrelationView::kWordFinished);
    const QString started = Word(CExhaustiveCorrelationView::kWordStarted) + QStringLiteral(" 101 -> 102");
    // The pairs range from texts that fit at the default size to a result and a state each too
    // long for a narrow line, with an empty result last.
    const struct
    {
        QString result;
        QString status;
    } lines[] = {
        {refused, finished},
        {refused + QStringLiteral(", ") + refused, finished},
        {QStringLiteral("101 -> 102 = 87 , 90.00 m"), started},
        {refused, started},
        {QString(), Word(CExhaustiveCorrelationView::kWordStarted) +
                        QStringLiteral(" LOGGER-WITH-A-LONG-NAME -> LOGGER-WITH-A-LONGER-NAME")},
    };
    // Texts given before the window shows are placed at its first size.
    m_frame->SetResultText(lines[0].result);
    m_frame->SetStatusText(lines[0].status);
    m_frame->resize(CExhaustiveCorrelationFrame::kDefaultWidth, CExhaustiveCorrelationFrame::kDefaultHeight);
    m_frame->show();
    QApplication::processEvents();
    for (const tw::ui::ElidedLabel* pane : panes)
        EXPECT_EQ(pane->text(), pane->FullText()) << "at the default size";
    for (const auto& line : lines) {
        m_frame->SetResultText(line.result);
        m_frame->SetStatusText(line.status);
        // 71 widths for each pair of texts, from far too narrow to more than enough, so the change
        // from cut to whole is passed in small steps.
        for (int width = 200; width <= 1600; width += 20) {
            SCOPED_TRACE((line.result + " | " + line.status + " at " + QString::number(width)).toStdString());
            m_frame->resize(width, CExhaustiveCorrelationFrame::kDefaultHeight);
            QApplication::processEvents();
            tw::ui::ElidedLabel* resultPane = panes[0]->FullText() == line.result ? panes[0] : panes[1];
            tw::ui::ElidedLabel* statusPane = resultPane == panes[0] ? panes[1] : panes[0];
            // The room is what the two panes have together at this width, whatever the layout
            // keeps for itself around them.
            const int room = resultPane->width() + statusPane->width();
            const bool resultWhole = resultPane->text() == line.result;
            const bool statusWhole = statusPane->text() == line.status;
            if (resultPane->WholeTextWidth() + statusPane->WholeTextWidth() <= room) {
                EXPECT_TRUE(resultWhole && statusWhole) << resultPane->text().toStdString() << " | "
                                                        << statusPane->text().toStdString();
            }
            // A cut text is allowed only while the other pane needs all the width it has. If that
            // pane were wider than its text, the cut one could have had the difference.
            if (!resultWhole) {
                EXPECT_GE(statusPane->WholeTextWidth(), statusPane->width()) << "room free beside a cut result";
            }
            if (!statusWhole) {
                EXPECT_GE(resultPane->WholeTextWidth(), resultPane->width()) << "room free beside a cut state";
            }
            // The state takes precedence up to half of the line: with 400 pixels of room, a state
            // of 180 must be whole even beside a result of 600.
            if (statusPane->WholeTextWidth() <= room / 2) {
                EXPECT_TRUE(statusWhole) << statusPane->text().toStdString();
            }
        }
    }
}

// The pipe-materials database cannot be read, so no pair can be set up:
// each pair's cell leads with the reason in brief, whole at the window's
// default size, and where the mouse rests on it the whole reason shows,
// the database's file named.
TEST_F(ExhaustiveWindowTest, ACellRefusedForTheDatabaseReadsAtTheDefaultSizeAndNamesTheFileWhereTheMouseRests)
{
    OpenJob(ShortJob());
    UseTheWindowsWords();
    const QString database = m_folder.filePath(QStringLiteral("Pipe materials/pipe data.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(database).path()));
    // A file that is no database: the driver is given it and cannot read it.
    QFile noDatabase(database);
    ASSERT_TRUE(noDatabase.open(QIODevice::WriteOnly));
    ASSERT_EQ(noDatabase.write(QByteArray(4096, 'x')), 4096);
    noDatabase.close();
    // Takes effect only after the job has been opened, so opening it still had tables to read;
    // from here to the end of the test the database is the file of x bytes.
    const tw::test::ScopedPipeDatabase unreadable(database);
    tw::ui::HeadlessMessageService headless;
    tw::ui::MessageService* previous = tw::ui::setMessageService(&headless);
    OpenWindow(CExhaustiveCorrelationView::kLowResolution);
    WaitForTheEnd();
    tw::ui::setMessageService(previous);
    ShowAtTheDefaultSize();

    CPrintGrid* grid = m_frame->GetView()->GetGrid();
    ASSERT_GT(grid->getRowCount(), 1);
    for (int row = 1; row < grid->getRowCount(); ++row) {
        SCOPED_TRACE(row);
        // Column 0, where a pair that could be set up has its pipe cell.
        auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(row, 0));
        ASSERT_NE(cell, nullptr) << "the refused pair's cell stands in its pipe's place";
        const QString failed = FailedText(cell->GetPair()) + QStringLiteral(": ");
        EXPECT_EQ(cell->text(), failed + QStringLiteral("materials database unreadable"));
        EXPECT_TRUE(ShowsWhole(*grid, row, 0)) << cell->text().toStdString();
        // The driver's reason, as the box that told of it gave it.
        const QString unreadable =
            failed + QStringLiteral("the pipe-materials database \"%1\" could not be read: ").arg(database);
        // The tooltip names the file and then gives the driver's own words; the wording looked for
        // below is SQLite's for a file without its header.
        EXPECT_TRUE(cell->toolTip().startsWith(unreadable)) << cell->toolTip().toStdString();
        EXPECT_TRUE(cell->toolTip().contains(QStringLiteral("file is not a database"))) << cell->toolTip().toStdString();
    }

    const QRect first = grid->visualRect(grid->model()->index(1, 0));
    // The event is sent straight to the viewport, which spares the test the wait for a resting
    // mouse. It carries the point twice, in the viewport's coordinates and in those of the screen.
    QHelpEvent rest(QEvent::ToolTip, first.center(), grid->viewport()->mapToGlobal(first.center()));
    QApplication::sendEvent(grid->viewport(), &rest);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), grid->getCell(1, 0)->toolTip());
    EXPECT_TRUE(tw::test::SavePicture(*m_frame, QStringLiteral("exhaustive-database-unreadable")));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Qt shows a tooltip in a top-level window of its own derived from QLabel, so it is
        // missing from the frame's picture and is looked for among the top-level widgets.
        if (window->isVisible() && window->inherits("QLabel"))
            EXPECT_TRUE(tw::test::SavePicture(*window, QStringLiteral("exhaustive-database-unreadable-tooltip")));
    }
    // Taken down so that it does not stay visible into the next test.
    QToolTip::hideText();
}

// ---- Pairs that cannot be correlated, in an unattended run ------------------

struct RefusalCase
{
    // Becomes the last part of the test's name, so it may hold letters and digits but no blanks.
    const char* name;
    CDemoJobMaker::Options options;
    // Changes the job before the run starts, and once it has started (as a
    // user editing the job while the matrix runs).
    std::function<void(CBellvaneDoc&)> before;
    // Called straight after the window has started its run and before any further event is
    // processed, so the first pair is under way and later ones meet the changed job.
    std::function<void(CBellvaneDoc&)> during;
    // The pair, in either order, and how the reason it is named with begins;
    // the reason as its cell shows it.
    QByteArray loggerA;
    QByteArray loggerB;
    // Matched as a beginning, so a row can leave out an ending that varies; the brief reason below
    // has to match the cell's text in full.
    const char* reason;
    const char* brief;
    // The cause lies outside the job: the run's export would lack what the
    // job holds.
    bool outsideJob = false;
};

// Runs the same checks once for each refusal case. The switch set in SetUp belongs to the document
// class and not to one document, so it would carry over into other tests if TearDown did not clear
// it.
class PairRefusals : public ExhaustiveWindowTest, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    void SetUp() override
    {
        ExhaustiveWindowTest::SetUp();
        CBellvaneDoc::SetCorrelateExportCloseRun(true);
    }
    void TearDown() override
    {
        // The window and the document are closed while the switch is still on, so they see the
        // same setting from start to end.
        ExhaustiveWindowTest::TearDown();
        CBellvaneDoc::SetCorrelateExportCloseRun(false);
    }
};

// The pair's cell and the run's line on standard error name the pair with
// its reason: the cell in brief, whole at the window's default size, and in
// full where the mouse rests on it. Every pair of the list has its row when
// the run has finished.
TEST_P(PairRefusals, NameThePairWithItsReasonAndLeaveNoRowBlank)
{
    // The order matters: the words are loaded before the run composes its texts, the first change
    // is made before the window opens and the second after, and standard error is captured from
    // before the start until the run has ended.
    const RefusalCase& row = GetParam();
    GetAppSettings()->exhaustiveCorrelationTotalCover = 1;
    OpenJob(row.options);
    UseTheWindowsWords();
    if (row.before)
        row.before(*m_document);

    tw::ui::HeadlessMessageService headless;
    tw::ui::MessageService* previous = tw::ui::setMessageService(&headless);
    ::testing::internal::CaptureStderr();
    OpenWindow(CExhaustiveCorrelationView::kLowResolution);
    if (row.during)
        row.during(*m_document);
    WaitForTheEnd();
    ShowAtTheDefaultSize();
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    tw::ui::setMessageService(previous);

    // The pair as the pair list orders its loggers.
    CLoggerPair pair;
    // A case may name the pair in either order, but the texts name it as the pair list does. The
    // listed pair is looked up for that reason, and the expected line is built from it.
    pair.loggerA = row.loggerA;
    pair.loggerB = row.loggerB;
    for (const CLoggerPair& listed : m_document->GetPipeNetwork().pairList) {
        if (listed.IsSamePair(pair))
            pair = listed;
    }
    const QString line = FailedText(pair) + QStringLiteral(": ") + QString::fromUtf8(row.reason);
    // Exactly one: a pair with several recording times, or one refused both at set-up and at the
    // end, must not be reported again.
    EXPECT_EQ(errors.count(line), 1) << "named once: " << errors.toStdString();

    CExhaustiveCorrelationView* view = m_frame->GetView();
    EXPECT_TRUE(view->IsRunEnded());
    EXPECT_EQ(m_frame->GetStatusText(), Word(CExhaustiveCorrelationView::kWordFinished));
    CPrintGrid* grid = view->GetGrid();
    ASSERT_EQ(grid->getRowCount(), int(m_document->GetPipeNetwork().pairList.size()) + 1);
    bool shown = false;
    for (int rowIndex = 1; rowIndex < grid->getRowCount(); ++rowIndex) {
        // A refused pair may have its cell in the pipe's column or in a recording's, so the whole
        // row is searched and one correlation cell anywhere in it is enough.
        bool hasCell = false;
        for (int column = 0; column < grid->getColumnCount(); ++column) {
            auto* cell = dynamic_cast<CCorrelationGridCell*>(grid->getCell(rowIndex, column));
            if (!cell)
                continue;
            hasCell = true;
            EXPECT_FALSE(cell->IsRunning());
            // A pair can have a finished cell beside a failed one; only cells that did not finish
            // have to carry the reason.
            if (cell->GetPair().IsSamePair(pair) && !cell->IsFinished()) {
                shown = true;
                EXPECT_EQ(cell->text(), FailedText(pair) + QStringLiteral(": ") + QLatin1String(row.brief));
                EXPECT_TRUE(ShowsWhole(*grid, rowIndex, column)) << cell->text().toStdString();
                EXPECT_TRUE(cell->toolTip().startsWith(line)) << cell->toolTip().toStdString();
            }
        }
        EXPECT_TRUE(hasCell) << "row " << rowIndex << " is blank";
    }
    EXPECT_TRUE(shown) << "the pair's cell shows its failure";
    // True for the cases whose cause is in the pipe-materials database and false where the job
    // itself is at fault, which is how a run can tell that its export is incomplete for a reason
    // outside the job.
    EXPECT_EQ(view->FailedOutsideJob(), row.outsideJob);
}

CDemoJobMaker::Options WithOptions(const std::function<void(CDemoJobMaker::Options&)>& change)
{
    // Starts from the short job, so a case states only what it changes and the rest stays quick to
    // run.
    CDemoJobMaker::Options options = ShortJob();
    change(options);
    return options;
}

// The function at the end turns each case's name into the test's suffix, giving for example
// Reasons/PairRefusals.NameThePairWithItsReasonAndLeaveNoRowBlank/SampleRatesDiffer, so that a
// single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(
    Reasons, PairRefusals,
    ::testing::Values(
        // The layout loses the pipe that joins 102 to the rest while the
        // first pair runs.
        RefusalCase{"NoPathBetweenTheLoggers", ShortJob(), {},
                    [](CBellvaneDoc& job) { job.GetPipeNetwork().pipes[1].enabled = 0; }, "102", "103",
                    "no path between the loggers", "no path"},
        RefusalCase{"LoggerGoneFromTheJob", ShortJob(), {},
                    [](CBellvaneDoc& job) { job.GetLoggerMap().RemoveLogger("104"); }, "103", "104",
                    "logger 104 is not in the job", "logger 104 missing"},
        RefusalCase{"NoVelocityForTheMaterial", ShortJob(),
                    [](CBellvaneDoc& job) { job.GetPipeNetwork().pipes[0].soundVelocity = 0.0f; }, {}, "101", "102",
                    "no sound velocity for the material of its pipes",
                    "no sound velocity"},
        // The tables the job was opened with are gone once it is open.
        RefusalCase{"TheDatabaseGone", ShortJob(),
                    [](CBellvaneDoc&) {
                        // The outcome of the registration is not looked at: it is the pair's cell
                        // and the line on standard error that must tell of the missing file.
                        QString error;
                        tw::document::RegisterPipeMaterialsDataSource(QStringLiteral("/nonexistent/PipeMaterials.db"),
                                                                      &error);
                    },
                    {}, "101", "102", "the pipe-materials database \"/nonexistent/PipeMaterials.db\" could not be read: it does not exist",
                    "materials database unreadable", true},
        RefusalCase{"NoBandsForTheMaterial", ShortJob(),
                    [](CBellvaneDoc& job) { job.GetPipeNetwork().pipes[0].materialId = 99; }, {}, "101", "102",
                    "the pipe-materials database \"" TW_PROGRAM_DIR "/PipeMaterials.db\" holds no band-pass filter "
                    "bands for the material of its pipes",
                    "no filter bands", true},
        RefusalCase{"SampleRatesDiffer", ShortJob(),
                    [](CBellvaneDoc& job) { SetSampleRate(job, "104", 9600); }, {}, "103", "104",
                    "sample rates differ: logger 104 recorded at 9600 Hz, logger 103 at 4800 Hz",
                    "sample rates differ"},
        RefusalCase{"NoCommonRecordingTime",
                    WithOptions([](CDemoJobMaker::Options& options) { options.recordingCount = 2; }),
                    [](CBellvaneDoc& job) { KeepOneRecordingEach(job, "103", "104"); }, {}, "103", "104",
                    "no recording time common to both loggers", "no common recording time"},
        RefusalCase{"NoSampleRate", WithOptions([](CDemoJobMaker::Options& options) { options.rateZero = true; }), {},
                    {}, "101", "102", "the recordings have no sample rate", "no sample rate"},
        // 0.3 s at 4800 Hz: 1440 samples, fewer than the shortest segment.
        RefusalCase{"NoUsableSamples", WithOptions([](CDemoJobMaker::Options& options) { options.seconds = 0.3; }),
                    {}, {}, "101", "102", "no usable samples: the recordings share 1440 samples, fewer than one segment",
                    "too few samples"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}
