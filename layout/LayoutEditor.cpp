/*
 * Turns mouse presses and releases on the layout into edits of loggers, joins, pipes and text
 * comments. ButtonDown hit-tests the point and records what was grabbed in the drag state, logger
 * and item; ButtonUp combines that state with the host's current tool to choose the edit, then
 * resets the gesture. Edits are written straight into the network and logger map, and the host is
 * told afterwards. The drag item is a join id or a comment index depending on the gesture, so it
 * has no meaning without the state and tool.
 */
#include "layout/LayoutEditor.h"

#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "layout/LayoutGeometry.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Cuts toward zero, so 7.07 becomes 7 and -7.07 becomes -7, and the band's offsets have the same
// size in either direction.
int Truncate16(double value)
{
    return std::int16_t(std::trunc(value));
}

// The low edge counts and the high edge does not: with a reach of 16, a point at x 100 catches
// items from x 84 to 115.
bool WithinReach(const QPoint& item, const QPoint& point)
{
    constexpr int reach = CLayoutEditor::kHitReach;
    return item.x() >= point.x() - reach && item.x() < point.x() + reach && item.y() >= point.y() - reach
        && item.y() < point.y() + reach;
}

}

// The three references are kept, not copied, so their objects must outlive the editor.
CLayoutEditor::CLayoutEditor(CPipeNetwork& network, CLoggerMap& loggers, LayoutEditorHost& host)
    : m_network(network), m_loggers(loggers), m_host(host)
{
}

QPoint CLayoutEditor::ClampToJob(const QPoint& point)
{
    return QPoint(std::clamp(point.x(), 0, kMaxPosition), std::clamp(point.y(), 0, kMaxPosition));
}

// The iterator fills in the id as it steps. Loggers not on the layout are skipped, and the first
// in iteration order wins, not the nearest. An empty result means no hit, which the callers rely
// on.
QByteArray CLayoutEditor::HitLogger(const QPoint& point) const
{
    CLoggerIterator iterator(m_loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        if (logger->onLayout && WithinReach(QPoint(logger->x, logger->y), point))
            return id;
    }
    return {};
}

// `join` is written on a hit and left alone otherwise, so the return value must be checked first.
bool CLayoutEditor::HitJoin(const QPoint& point, qint16& join) const
{
    for (const auto& [id, place] : m_network.joins) {
        if (WithinReach(QPoint(place.x, place.y), point)) {
            join = id;
            return true;
        }
    }
    return false;
}

QPolygon CLayoutEditor::PipeBand(const QPoint& a, const QPoint& b)
{
    if (a == b) {
        const QRect square(a - QPoint(kPipeReach, kPipeReach), QSize(2 * kPipeReach, 2 * kPipeReach));
        return QPolygon(square, true);
    }
    // Perpendicular to the pipe, kPipeReach either side; atan2 keeps a
    // vertical pipe from dividing by zero and gives the same band.
    const double angle = tw::layout::kPi / 2 - std::atan2(double(b.y()) - a.y(), double(b.x()) - a.x());
    // A pipe from (0, 0) to (100, 0) gives offsets 0 and 10, a band from y -10 to 10. One to (100,
    // 100) gives 7 and 7, with corners (-7, 7), (7, -7), (107, 93) and (93, 107).
    const int g = Truncate16(kPipeReach * std::cos(angle));
    const int h = Truncate16(kPipeReach * std::sin(angle));
    return QPolygon({QPoint(a.x() - g, a.y() + h), QPoint(a.x() + g, a.y() - h), QPoint(b.x() + g, b.y() - h),
                     QPoint(b.x() - g, b.y() + h)});
}

