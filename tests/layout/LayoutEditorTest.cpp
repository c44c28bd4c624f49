/*
 * Plays mouse gestures into CLayoutEditor and checks what they leave in the pipe network, the
 * logger map and the host. The fixture builds a small layout and shares it with the editor, so a
 * test reads results straight from those objects. ButtonDown starts a drag according to the tool,
 * the pair key and what lies under the point; ButtonUp finishes it at the release point. FakeHost
 * answers the editor's questions from its fields and counts its calls. Those counts run on through
 * a test, so later expectations include earlier clicks.
 */
#include "layout/LayoutEditor.h"

#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ModelTestSupport.h"
#include "document/PipeNetwork.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The window as the editor sees it: a tool, a side list and dialogs that
// answer what the test says; everything asked of it is recorded.
struct FakeHost : LayoutEditorHost
{
    int GetToolMode() const override { return tool; }
    void SetToolMode(int mode) override { tool = mode; }
    bool IsSideListShown() const override { return sideListShown; }
    QByteArray GetSelectedItemText() const override { return selected; }
    // Text that is none of the three fixed rows is taken as a logger ID and gives the place-logger
    // tool. Empty text, meaning no row selected, leaves the tool as it was.
    void SetToolFromItem(const QByteArray& text) override
    {
        if (text == "Pipe")
            tool = ToolPipe;
        else if (text == "Join")
            tool = ToolJoin;
        else if (text == "Text Comment")
            tool = ToolTextComment;
        else if (!text.isEmpty())
            tool = ToolPlaceLogger;
    }
    void RefreshItemList() override { ++listRefills; }
    QByteArray ChooseLogger() override
    {
        ++loggerChoices;
        return chosenLogger;
    }
    // An empty pipeLength plays Cancel: the call is counted but the pipe is left untouched.
    // Otherwise the length and material 3 are written, values a test can recognise in the stored
    // pipe.
    bool RunPipeProperties(PipeRecord& pipe) override
    {
        ++pipeDialogs;
        if (!pipeLength)
            return false;
        pipe.length = *pipeLength;
        pipe.materialId = 3;
        return true;
    }
    // Empty commentText plays Cancel. The comment is filled in even then, so the editor has to go
    // by the return value.
    bool RunTextComment(TextComment& comment) override
    {
        comment.text = commentText;
        comment.orientation = 90;
        return !commentText.isEmpty();
    }
    void ReportSplitTooLong() override { ++splitRefusals; }
    void ReportSameLogger() override { ++sameLoggerReports; }
    void CorrelatePair(const QByteArray& first, const QByteArray& second) override { pairs.append({first, second}); }
    void SetLayoutStatus(int handDrawn) override { status = handDrawn; }
    void NetworkChanged() override { ++changes; }

    int tool = ToolNone;
    bool sideListShown = false;
    QByteArray selected;
    QByteArray chosenLogger;
    int loggerChoices = 0;
    std::optional<float> pipeLength = 50.0f;
    QByteArray commentText = "Valve";
    int listRefills = 0;
    int pipeDialogs = 0;
    int splitRefusals = 0;
    int sameLoggerReports = 0;
    QList<std::pair<QByteArray, QByteArray>> pairs;
    // Starts at -1, which the tests read as "never reported"; a hand-drawn layout is reported as
    // 1.
    int status = -1;
    int changes = 0;
};

// Loggers "3" at (100, 100) and "12" at (400, 100), join 0 at (250, 300),
// unplaced logger "20", and a 300-long pipe from "3" to "12".
class LayoutEditorTest : public ::testing::Test
{
protected:
    LayoutEditorTest()
        : editor(network, loggers, host)
    {
        Add("3", 100, 100, true);
        Add("12", 400, 100, true);
        // Known to the job but not on the layout, so its coordinates of 0, 0 must not count as a
        // position.
        Add("20", 0, 0, false);
        network.joins[0] = CLayoutPoint{250, 300};
        PipeRecord main;
        // The argument type decides the kind of end: a QByteArray is a logger ID, a qint16 a join
        // number.
        main.endA = PipeEnd(QByteArray("3"));
        main.endB = PipeEnd(QByteArray("12"));
        main.length = 300;
        network.AddPipe(main);
    }

