/*
 * Drives the layout window of a job the way a user would and checks both what it paints and what
 * it changes in the job. The fixture builds a small pipe network, Open puts a frame on it, and the
 * tests then read pixels from the view's rendering or send mouse events and look at the job's
 * records. Messages are scripted and the correlation window is replaced by a hook, so no test
 * waits for a person. At full zoom without scrolling, client and layout coordinates are the same,
 * which is why the tests use the network's own coordinates as pixel positions.
 */
#include "layout/ui/PipeLayoutFrame.h"
#include "fixtures/Picture.h"

#include "common/AppSettings.h"
#include "common/ui/AppStatusBar.h"
#include "document/ClockSyncRecord.h"
#include "document/LoggerData.h"
#include "document/Recording.h"
#include "document/ModelTestSupport.h"
#include "document/ui/BellvaneDoc.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "layout/LayoutRenderer.h"
#include "layout/ui/LayoutWindowServices.h"
#include "layout/ui/PipeLayoutView.h"
#include "layout/ui/TextCommentDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A job with a small network: a main from logger "3" over join 0 to logger
// "12", a branch from join 0 to join 1, and a comment.
class PipeLayoutWindowTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the settings fixture is already in place
    // when the job is created. Words must be set before a window is opened, since the tests
    // compare its title and status text with them.
    PipeLayoutWindowTest()
        : job(new CBellvaneDoc)
    {
        // The program's defaults: grid 10, the leak-mark ranges and colours.
        GetAppSettings()->LoadDefaultsAndConfig();
        settings.SetWord(227, "Pipe Layout");
        settings.SetWord(116, "Layout drawn by hand");
        settings.SetWord(117, "Survey sweep layout");
        settings.SetWord(229, "Error");
        settings.SetWord(708, "The background picture %s could not be loaded.");
        CPipeNetwork& network = job->GetPipeNetwork();
        network.joins[0] = CLayoutPoint{300, 200};
        network.joins[1] = CLayoutPoint{300, 420};
        Place("3", {80, 200});
        Place("12", {560, 200});
        // The argument's type tells the two kinds of end apart: a byte array names a logger, a
        // qint16 a join. The order of these calls gives the pipes their indexes, which the tests
        // rely on: 0 and 1 are the main, 2 is the branch. The lengths equal the drawn distances,
        // for example 300 - 80 = 220.
        network.AddPipe(Pipe(PipeEnd(QByteArray("3")), PipeEnd(qint16(0)), 220));
        network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(QByteArray("12")), 260));
        network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(qint16(1)), 220));
        TextComment comment;
        comment.x = 360;
        comment.y = 320;
        comment.text = "Pressure\r\nreducing valve";
        network.textComments.append(comment);
    }
    // The services are shared by the whole program and may hold a hook that captured a test's
    // local variables. Those are gone by now, so the services are reset before the job closes.
    ~PipeLayoutWindowTest() override
    {
        layoutWindowServices() = LayoutWindowServices();
        // The pointer turns null by itself if the job was deleted during the test.
        if (job)
            job->OnCloseDocument();
    }

    // Puts a logger on the layout, adding it to the job if the id is new. Without onLayout a
    // logger counts as unplaced and is offered in the side list instead.
    void Place(const QByteArray& id, QPoint point)
    {
        CLoggerData* logger = nullptr;
        job->GetLoggerMap().GetOrAddLogger(id, logger);
        logger->onLayout = 1;
        logger->x = point.x();
        logger->y = point.y();
    }

    static PipeRecord Pipe(const PipeEnd& a, const PipeEnd& b, float length)
    {
        PipeRecord pipe;
        pipe.endA = a;
        pipe.endB = b;
        pipe.length = length;
        return pipe;
    }

    // Makes a shown leak result for the pair "3" and "12". The pipe index has to exist, so the
    // network must be filled first. The path length is that of the main, 220 + 260 = 480, and the
    // leak is put at half of it; these two stay the same whichever pipe is given.
    LeakResult Leak(int pipe, float offset, float confidence)
    {
        LeakResult result;
        result.pipe = job->GetPipeNetwork().pipes[pipe];
        result.offset = offset;
        result.confidence = confidence;
        result.shown = 1;
        result.pathLength = 480;
        result.distanceFromA = 240;
        result.pair.loggerA = "3";
        result.pair.loggerB = "12";
        return result;
    }

    // Opens the window at a fixed outer size, so that pixel positions and the reference picture
    // can be relied on. Events are processed once to let the resize reach the view before a test
    // measures it. A failure to open is reported and gives null.
    CPipeLayoutFrame* Open(QSize size = {800, 800})
    {
        CPipeLayoutFrame* frame = CPipeLayoutFrame::Open(*job, nullptr);
        EXPECT_NE(frame, nullptr);
        if (frame) {
            frame->resize(size);
            QCoreApplication::processEvents();
        }
        return frame;
    }

    tw::test::ScopedModelSettings settings;
    tw::test::ScriptedMessages messages;
    tw::test::TempFolder folder;
    // The fixture's destructor body runs before its members are destroyed, so the job still finds
    // settings, messages and folder when it is closed there.
    QPointer<CBellvaneDoc> job;
};