int CLayoutEditor::HitPipe(const QPoint& point) const
{
    for (int index = 0; index < m_network.pipes.size(); ++index) {
        const PipeRecord& pipe = m_network.pipes[index];
        QPoint a;
        QPoint b;
        // Finds the position of one pipe end; false when its logger or join is not in the job, or
        // when the end has neither type. Such a pipe cannot be hit.
        auto place = [this](const PipeEnd& end, QPoint& at) {
            if (end.type == PipeEnd::kLogger) {
                const CLoggerData* logger = m_loggers.FindLogger(end.loggerName);
                if (logger)
                    at = QPoint(logger->x, logger->y);
                return logger != nullptr;
            }
            CLayoutPoint join;
            if (end.type != PipeEnd::kJoin || !m_network.joins.Lookup(end.joinId, join))
                return false;
            at = QPoint(join.x, join.y);
            return true;
        };
        // Both ends must be placed before the band is built. Where bands overlap, the pipe with
        // the lowest index wins.
        if (place(pipe.endA, a) && place(pipe.endB, b) && PipeBand(a, b).containsPoint(point, Qt::OddEvenFill))
            return index;
    }
    return -1;
}

int CLayoutEditor::HitTextComment(const QPoint& point) const
{
    for (int index = 0; index < m_network.textComments.size(); ++index) {
        const TextComment& comment = m_network.textComments[index];
        // A comment without a hit region cannot be clicked; AddTextComment leaves a new comment in
        // that state until its region is set.
        if (comment.hitRegion && QPolygon(*comment.hitRegion).containsPoint(point, Qt::WindingFill))
            return index;
    }
    return -1;
}

// The pair key takes precedence over the current tool. A press during a gesture other than the
// pair gesture is ignored, so it cannot replace what is being dragged.
void CLayoutEditor::ButtonDown(const QPoint& point, bool withPairKey)
{
    if (m_dragState == DragIdle && withPairKey)
        m_dragState = DragPair;
    // Tested separately from the step above because PairKeyDown may already have entered this
    // state before the press.
    if (m_dragState == DragPair) {
        m_dragLogger = HitLogger(point);
        return;
    }
    if (m_dragState != DragIdle)
        return;
    switch (m_host.GetToolMode()) {
    case ToolPipe: StartPipe(point); break;
    case ToolCorrelate:
        m_dragState = DragPair;
        m_dragLogger = HitLogger(point);
        break;
    // Loggers are tried first, then joins, then comments, so where they overlap the logger is
    // picked up. The tool is switched to match the item, which tells ButtonUp what to drop;
    // ButtonUp then returns to the select tool.
    case ToolSelect: {
        qint16 join = 0;
        int comment = -1;
        m_dragLogger = HitLogger(point);
        if (!m_dragLogger.isEmpty()) {
            m_dragState = DragMoving;
            m_host.SetToolMode(ToolPlaceLogger);
        } else if (HitJoin(point, join)) {
            m_dragState = DragMoving;
            m_dragItem = join;
            m_host.SetToolMode(ToolJoin);
        } else if ((comment = HitTextComment(point)) >= 0) {
            m_dragState = DragMoving;
            m_dragItem = qint16(comment);
            m_host.SetToolMode(ToolTextComment);
        }
        break;
    }
    default: break;
    }
}

// A press on empty space leaves the state idle, and FinishPipe then does nothing on release.
void CLayoutEditor::StartPipe(const QPoint& point)
{
    qint16 join = 0;
    m_dragLogger = HitLogger(point);
    if (!m_dragLogger.isEmpty()) {
        m_dragState = DragPipeFromLogger;
    } else if (HitJoin(point, join)) {
        m_dragState = DragPipeFromJoin;
        m_dragItem = join;
    }
}

// The position is looked up on each call rather than stored at the press, so it follows the data
// and fails once the logger or join is gone. `point` is unchanged on failure.
bool CLayoutEditor::GetPipeStart(QPoint& point) const
{
    if (m_dragState == DragPipeFromLogger) {
        const CLoggerData* logger = m_loggers.FindLogger(m_dragLogger);
        if (logger)
            point = QPoint(logger->x, logger->y);
        return logger != nullptr;
    }
    CLayoutPoint join;
    if (m_dragState != DragPipeFromJoin || !m_network.joins.Lookup(m_dragItem, join))
        return false;
    point = QPoint(join.x, join.y);
    return true;
}

