#pragma once

#include "layout/LayoutStyle.h"

#include <QByteArray>
#include <QPoint>

#include <cstdint>

class CLoggerMap;
class CPipeNetwork;
struct LeakResult;

// The items of the layout's context menu and what they do to the job's
// network; the window asks the user and redraws, this does the work.
enum LayoutCommand : int {
    kCommandRemoveLogger = 117,
    kCommandRemovePipe = 119,
    kCommandRemoveJoin = 120,
    kCommandSaveTopography = 121,
    kCommandLoadTopography = 122,
    kCommandClearLayout = 123,
    kCommandRebuildLayout = 124,
    kCommandDeleteLeakResult = 128,
    kCommandClearLeakResults = 129,
    kCommandOpenLeakCorrelation = 130,
    kCommandRemoveTextComment = 132,
    kCommandProperties = 133,
    kCommandTogglePipe = 137,
    kCommandLoggerIdentities = 147,
    kCommandPlayRecording = 150,
    kCommandClearLeakMarks = 151,
    kCommandEnableAllPipes = 152,
    kCommandCrossCheck = 171,
    kCommandPastePicture = 172,
};

// What lies under the point the context menu was opened at, and the state
// of each menu item there.
struct LayoutMenuState
{
    QByteArray logger;      // empty: none
    int join = -1;          // join id, -1: none
    int pipe = -1;          // pipe index, -1: none
    int comment = -1;       // comment index, -1: none
    int leak = -1;          // leak result index, -1: none
    bool pipeEnabled = false;
    bool anyResult = false;
    bool anyMarked = false;
    bool anyPipeDisabled = false;

    bool IsEnabled(int command) const;
    // Word 30 ("disable") over an enabled pipe, else word 29.
    int TogglePipeWord() const { return pipeEnabled ? 30 : 29; }
};

namespace tw::layout {

// The leak mark under the point: among results shown or marked, in the
// leak range, that can be placed, the nearest one within 16 units either
// way (the first on ties); -1 when none.
int HitLeakMark(const CPipeNetwork& network, const CLoggerMap& loggers, const LayoutStyle& style,
                const QPoint& point);

// The logger leaves the layout with every pipe that ends at it (a logger
// end of that name: a join end never matches a logger).
void RemoveLogger(CPipeNetwork& network, CLoggerMap& loggers, const QByteArray& logger);
// The join leaves, with every pipe that ends at it.
void RemoveJoin(CPipeNetwork& network, qint16 join);
// Pipes, joins, comments, logger positions and leak results all go.
void ClearLayout(CPipeNetwork& network, CLoggerMap& loggers);
// True when a mark was cleared.
bool ClearLeakMarks(CPipeNetwork& network);
// True when a pipe was enabled.
bool EnableAllPipes(CPipeNetwork& network);

// A 12-bit raw sample as a 16-bit sound sample: centred on 2047 and made
// sixteen times louder, held to the 16-bit range rather than wrapped.
std::int16_t PlaybackSample(std::int16_t raw);

}