// The colour expected along the centre line of a pipe. Pipe sets no material, and the tests expect
// such pipes in the shades of material 0, with entry 4 in the middle. The shades come from the
// settings, so the defaults must have been loaded.
QRgb PipeCore()
{
    const RgbColour shade = GetAppSettings()->GetMaterialShades(0)[4];
    return qRgb(shade.red, shade.green, shade.blue);
}

TEST_F(PipeLayoutWindowTest, OpensAsAViewOfTheJobAndDrawsItsNetwork)
{
    CPipeLayoutFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Pipe Layout");
    EXPECT_TRUE(job->HasView(frame->GetView()));
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(0), "Layout drawn by hand");
    const QImage image = frame->GetView()->RenderClient();
    // (200, 200) lies on the main between logger "3" and join 0, and (300, 300) on the branch from
    // y 200 down to 420.
    EXPECT_EQ(image.pixel(200, 200), PipeCore());
    EXPECT_EQ(image.pixel(300, 300), PipeCore());
    // What was drawn, from logger "3"'s symbol to logger "12"'s, the branch's end and the comment.
    const QRect bounds = frame->GetView()->GetDrawingBounds();
    EXPECT_LT(bounds.left(), 80 - CLayoutRenderer::kSymbolWidth / 2);
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the - 1.
    EXPECT_GE(bounds.right(), 560 + CLayoutRenderer::kSymbolWidth / 2 - 1);
    EXPECT_GE(bounds.bottom(), 420);

    tw::test::SavePicture(*frame, QStringLiteral("layout-window"));
    // The look kept as a reference: pipes, joins, loggers, labels, comment.
    const QString referencePath = QStringLiteral(TW_SOURCE_DIR "/tests/layout/reference/layout-view.png");
    // With the variable set, the fresh rendering replaces the reference and is then read back
    // below, so that run compares the picture with itself.
    if (qEnvironmentVariableIsSet("TW_UPDATE_LAYOUT_REFERENCES"))
        image.save(referencePath);
    const QImage reference(referencePath);
    // Both checks end the test at once, because the loop below reads the two images at the same
    // positions.
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(reference.size(), image.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            // Text is hinted differently by other builds of a font: allow
            // small channel differences and a few fringe pixels.
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))}) > 48)
                ++differing;
        }
    // An 800 x 800 image would be allowed 640000 / 250 = 2560 differing pixels.
    EXPECT_LE(differing, image.width() * image.height() / 250);

    // Closing may leave work in the event queue, so it is processed before the job is looked at.
    frame->close();
    QCoreApplication::processEvents();
    // The layout is one window of the job: the job stays open.
    ASSERT_TRUE(job);
}

TEST_F(PipeLayoutWindowTest, ZoomAndScrollMoveTheDrawing)
{
    CPipeLayoutFrame* frame = Open();
    CPipeLayoutView* view = frame->GetView();
    view->CycleZoom();
    view->CycleZoom();
    ASSERT_EQ(view->Model().GetZoom(), 50);
    // At 50 % the level main runs along client row 100, its core thinned
    // to half a pixel: one of the pipe's shades shows there.
    const QRgb atHalf = view->RenderClient().pixel(100, 100);
    const auto shades = GetAppSettings()->GetMaterialShades(0);
    // The three channel differences are added up, and a sum below 40 counts as a match, which
    // leaves room for a shade blended with its neighbours.
    EXPECT_TRUE(std::any_of(shades.begin(), shades.end(), [atHalf](const RgbColour& shade) {
        return std::abs(qRed(atHalf) - shade.red) + std::abs(qGreen(atHalf) - shade.green)
            + std::abs(qBlue(atHalf) - shade.blue) < 40;
    }));
    // The third step is back at full scale. With a horizontal scroll of 100, client (100, 200)
    // shows layout (200, 200), a point on the main.
    view->CycleZoom();
    view->HorizontalBar()->setValue(100);
    EXPECT_EQ(view->Model().GetScrollPosition(CLayoutViewModel::kHorizontal), 100);
    EXPECT_EQ(view->RenderClient().pixel(100, 200), PipeCore());
    // The bars cover the default extent less the client area.
    EXPECT_EQ(view->HorizontalBar()->maximum(), 2200 - view->ClientRect().width());
}