    void Add(const QByteArray& id, int x, int y, bool placed)
    {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(id, logger);
        logger->onLayout = placed ? 1 : 0;
        logger->x = x;
        logger->y = y;
    }

    // The logger now on the layout at the point, the side list refilled and
    // the job changed once.
    void ExpectPlacedOnce(const QByteArray& id, QPoint point)
    {
        const CLoggerData* logger = loggers.FindLogger(id);
        // A failed ASSERT leaves this helper but not the calling test, which runs on.
        ASSERT_NE(logger, nullptr);
        EXPECT_TRUE(logger->onLayout);
        EXPECT_EQ(QPoint(logger->x, logger->y), point);
        EXPECT_EQ(host.listRefills, 1);
        EXPECT_EQ(host.changes, 1);
    }

    // The pair key is given with the press alone, and no mouse move is sent between press and
    // release.
    void Click(QPoint down, QPoint up, bool pairKey = false)
    {
        editor.ButtonDown(down, pairKey);
        editor.ButtonUp(up);
    }

    tw::test::ScopedModelSettings settings;
    CPipeNetwork network;
    CLoggerMap loggers;
    FakeHost host;
    // Declared last because members are built in this order: the network, loggers and host exist
    // before the editor receives them, and are destroyed after it.
    CLayoutEditor editor;
};

TEST_F(LayoutEditorTest, HitTestsTakeTheHalfOpenSquareAndTheBand)
{
    // Across, logger x minus click x may run from -16 to 15: a click at 85 gives 15 and hits, 84
    // gives 16 and misses, 116 gives -16 and hits.
    EXPECT_EQ(editor.HitLogger({85, 100}), "3");
    EXPECT_EQ(editor.HitLogger({115, 115}), "3");
    // 16 units right of the click is out of reach, 16 left is in.
    EXPECT_EQ(editor.HitLogger({84, 100}), "");
    EXPECT_EQ(editor.HitLogger({116, 100}), "3");
    // Logger "20" has these coordinates but is not placed, so it is not found.
    EXPECT_EQ(editor.HitLogger({0, 0}), "");
    // Starts at -1 so that the 0 expected below must have been written by HitJoin.
    qint16 join = -1;
    EXPECT_TRUE(editor.HitJoin({255, 295}, join));
    EXPECT_EQ(join, 0);
    // The pipe runs level at y = 100 from x = 100 to 400. Points 9 units off either side hit, 12
    // units off miss, and x = 450 lies beyond the end.
    EXPECT_EQ(editor.HitPipe({250, 109}), 0);
    EXPECT_EQ(editor.HitPipe({250, 91}), 0);
    EXPECT_EQ(editor.HitPipe({250, 112}), -1);
    EXPECT_EQ(editor.HitPipe({450, 100}), -1);
}

TEST_F(LayoutEditorTest, APipeOfNoLengthIsHitAsASmallSquare)
{
    PipeRecord point;
    point.endA = PipeEnd(qint16(0));
    point.endB = PipeEnd(qint16(0));
    // Replaces the fixture's pipe, so index 0 is the pipe with both ends on join 0 at (250, 300).
    // A click 5 units off hits it, one 20 units off does not.
    network.pipes = {point};
    EXPECT_EQ(editor.HitPipe({255, 305}), 0);
    EXPECT_EQ(editor.HitPipe({270, 300}), -1);
    // An upright pipe needs its band widened across x: 15 is 5 units from the line and inside, 25
    // is 15 units away and outside.
    const QPolygon vertical = CLayoutEditor::PipeBand({10, 10}, {10, 100});
    EXPECT_TRUE(vertical.containsPoint(QPoint(15, 50), Qt::OddEvenFill));
    EXPECT_FALSE(vertical.containsPoint(QPoint(25, 50), Qt::OddEvenFill));
}

