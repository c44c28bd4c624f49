/*
 * Checks the pop-up that describes what lies under the pointer on the pipe layout. The fixture
 * fills a job with loggers, a pipe, a leak result and a comment, opens the real frame on it and
 * takes the pop-up from the view. Arm() sets the pop-up waiting, SetRequest() gives it a callback,
 * and OnRest() runs that callback, which calls BuildHoverInfo() to fill in the texts before the
 * window shows. Tests read the content through getters, through the window's geometry or by
 * counting pixels, and the marker arithmetic is checked without a window.
 */
#include "layout/ui/HoverInfoWnd.h"

#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/ModelTestSupport.h"
#include "document/ui/BellvaneDoc.h"
#include "../document/PipeDatabaseFixture.h"
#include "fixtures/ScriptedMessages.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/PipeLayoutView.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Logger "3" at (100, 100) piped to logger "12" at (500, 100) with a leak
// result at its middle, and a comment at (100, 300).
class HoverInfoWndTest : public ::testing::Test
{
protected:
    HoverInfoWndTest()
        : job(new CBellvaneDoc)
    {
        // These settings are shared by the whole process and some tests below change them, so the
        // fixture loads the defaults again before it builds anything.
        GetAppSettings()->LoadDefaultsAndConfig();
        settings.SetWord(522, "No Recordings");
        for (const auto& [id, x] : {std::pair{QByteArray("3"), 100}, std::pair{QByteArray("12"), 500}}) {
            CLoggerData* logger = nullptr;
            job->GetLoggerMap().GetOrAddLogger(id, logger);
            logger->onLayout = 1;
            logger->x = x;
            logger->y = 100;
            logger->header.siteText = "High Street";
        }
        PipeRecord pipe;
        pipe.endA = PipeEnd(QByteArray("3"));
        pipe.endB = PipeEnd(QByteArray("12"));
        pipe.length = 400;
        pipe.soundVelocity = 1200;
        job->GetPipeNetwork().AddPipe(pipe);
        LeakResult leak;
        leak.pipe = pipe;
        // The pipe is 400 long and is drawn from x 100 to x 500, so an offset of 200 puts the mark
        // at (300, 100). The path is this one pipe, which makes distanceFromA the same 200.
        leak.offset = 200;
        leak.confidence = 87.5f;
        leak.shown = 1;
        leak.pathLength = 400;
        leak.distanceFromA = 200;
        leak.pair.loggerA = "3";
        leak.pair.loggerB = "12";
        leak.label = "Mar 05 2026, 02:00:00AM";
        leak.confirmingRecordings = 2;
        leak.recordingCount = 3;
        job->GetPipeNetwork().leakResults.append(leak);
        TextComment comment;
        comment.x = 100;
        comment.y = 300;
        comment.text = "Valve";
        job->GetPipeNetwork().textComments.append(comment);
        frame = CPipeLayoutFrame::Open(*job, nullptr);
        frame->resize(700, 600);
        view = frame->GetView();
        view->RenderClient();
        hover = view->GetHoverWindow();
    }
    ~HoverInfoWndTest() override
    {
        // The QPointer turns null once the document is deleted, so a document already gone is not
        // closed again. Frame, view and pop-up are plain pointers that the fixture never deletes.
        if (job)
            job->OnCloseDocument();
    }

    // The pop-up looks pipe materials up: in a data-source file of the
    // test's own, never the user's.
    tw::test::ScopedPipeDatabase database;
    // Declared before job: these stand before the document is created, and they are still there
    // when the destructor body closes it.
    tw::test::ScopedModelSettings settings;
    tw::test::ScriptedMessages messages;
    QPointer<CBellvaneDoc> job;
    CPipeLayoutFrame* frame = nullptr;
    CPipeLayoutView* view = nullptr;
    CHoverInfoWnd* hover = nullptr;
};

TEST_F(HoverInfoWndTest, DescribesEachKindOfItem)
{
    hover->Arm();
    // The leak's mark lies on the pipe, so both are under this point and the leak has to win. The
    // points further down are likewise a few pixels off their items, which a hit must allow for.
    view->BuildHoverInfo({300, 103});
    ASSERT_EQ(hover->GetMode(), CHoverInfoWnd::HoverLeak);
    EXPECT_EQ(hover->GetLeakInfo().loggerA, QStringLiteral("3"));
    EXPECT_EQ(hover->GetLeakInfo().loggerB, QStringLiteral("12"));
    EXPECT_TRUE(hover->GetLeakInfo().confidenceText.startsWith(QStringLiteral("87.5%")));
    EXPECT_EQ(hover->GetLeakInfo().markerColour, QColor(255, 0, 0));

    view->BuildHoverInfo({98, 104});
    ASSERT_EQ(hover->GetMode(), CHoverInfoWnd::HoverLogger);
    EXPECT_EQ(hover->GetText1(), QStringLiteral("3"));
    EXPECT_EQ(hover->GetLoggerNumber(), QStringLiteral("00003"));
    // "No Recordings" is word 522 as the fixture set it, and the last line is the logger's site
    // text.
    EXPECT_EQ(hover->GetText2(), QStringLiteral("\nNo Recordings\n\nHigh Street"));
    EXPECT_EQ(hover->GetRecordingState(), 0);

    view->BuildHoverInfo({200, 104});
    ASSERT_EQ(hover->GetMode(), CHoverInfoWnd::HoverPipe);
    EXPECT_TRUE(hover->GetPipeTexts()[1].startsWith(QStringLiteral("400")));

    // A comment has no pop-up.
    view->BuildHoverInfo({105, 305});
    EXPECT_EQ(hover->GetMode(), CHoverInfoWnd::HoverText);
    EXPECT_TRUE(hover->GetText1().isEmpty());
}