TEST_F(PipeLayoutWindowTest, RefreshWithTheFlagCentresOnTheMarkedLeak)
{
    // The join moves far out so that the leak starts outside an 800 x 800 client area and the view
    // really has to scroll.
    job->GetPipeNetwork().joins[1] = CLayoutPoint{1500, 1600};
    // Offset 110 is half of the pipe's length of 220. The drawn pipe runs from (300, 200) to
    // (1500, 1600), and its midpoint is ((300 + 1500) / 2, (200 + 1600) / 2) = (900, 900).
    job->GetPipeNetwork().leakResults.append(Leak(2, 110, 90));
    job->GetPipeNetwork().leakResults[0].marked = 1;
    CPipeLayoutFrame* frame = Open();
    CPipeLayoutView* view = frame->GetView();
    job->PostLayoutRefresh(true);
    // The refresh is posted, so it reaches the view only once events are processed.
    QCoreApplication::processEvents();
    // The next paint consumes the request.
    view->RenderClient();
    EXPECT_FALSE(view->IsScrollToMarkedLeakPending());
    // The leak halfway along pipe 2 is at (900, 900): now mid-client.
    const QPoint middle = view->Model().LayoutToClient({900, 900});
    // One pixel of tolerance covers the rounding when a client size is odd. Centring needs a
    // scroll of roughly 900 - 400 = 500, which the default extent of 2200 x 2000 allows, so the
    // end of the range does not interfere.
    EXPECT_NEAR(middle.x(), view->ClientRect().width() / 2, 1);
    EXPECT_NEAR(middle.y(), view->ClientRect().height() / 2, 1);
}

TEST_F(PipeLayoutWindowTest, BackgroundPictureSetsTheExtentAndIsDrawnUnderTheNetwork)
{
    QImage map(400, 300, QImage::Format_RGB32);
    map.fill(qRgb(240, 230, 200));
    const QString path = folder.filePath("street.jpg");
    // JPEG changes colours slightly even at quality 100; the checks on the ground colour therefore
    // allow 4 steps, still far too few for a white background to pass.
    ASSERT_TRUE(map.save(path, "JPEG", 100));
    job->GetPipeNetwork().SetBackground(1, QFile::encodeName(path), 800, 800);
    CPipeLayoutFrame* frame = Open();
    CPipeLayoutView* view = frame->GetView();
    const QImage image = view->RenderClient();
    EXPECT_TRUE(view->IsBackgroundLoaded());
    // The two scales are percentages: 400 x 800 / 100 = 3200 and 300 x 800 / 100 = 2400. Both
    // exceed the default extent, so the result can only come from the picture.
    EXPECT_EQ(view->Model().GetExtent(), QSize(3200, 2400));
    const QRgb ground = image.pixel(20, 20);
    EXPECT_NEAR(qRed(ground), 240, 4);
    EXPECT_NEAR(qBlue(ground), 200, 4);
    EXPECT_EQ(image.pixel(200, 200), PipeCore());
}

TEST_F(PipeLayoutWindowTest, ABackgroundThatDoesNotLoadIsReportedOnceAfterThePaint)
{
    // The bytes begin like a bitmap, so the file exists and looks plausible by its name and first
    // letters, yet cannot be decoded.
    folder.write("broken.bmp", "BM not really");
    const QByteArray path = QFile::encodeName(folder.filePath("broken.bmp"));
    job->GetPipeNetwork().SetBackground(1, path, 100, 100);
    CPipeLayoutFrame* frame = Open();
    CPipeLayoutView* view = frame->GetView();
    messages.expectMessage(QStringLiteral("could not be loaded"));
    // Two paints come before the posted message can show and a third after it. A report for each
    // paint would need more messages than the one scripted.
    view->RenderClient();
    view->RenderClient();
    QCoreApplication::processEvents();
    view->RenderClient();
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.allShown());
    EXPECT_FALSE(view->IsBackgroundLoaded());
    EXPECT_EQ(view->Model().GetExtent(), QSize(2200, 2000));
    // The document keeps its settings.
    EXPECT_EQ(job->GetPipeNetwork().backgroundPath, path);
}