TEST_F(LayoutEditorTest, PlacesTheSelectedLoggerFromTheSideList)
{
    host.tool = ToolSelect;
    host.sideListShown = true;
    host.selected = "20";
    // Press and release differ by 10 in y, to show that the logger lands at the release point.
    Click({600, 600}, {600, 610});
    ExpectPlacedOnce("20", {600, 610});
    EXPECT_EQ(editor.GetDragState(), CLayoutEditor::DragIdle);
}

// With the side list hidden the place-logger tool has no row to take: the
// logger is asked for. Nothing chosen, or an ID the job lacks, places nothing.
TEST_F(LayoutEditorTest, WithTheSideListHiddenTheLoggerToPlaceIsAskedFor)
{
    host.tool = ToolPlaceLogger;
    host.sideListShown = false;
    // The empty text plays a cancelled choice, and "99" is an ID the fixture never added.
    for (const QByteArray chosen : {"", "99"}) {
        host.chosenLogger = chosen;
        Click({600, 600}, {600, 610});
    }
    EXPECT_EQ(host.loggerChoices, 2);
    EXPECT_FALSE(loggers.FindLogger("20")->onLayout);
    EXPECT_EQ(host.changes, 0);
    EXPECT_EQ(host.listRefills, 0);

    host.chosenLogger = "20";
    Click({600, 600}, {600, 610});
    // Works after the two failed clicks because they left both counters at 0, as checked above.
    ExpectPlacedOnce("20", {600, 610});
    EXPECT_EQ(host.tool, ToolPlaceLogger) << "the next click places another";

    // A logger already placed moves; with the side list shown nothing is asked.
    host.chosenLogger = "3";
    Click({50, 60}, {50, 60});
    EXPECT_EQ(QPoint(loggers.FindLogger("3")->x, loggers.FindLogger("3")->y), QPoint(50, 60));
    host.sideListShown = true;
    host.selected = "12";
    Click({70, 80}, {70, 80});
    // Two failed choices, then "20" and "3" make four; the click with the side list shown added
    // none.
    EXPECT_EQ(host.loggerChoices, 4);
}

TEST_F(LayoutEditorTest, MovesLoggersJoinsAndCommentsThenSelectsAgain)
{
    host.tool = ToolSelect;
    // The press is 5 units off the logger's point. During the drag the tool becomes the
    // place-logger tool, and the release must bring the select tool back or the next press would
    // not start from it.
    editor.ButtonDown({105, 95}, false);
    EXPECT_EQ(editor.GetDragState(), CLayoutEditor::DragMoving);
    EXPECT_EQ(host.tool, ToolPlaceLogger);
    editor.ButtonUp({130, 150});
    EXPECT_EQ(QPoint(loggers.FindLogger("3")->x, loggers.FindLogger("3")->y), QPoint(130, 150));
    EXPECT_EQ(host.tool, ToolSelect);

    Click({250, 300}, {260, 320});
    CLayoutPoint join;
    ASSERT_TRUE(network.joins.Lookup(0, join));
    EXPECT_EQ(join, (CLayoutPoint{260, 320}));
    EXPECT_EQ(host.tool, ToolSelect);

    TextComment comment;
    comment.x = 500;
    comment.y = 500;
    // The comment is given its outline by hand, from (495, 495) to (560, 520), and the press at
    // (510, 505) falls inside it.
    comment.hitRegion = std::make_shared<const QList<QPoint>>(
        QList<QPoint>{{495, 495}, {560, 495}, {560, 520}, {495, 520}});
    network.textComments.append(comment);
    Click({510, 505}, {700, 40});
    // The press was 10 right of and 5 below the comment's point. That offset is not kept: x
    // becomes 700, not 690.
    EXPECT_EQ(network.textComments[0].x, 700);
    EXPECT_EQ(network.textComments[0].y, 40);
    EXPECT_EQ(host.tool, ToolSelect);
}

