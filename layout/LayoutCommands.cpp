/*
 * Carries out the layout's context menu on the job's network and loggers, without asking the user
 * or redrawing. LayoutMenuState holds what was hit when the menu opened, and IsEnabled turns that
 * into the state of each item. The functions after it change the data directly; two of them return
 * whether anything changed, so a caller can tell an idle command from a real edit.
 */
#include "layout/LayoutCommands.h"

#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "layout/LayoutRenderer.h"

#include <algorithm>
#include <limits>

// Items that act on one object need that object under the pointer; items that act on a whole group
// need at least one member they would change. Commands without a case, such as saving the
// topography, are always enabled.
bool LayoutMenuState::IsEnabled(int command) const
{
    switch (command) {
    case kCommandRemoveLogger:
    case kCommandPlayRecording: return !logger.isEmpty();
    case kCommandRemoveJoin: return join >= 0;
    case kCommandRemovePipe:
    // Needs a pipe in either state, since the same item enables and disables it.
    case kCommandTogglePipe: return pipe >= 0;
    case kCommandRemoveTextComment: return comment >= 0;
    case kCommandDeleteLeakResult:
    case kCommandOpenLeakCorrelation: return leak >= 0;
    case kCommandClearLeakResults:
    case kCommandCrossCheck: return anyResult;
    case kCommandClearLeakMarks: return anyMarked;
    case kCommandProperties: return pipe >= 0 || comment >= 0;
    case kCommandEnableAllPipes: return anyPipeDisabled;
    default: return true;
    }
}

namespace tw::layout {

// Asks the renderer for each mark's position, so a hit matches what is drawn. Squared distances
// are compared: offsets (3, 4) give 25 and beat (0, 6) with 36.
int HitLeakMark(const CPipeNetwork& network, const CLoggerMap& loggers, const LayoutStyle& style,
                const QPoint& point)
{
    // The renderer only reads the network here.
    CLayoutRenderer renderer(const_cast<CPipeNetwork&>(network), loggers, style);
    int found = -1;
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (int index = 0; index < network.leakResults.size(); ++index) {
        const LeakResult& result = network.leakResults[index];
        QPoint leak;
        QPoint a;
        QPoint b;
        if ((!result.shown && !result.marked) || !renderer.IsLeakDrawn(result)
            || !renderer.GetLeakPoint(result, leak, a, b))
            continue;
        const qint64 dx = leak.x() - point.x();
        const qint64 dy = leak.y() - point.y();
        // The square includes its low edge but not its high one: for a point at x 100, marks from
        // x 84 to 115 are in reach.
        const bool inReach = leak.x() >= point.x() - 16 && leak.x() < point.x() + 16 && leak.y() >= point.y() - 16
            && leak.y() < point.y() + 16;
        if (inReach && dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            found = index;
        }
    }
    return found;
}

// The logger stays in the job and keeps its coordinates; just its layout flag is cleared. Pipes
// ending at that name go even when the job has no such logger.
void RemoveLogger(CPipeNetwork& network, CLoggerMap& loggers, const QByteArray& logger)
{
    if (CLoggerData* data = loggers.FindLogger(logger))
        data->onLayout = 0;
    const PipeEnd end(logger);
    network.pipes.removeIf([&end](const PipeRecord& pipe) { return pipe.endA == end || pipe.endB == end; });
}

void RemoveJoin(CPipeNetwork& network, qint16 join)
{
    network.joins.RemoveKey(join);
    const PipeEnd end(join);
    network.pipes.removeIf([&end](const PipeRecord& pipe) { return pipe.endA == end || pipe.endB == end; });
}

void ClearLayout(CPipeNetwork& network, CLoggerMap& loggers)
{
    network.RemoveAllPipes();
    network.RemoveAllJoins();
    loggers.ClearLayoutPositions();
    network.ClearResults();
    network.textComments.clear();
}

bool ClearLeakMarks(CPipeNetwork& network)
{
    bool cleared = false;
    for (LeakResult& result : network.leakResults) {
        // Noted before the mark is reset, and without leaving the loop, so later marks are cleared
        // as well.
        cleared = cleared || result.marked != 0;
        result.marked = 0;
    }
    return cleared;
}

bool EnableAllPipes(CPipeNetwork& network)
{
    bool changed = false;
    for (PipeRecord& pipe : network.pipes) {
        changed = changed || pipe.enabled == 0;
        pipe.enabled = 1;
    }
    return changed;
}

std::int16_t PlaybackSample(std::int16_t raw)
{
    // Computed in int because the product can exceed 16 bits: raw 4095 gives 2048 * 16 + 2047 =
    // 34815, held to 32767, while raw 0 gives -30705 and fits.
    const int sample = (int(raw) - 2047) * 16 + 2047;
    return std::int16_t(std::clamp(sample, int(std::numeric_limits<std::int16_t>::min()),
                                   int(std::numeric_limits<std::int16_t>::max())));
}

}