TEST_F(PipeLayoutWindowTest, PairLayoutOnPaperIsThePathFittedIntoTheArea)
{
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The list holds pipe indexes, here the two pipes of the main. The area covers columns 100 to
    // 499 and rows 100 to 299, which leaves a margin on the page where stray drawing would show.
    CPipeLayoutView::DrawPairLayout(painter, QRect(100, 100, 400, 200), *job, {0, 1});
    painter.end();
    // The branch (pipe 2) and the comment are left out: nothing below the
    // main in the area.
    int drawn = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 100; x < 500; ++x)
            drawn += page.pixel(x, y) != qRgb(255, 255, 255);
    // The area has 400 x 200 = 80000 pixels; 500 of them drawn is enough to tell a pipe from an
    // empty area.
    EXPECT_GT(drawn, 500);
    int below = 0;
    for (int y = 230; y < 300; ++y)
        for (int x = 100; x < 500; ++x)
            below += page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(below, 0);
    // Rows 50 and 350 lie above and below the area, so any ink there would mean that drawing left
    // it.
    for (int x = 0; x < 600; ++x) {
        EXPECT_EQ(page.pixel(x, 50), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(x, 350), qRgb(255, 255, 255));
    }
    tw::test::SavePicture(page, QStringLiteral("layout-pair"));
}

}

namespace {

// Presses at one client point and releases at another, as a user drags.
void Drag(QWidget* view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    // Equal points make a plain click. QTest::mouseMove takes no modifiers, so a held key is seen
    // at the press and at the release, not during the move.
    QTest::mousePress(view, Qt::LeftButton, modifiers, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, modifiers, to);
}

void Select(QListWidget* list, const QString& text)
{
    // Exactly one item may carry the text; a missing or repeated one ends this helper with a
    // failure before anything is clicked.
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->setCurrentItem(items.first());
    // Making an item current does not send the clicked signal, so it is emitted by hand.
    emit list->itemClicked(items.first());
}

TEST_F(PipeLayoutWindowTest, SideListHoldsTheFixedItemsAndTheUnplacedLoggersInNumericOrder)
{
    settings.SetWord(301, "Join");
    settings.SetWord(302, "Pipe");
    settings.SetWord(71, "Text Comment");
    // Numeric order puts "12x" between 7 and 100, while plain text order would begin with "100".
    // The fixture's "3" and "12" are missing from the list because they are on the layout already.
    for (const QByteArray id : {"100", "7", "12x"}) {
        CLoggerData* logger = nullptr;
        job->GetLoggerMap().GetOrAddLogger(id, logger);
    }
    CPipeLayoutFrame* frame = Open();
    QStringList texts;
    for (int row = 0; row < frame->GetSideList()->count(); ++row)
        texts << frame->GetSideList()->item(row)->text();
    EXPECT_EQ(texts, QStringList({"Pipe", "Join", "Text Comment", "7", "12x", "100"}));
    Select(frame->GetSideList(), QStringLiteral("Pipe"));
    EXPECT_EQ(frame->GetToolMode(), ToolPipe);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(0), QStringLiteral("Place Pipe"));
    // The join waits for the press on the layout.
    Select(frame->GetSideList(), QStringLiteral("Join"));
    EXPECT_EQ(frame->GetToolMode(), ToolPipe);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(0), QStringLiteral("Place Join"));
    // A leading minus sign or an empty text does not make a logger id, so neither starts placing.
    EXPECT_EQ(CPipeLayoutFrame::ClassifyItemText("-7"), ToolNone);
    EXPECT_EQ(CPipeLayoutFrame::ClassifyItemText("7"), ToolPlaceLogger);
    EXPECT_EQ(CPipeLayoutFrame::ClassifyItemText(""), ToolNone);

    // Hiding the list also clears the placing hint from the status bar, and choosing Correlate
    // afterwards must not bring the list back.
    frame->GetCommand(CPipeLayoutFrame::kCommandToggleSideList)->trigger();
    EXPECT_FALSE(frame->IsSideListShown());
    EXPECT_TRUE(frame->GetStatusBar()->GetPaneText(0).isEmpty());
    frame->GetCommand(CPipeLayoutFrame::kCommandCorrelate)->trigger();
    EXPECT_EQ(frame->GetToolMode(), ToolCorrelate);
    EXPECT_TRUE(frame->GetCommand(CPipeLayoutFrame::kCommandCorrelate)->isChecked());
    EXPECT_FALSE(frame->IsSideListShown());
}