TEST_F(LayoutEditorTest, DroppedPointsAreHeldToTheJobsRange)
{
    host.tool = ToolSelect;
    // Each coordinate is held to 0 to 32767 by itself, so -40 becomes 0 and 40000 becomes 32767,
    // the largest signed 16-bit value.
    Click({100, 100}, {-40, 40000});
    EXPECT_EQ(QPoint(loggers.FindLogger("3")->x, loggers.FindLogger("3")->y), QPoint(0, 32767));
}

TEST_F(LayoutEditorTest, DrawsAPipeBetweenALoggerAndAJoinAndMarksTheLayoutHandDrawn)
{
    host.tool = ToolPipe;
    editor.ButtonDown({400, 100}, false);
    EXPECT_EQ(editor.GetDragState(), CLayoutEditor::DragPipeFromLogger);
    QPoint start;
    ASSERT_TRUE(editor.GetPipeStart(start));
    // The pipe starts at the centre of the logger that was hit.
    EXPECT_EQ(start, QPoint(400, 100));
    editor.ButtonUp({250, 300});
    ASSERT_EQ(network.pipes.size(), 2);
    // The new pipe follows the fixture's at index 1. The end pressed first is A and the end
    // released on is B; length and material come from the dialog, not from the distance drawn.
    EXPECT_EQ(network.pipes[1].endA, PipeEnd(QByteArray("12")));
    EXPECT_EQ(network.pipes[1].endB, PipeEnd(qint16(0)));
    EXPECT_EQ(network.pipes[1].length, 50.0f);
    EXPECT_EQ(network.pipes[1].materialId, 3);
    EXPECT_EQ(host.status, 1);
    EXPECT_EQ(host.tool, ToolPipe);
}

TEST_F(LayoutEditorTest, PipesThatEndOnNothingOnTheirStartOrAreCancelledAreNotMade)
{
    host.tool = ToolPipe;
    // Released on nothing, released on its own start, started on nothing: all three must be
    // dropped before the properties dialog is asked for.
    Click({100, 100}, {700, 700});
    Click({100, 100}, {100, 100});
    Click({700, 700}, {400, 100});
    EXPECT_EQ(host.pipeDialogs, 0);
    // Both ends are valid this time, so the dialog does run, and its Cancel must leave neither a
    // pipe nor a status report.
    host.pipeLength.reset();
    Click({100, 100}, {250, 300});
    EXPECT_EQ(host.pipeDialogs, 1);
    EXPECT_EQ(network.pipes.size(), 1);
    EXPECT_EQ(host.status, -1);
}

TEST_F(LayoutEditorTest, SplittingAPipeAtANewJoinKeepsThePathLength)
{
    host.tool = ToolSelect;
    host.sideListShown = true;
    host.selected = "Join";
    host.pipeLength = 120.0f;
    // The click lies on the pipe, so the new join 1 cuts it. The length entered belongs to the
    // second piece, 120, and the first keeps 300 - 120 = 180, so the path still measures 300.
    Click({250, 100}, {250, 100});
    ASSERT_EQ(network.pipes.size(), 2);
    EXPECT_EQ(network.pipes[0].endB, PipeEnd(qint16(1)));
    EXPECT_EQ(network.pipes[0].length, 180.0f);
    EXPECT_EQ(network.pipes[1].endA, PipeEnd(qint16(1)));
    EXPECT_EQ(network.pipes[1].endB, PipeEnd(QByteArray("12")));
    EXPECT_EQ(network.pipes[1].length + network.pipes[0].length, 300.0f);
    CLayoutPoint join;
    ASSERT_TRUE(network.joins.Lookup(1, join));
    EXPECT_EQ(join, (CLayoutPoint{250, 100}));
    EXPECT_EQ(host.status, 1);
}