// Order matters: a pair gesture ends as one under every tool, and a move must not reach the side
// list, because ButtonDown has already switched the tool for it.
void CLayoutEditor::ButtonUp(const QPoint& point)
{
    if (m_dragState == DragPair) {
        FinishPair(point);
    } else if (m_dragState != DragMoving && m_host.IsSideListShown()) {
        PaletteAction(point);
    } else {
        const int tool = m_host.GetToolMode();
        // The same tool serves two cases: with a move under way the grabbed logger is dropped,
        // otherwise the user is asked which logger to place.
        if (tool == ToolPlaceLogger && m_dragState == DragMoving) {
            DropLogger(point);
            m_host.SetToolMode(ToolSelect);
        } else if (tool == ToolPlaceLogger) {
            PlaceChosenLogger(point);
        } else if (tool == ToolPipe) {
            // The tool stays on pipes, so another can be drawn at once.
            FinishPipe(point);
        } else if (tool == ToolJoin) {
            // Acts here just for a join being moved; new joins are made through PaletteAction.
            DropJoin(point);
            m_host.SetToolMode(ToolSelect);
        } else if (tool == ToolTextComment && m_dragState == DragMoving) {
            DropTextComment(point);
            m_host.SetToolMode(ToolSelect);
        }
    }
    // Reached from every branch above, including edits that were cancelled or refused.
    EndGesture();
}

void CLayoutEditor::ButtonReleasedMove()
{
    EndGesture();
}

void CLayoutEditor::PairKeyDown()
{
    if (m_dragState == DragIdle)
        m_dragState = DragPair;
}

// Letting go of the key before the mouse button cancels the pair.
void CLayoutEditor::PairKeyUp()
{
    if (m_dragState == DragPair)
        EndGesture();
}

void CLayoutEditor::EndGesture()
{
    m_dragState = DragIdle;
    // The drag item keeps its old value; the editor reads it again after a new gesture has set it.
    m_dragLogger.clear();
}

void CLayoutEditor::FinishPair(const QPoint& point)
{
    // A gesture pressed on empty space has no first logger: nothing to do.
    const QByteArray target = HitLogger(point);
    if (m_dragLogger.isEmpty() || target.isEmpty())
        return;
    if (target == m_dragLogger)
        m_host.ReportSameLogger();
    else
        m_host.CorrelatePair(m_dragLogger, target);
}

void CLayoutEditor::PaletteAction(const QPoint& point)
{
    // The selected list item decides the tool, so the mode must be read after this call, not
    // before.
    m_host.SetToolFromItem(m_host.GetSelectedItemText());
    switch (m_host.GetToolMode()) {
    case ToolPlaceLogger: PlaceListLogger(point); break;
    case ToolPipe: FinishPipe(point); break;
    case ToolJoin:
        // Tells DropJoin to create a join instead of moving the one in m_dragItem.
        m_dragState = DragNewJoin;
        DropJoin(point);
        break;
    case ToolTextComment: AddTextComment(point); break;
    default: break;
    }
}

// Needs a start recorded by StartPipe and a logger or join under the release; otherwise nothing is
// added. A logger is preferred over a join at the same spot.
void CLayoutEditor::FinishPipe(const QPoint& point)
{
    PipeEnd start;
    if (m_dragState == DragPipeFromLogger)
        start = PipeEnd(m_dragLogger);
    else if (m_dragState == DragPipeFromJoin)
        start = PipeEnd(m_dragItem);
    else
        return;
    PipeEnd end;
    qint16 join = 0;
    const QByteArray logger = HitLogger(point);
    if (!logger.isEmpty())
        end = PipeEnd(logger);
    else if (HitJoin(point, join))
        end = PipeEnd(join);
    else
        return;
    // A pipe cannot begin and end at the same logger or join.
    if (start == end)
        return;
    PipeRecord pipe;
    pipe.endA = start;
    pipe.endB = end;
    if (!m_host.RunPipeProperties(pipe))
        return;
    // The dialog received the record by reference, so the ends are set again: they come from the
    // gesture, whatever the dialog left there.
    pipe.endA = start;
    pipe.endB = end;
    m_network.AddPipe(pipe);
    m_host.SetLayoutStatus(1);
    m_host.NetworkChanged();
}

void CLayoutEditor::DropLogger(const QPoint& point)
{
    CLoggerData* logger = m_loggers.FindLogger(m_dragLogger);
    if (logger == nullptr)
        return;
    const QPoint place = ClampToJob(point);
    logger->x = place.x();
    logger->y = place.y();
    m_host.NetworkChanged();
}