TEST_F(PipeLayoutWindowTest, PlacingAndMovingWithTheMouseChangesTheJob)
{
    CLoggerData* unplaced = nullptr;
    // The logger is added before the window opens and has no place yet, so the side list offers
    // it.
    job->GetLoggerMap().GetOrAddLogger("20", unplaced);
    CPipeLayoutFrame* frame = Open();
    CPipeLayoutView* view = frame->GetView();
    frame->show();
    Select(frame->GetSideList(), QStringLiteral("20"));
    EXPECT_EQ(frame->GetToolMode(), ToolPlaceLogger);
    // Dropped at (123, 456): the grid of 10 takes it to (120, 460).
    Drag(view, {123, 456}, {123, 456});
    EXPECT_TRUE(unplaced->onLayout);
    EXPECT_EQ(QPoint(unplaced->x, unplaced->y), QPoint(120, 460));
    EXPECT_TRUE(job->IsModified());
    EXPECT_EQ(frame->GetSideList()->findItems(QStringLiteral("20"), Qt::MatchExactly).size(), 0);

    // With the select tool a press takes hold of what lies under it. The drag starts on join 0 and
    // ends on multiples of 10, so the grid leaves the end point as it is.
    frame->GetCommand(CPipeLayoutFrame::kCommandSelect)->trigger();
    Drag(view, {300, 200}, {330, 250});
    CLayoutPoint join;
    ASSERT_TRUE(job->GetPipeNetwork().joins.Lookup(0, join));
    EXPECT_EQ(join, (CLayoutPoint{330, 250}));
    EXPECT_EQ(frame->GetToolMode(), ToolSelect);
}

TEST_F(PipeLayoutWindowTest, CtrlDragFromLoggerToLoggerOpensTheirCorrelation)
{
    settings.SetWord(380, "Select a different logger.");
    GetAppSettings()->alwaysDisplayAllRecordings = 1;
    // Only logger "3" gets a recording. The text it is stored under is the key the hook should
    // receive.
    CLoggerData* first = job->GetLoggerMap().FindLogger("3");
    CRecordingParams params;
    params.recordingSamples = 4;
    params.sampleFrequency = 4800;
    first->SetRecording("Mar 05 2026, 02:00:00AM",
                        std::make_shared<CRecording>(std::vector<std::int16_t>(4), params, CClockSyncRecord()));
    QList<std::pair<QByteArray, CLoggerPair>> opened;
    // The hook stands in for the correlation window: it notes the call and returns no widget. It
    // writes to a local list, so it must not be called after this test has ended.
    layoutWindowServices().openPairCorrelation = [&opened](CBellvaneDoc&, const QByteArray& key,
                                                           const CLoggerPair& pair, int) -> QWidget* {
        opened.append({key, pair});
        return nullptr;
    };
    CPipeLayoutFrame* frame = Open();
    CPipeLayoutView* view = frame->GetView();
    Drag(view, {80, 200}, {560, 200}, Qt::ControlModifier);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, "Mar 05 2026, 02:00:00AM");
    EXPECT_EQ(opened[0].second.loggerA, "3");
    EXPECT_EQ(opened[0].second.loggerB, "12");
    // The path from "3" to "12" runs over pipes 0 and 1; the branch is no part of it.
    EXPECT_EQ(opened[0].second.path, (QList<qint16>{0, 1}));
    // Released on the logger it started on: said so; on empty space: nothing.
    messages.expectMessage(QStringLiteral("Select a different logger."));
    // (85, 205) is still within the symbol of logger "3".
    Drag(view, {80, 200}, {85, 205}, Qt::ControlModifier);
    Drag(view, {200, 600}, {560, 200}, Qt::ControlModifier);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(PipeLayoutWindowTest, ATextCommentIsPlacedThroughItsDialog)
{
    settings.SetWord(71, "Text Comment");
    CPipeLayoutFrame* frame = Open();
    CPipeLayoutView* view = frame->GetView();
    Select(frame->GetSideList(), QStringLiteral("Text Comment"));
    // The dialog runs its own event loop inside the mouse handling, so Drag does not return until
    // it closes. The timer is set beforehand and fires in that loop, where it fills in the dialog
    // and accepts it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CTextCommentDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TextEdit()->setPlainText(QStringLiteral("Hydrant\nhere"));
        dialog->OrientationList()->setCurrentIndex(1);
        dialog->accept();
    });
    Drag(view, {400, 100}, {400, 100});
    const QList<TextComment>& comments = job->GetPipeNetwork().textComments;
    // The fixture already holds one comment, so the new one is at index 1. Its line break is
    // stored as "\r\n", and the second entry of the orientation list gives 90 degrees.
    ASSERT_EQ(comments.size(), 2);
    EXPECT_EQ(comments[1].text, "Hydrant\r\nhere");
    EXPECT_EQ(comments[1].orientation, 90);
    EXPECT_EQ(QPoint(comments[1].x, comments[1].y), QPoint(400, 100));
    tw::test::SavePicture(view->RenderClient(), QStringLiteral("layout-comment"));
}

}