TEST_F(HoverInfoWndTest, CrossCheckAddsTheAgreementCounts)
{
    GetAppSettings()->optimiseLeakMarkers = 1;
    hover->Arm();
    view->BuildHoverInfo({300, 103});
    // The number of recordings stands first and the number that confirm the leak second: the
    // fixture has 3 and 2.
    EXPECT_EQ(hover->GetLeakInfo().confidenceText, QStringLiteral("87.5% (3/2)"));
}

TEST_F(HoverInfoWndTest, ShowsAfterRestingAndHidesAfterAMoveOfFive)
{
    hover->Arm();
    hover->OnMouseMoved({400, 50});
    // The pointer rests over the pipe.
    hover->SetRequest([this] { view->BuildHoverInfo({200, 104}); });
    hover->OnRest();
    ASSERT_TRUE(hover->isVisible());
    EXPECT_FALSE(hover->IsWaiting());
    // Its lower right corner at the pointer, held inside the view.
    EXPECT_EQ(hover->geometry().right() + 1, 400);
    EXPECT_EQ(hover->geometry().top(), 0);
    // Movement counts from where the pointer rested, (400, 50), and along each axis by itself.
    // Four pixels both ways keep the pop-up, though the straight distance is about 5.7; five
    // pixels in x alone hide it.
    hover->OnMouseMoved({404, 46});
    EXPECT_TRUE(hover->isVisible());
    hover->OnMouseMoved({405, 50});
    EXPECT_FALSE(hover->isVisible());
    EXPECT_TRUE(hover->IsWaiting());
    // Nothing under the pointer: nothing shows and it keeps waiting.
    hover->SetRequest([this] { view->BuildHoverInfo({600, 500}); });
    hover->OnRest();
    EXPECT_FALSE(hover->isVisible());
    EXPECT_TRUE(hover->IsWaiting());
    // Cancelled, it ignores what it is given.
    hover->Cancel();
    hover->SetText(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_TRUE(hover->GetText1().isEmpty());
}

// How many pixels of the colour the pop-up shows.
int CountColour(CHoverInfoWnd& hover, QRgb colour)
{
    // grab() paints the widget itself, so windows lying over it do not matter. The comparison
    // masks the top byte, because qRgb() fills in the alpha there.
    const QImage image = hover.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return count;
}

TEST_F(HoverInfoWndTest, DrawsThePictureOfEachKind)
{
    const QRgb pale = qRgb(255, 255, 192);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb curve = qRgb(0, 160, 0);
    QByteArray outline;
    for (int i = 0; i < 40; ++i)
        outline.append(char(0x80 | (i % 20)));
    // A minimum width of 0 leaves the logger's width unchecked.
    const struct { QPoint at; int minWidth; int minHeight; QList<QRgb> colours; } rows[] = {
        {{300, 103}, 200, 117, {pale, blue, red, curve}},  // leak: pipe, marker and curve
        {{200, 104}, 160, 68, {pale, blue}},               // pipe
        {{98, 104}, 0, 70, {pale}},                        // logger
    };
    job->GetPipeNetwork().leakResults[0].curve = std::make_shared<const QByteArray>(outline);
    GetAppSettings()->leakLocationRangeRgb = 0x00a000;  // the same green either way round
    for (const auto& row : rows) {
        // Armed again for every row, since showing the pop-up for the row before ended its
        // waiting.
        hover->Arm();
        hover->OnMouseMoved({600, 500});
        // The point is copied into the request, which the pop-up keeps after this pass of the
        // loop. What is described depends on that point; the pointer position decides where the
        // window goes.
        hover->SetRequest([this, at = row.at] { view->BuildHoverInfo(at); });
        hover->OnRest();
        ASSERT_TRUE(hover->isVisible()) << row.at.x();
        EXPECT_GE(hover->width(), row.minWidth);
        EXPECT_GE(hover->height(), row.minHeight);
        for (const QRgb colour : row.colours)
            EXPECT_GT(CountColour(*hover, colour), 0) << row.at.x() << " colour " << std::hex << colour;
    }
}

TEST(HoverMarker, StandsAlongThePathAndAtLoggerAForAPathOfNoLength)
{
    // The distance is scaled from the path to the drawn span: 20 + (120 - 20) * 100 / 400 = 45. A
    // path length of 0 gives the start, 20, and must not be divided by.
    EXPECT_EQ(CHoverInfoWnd::MarkerX(20, 120, 0, 400), 20);
    EXPECT_EQ(CHoverInfoWnd::MarkerX(20, 120, 400, 400), 120);
    EXPECT_EQ(CHoverInfoWnd::MarkerX(20, 120, 100, 400), 45);
    EXPECT_EQ(CHoverInfoWnd::MarkerX(20, 120, 5, 0), 20);
}

}