void CLayoutEditor::PlaceListLogger(const QPoint& point)
{
    const QByteArray id = m_host.GetSelectedItemText();
    if (id.isEmpty())
        return;
    PlaceLogger(id, point);
    m_host.RefreshItemList();
    m_host.NetworkChanged();
}

void CLayoutEditor::PlaceChosenLogger(const QPoint& point)
{
    const QByteArray id = m_host.ChooseLogger();
    if (id.isEmpty() || !PlaceLogger(id, point))
        return;
    m_host.RefreshItemList();
    m_host.NetworkChanged();
}

bool CLayoutEditor::PlaceLogger(const QByteArray& id, const QPoint& point)
{
    CLoggerData* logger = m_loggers.FindLogger(id);
    // Checked before anything is written, so an unknown id changes nothing.
    if (logger == nullptr)
        return false;
    const QPoint place = ClampToJob(point);
    logger->onLayout = 1;
    logger->x = place.x();
    logger->y = place.y();
    return true;
}

void CLayoutEditor::DropJoin(const QPoint& point)
{
    const QPoint place = ClampToJob(point);
    if (m_dragState == DragMoving) {
        CLayoutPoint existing;
        // The assignment at the end would add a missing id, so a join that has gone since the
        // press must stop here.
        if (!m_network.joins.Lookup(m_dragItem, existing))
            return;
    } else if (m_dragState == DragNewJoin) {
        // The id is needed before the split, because both parts of the pipe will name it as an
        // end.
        m_dragItem = m_network.GetFreeJoinId();
        // The result is not used: the join is placed on empty ground too, and also when the split
        // is cancelled or refused.
        SplitPipeAt(point, m_dragItem);
    } else {
        return;
    }
    m_network.joins[m_dragItem] = CLayoutPoint{place.x(), place.y()};
    m_host.NetworkChanged();
}

// Splitting a pipe of length 100 with 40 typed in the dialog shortens the old record to 60, ending
// at the join, and adds a new one of 40 from the join to the old far end.
bool CLayoutEditor::SplitPipeAt(const QPoint& point, qint16 join)
{
    const int hit = HitPipe(point);
    if (hit < 0)
        return false;
    // A copy, so the new part starts with the pipe's properties and a cancelled dialog leaves the
    // original untouched.
    PipeRecord part = m_network.pipes[hit];
    part.endA = PipeEnd(join);
    if (!m_host.RunPipeProperties(part))
        return false;
    PipeRecord& whole = m_network.pipes[hit];
    // The two parts keep the pipe's length, so leak positions along paths
    // through it stay where they were.
    if (!(part.length < whole.length)) {
        // An equal length is refused as well, since it would leave 0 for the first part.
        m_host.ReportSplitTooLong();
        return false;
    }
    part.endA = PipeEnd(join);
    part.endB = whole.endB;
    // Must follow the copy of the far end into the new part, or that end would be lost.
    whole.endB = PipeEnd(join);
    whole.length -= part.length;
    // Comes after the last use of `whole`: adding a record may move the list's storage and leave
    // that reference dangling.
    m_network.AddPipe(part);
    m_host.SetLayoutStatus(1);
    return true;
}

void CLayoutEditor::DropTextComment(const QPoint& point)
{
    // The index was taken at the press, so it is checked against the list as it is now.
    if (m_dragItem < 0 || m_dragItem >= m_network.textComments.size())
        return;
    const QPoint place = ClampToJob(point);
    m_network.textComments[m_dragItem].x = place.x();
    m_network.textComments[m_dragItem].y = place.y();
    m_host.NetworkChanged();
}

void CLayoutEditor::AddTextComment(const QPoint& point)
{
    TextComment comment;
    const QPoint place = ClampToJob(point);
    comment.x = place.x();
    comment.y = place.y();
    if (!m_host.RunTextComment(comment))
        return;
    // Set again after the dialog, so the comment lands where the user clicked.
    comment.x = place.x();
    comment.y = place.y();
    comment.hitRegion.reset();
    m_network.textComments.append(comment);
    m_host.NetworkChanged();
}