TEST_F(LayoutEditorTest, ASplitTooLongOrCancelledLeavesThePipeWholeAndTheJoinUnconnected)
{
    host.tool = ToolSelect;
    host.sideListShown = true;
    host.selected = "Join";
    // As long as the whole pipe, which would leave 300 - 300 = 0 for the first piece, so the split
    // is refused.
    host.pipeLength = 300.0f;
    Click({200, 100}, {200, 100});
    EXPECT_EQ(host.splitRefusals, 1);
    host.pipeLength.reset();
    host.tool = ToolSelect;
    Click({300, 100}, {300, 100});
    ASSERT_EQ(network.pipes.size(), 1);
    EXPECT_EQ(network.pipes[0].length, 300.0f);
    EXPECT_EQ(network.pipes[0].endB, PipeEnd(QByteArray("12")));
    // The fixture's join plus one from each click: the join stays even when the split does not
    // happen.
    EXPECT_EQ(network.joins.GetCount(), 3);
    EXPECT_EQ(host.status, -1);
}

TEST_F(LayoutEditorTest, AddsATextCommentAtTheReleasePoint)
{
    host.tool = ToolSelect;
    host.sideListShown = true;
    host.selected = "Text Comment";
    Click({50, 500}, {60, 510});
    ASSERT_EQ(network.textComments.size(), 1);
    EXPECT_EQ(network.textComments[0].text, "Valve");
    EXPECT_EQ(network.textComments[0].orientation, 90);
    EXPECT_EQ(QPoint(network.textComments[0].x, network.textComments[0].y), QPoint(60, 510));
    // Makes RunTextComment return false, so the comment it has already filled in must not be
    // stored.
    host.commentText.clear();
    host.tool = ToolSelect;
    Click({50, 600}, {50, 600});
    EXPECT_EQ(network.textComments.size(), 1);
}

TEST_F(LayoutEditorTest, PairGestureCorrelatesTwoLoggers)
{
    host.tool = ToolSelect;
    // With the pair key the press does not pick up logger "3" to move it, although the select tool
    // is set; the zero changes at the end confirm that.
    Click({100, 100}, {400, 100}, true);
    ASSERT_EQ(host.pairs.size(), 1);
    EXPECT_EQ(host.pairs[0], (std::pair<QByteArray, QByteArray>("3", "12")));
    // The logger itself: told so; empty space at either end: nothing.
    Click({100, 100}, {102, 98}, true);
    EXPECT_EQ(host.sameLoggerReports, 1);
    Click({700, 700}, {400, 100}, true);
    Click({100, 100}, {700, 700}, true);
    host.tool = ToolCorrelate;
    // The correlate tool does the same without the key, here from "12" to "3". It adds the second
    // pair; the two clicks with an empty end added none.
    Click({400, 100}, {100, 100});
    EXPECT_EQ(host.pairs.size(), 2);
    EXPECT_EQ(host.sameLoggerReports, 1);
    EXPECT_EQ(host.changes, 0);
}

TEST_F(LayoutEditorTest, PairKeyStartsAndEndsThePairState)
{
    editor.PairKeyDown();
    EXPECT_EQ(editor.GetDragState(), CLayoutEditor::DragPair);
    editor.ButtonDown({100, 100}, true);
    EXPECT_EQ(editor.GetDragLogger(), "3");
    // Letting go of the key ends the gesture while the button is still down, and the remembered
    // logger must be cleared with it.
    editor.PairKeyUp();
    EXPECT_EQ(editor.GetDragState(), CLayoutEditor::DragIdle);
    EXPECT_TRUE(editor.GetDragLogger().isEmpty());
    host.tool = ToolPipe;
    editor.ButtonDown({100, 100}, false);
    // Ends the pipe drag without a ButtonUp, so the editor does not stay in a drag whose release
    // it never received.
    editor.ButtonReleasedMove();
    EXPECT_EQ(editor.GetDragState(), CLayoutEditor::DragIdle);
}

}
