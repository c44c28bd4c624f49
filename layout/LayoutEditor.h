#pragma once

#include <QByteArray>
#include <QPoint>
#include <QPolygon>

class CLoggerMap;
class CPipeNetwork;
struct PipeRecord;
struct TextComment;

// The tools of the Pipe Layout Window: the frame keeps the current one, the
// editor reads it and sets it while something is moved.
enum LayoutTool : int {
    ToolPlaceLogger = 0,
    ToolPipe = 1,
    ToolJoin = 2,
    ToolTextComment = 3,
    ToolCorrelate = 4,
    ToolNone = 5,
    ToolSelect = 6,
};

// What the editor asks of the window around it: the tool, the side list,
// the dialogs, the pair correlation and the redraw.
class LayoutEditorHost
{
public:
    virtual ~LayoutEditorHost() = default;
    virtual int GetToolMode() const = 0;
    virtual void SetToolMode(int tool) = 0;
    virtual bool IsSideListShown() const = 0;
    // The side list's selected text; empty when nothing is selected.
    virtual QByteArray GetSelectedItemText() const = 0;
    virtual void SetToolFromItem(const QByteArray& text) = 0;
    virtual void RefreshItemList() = 0;
    // Asks which logger of the job is meant: its ID, empty when the user
    // chose none or cancelled.
    virtual QByteArray ChooseLogger() = 0;
    // The Pipe Properties dialog over `pipe`; true on OK.
    virtual bool RunPipeProperties(PipeRecord& pipe) = 0;
    // The Text Comment dialog over `comment`; true on OK.
    virtual bool RunTextComment(TextComment& comment) = 0;
    // The length typed for the new part of a split pipe was not shorter
    // than the pipe: it is refused.
    virtual void ReportSplitTooLong() = 0;
    // The pair gesture ended on the logger it started on.
    virtual void ReportSameLogger() = 0;
    virtual void CorrelatePair(const QByteArray& first, const QByteArray& second) = 0;
    // The layout was drawn by hand (1) or built (0).
    virtual void SetLayoutStatus(int handDrawn) = 0;
    // The network or a logger position changed: redraw, job modified.
    virtual void NetworkChanged() = 0;
};

// Mouse editing of the pipe layout, in layout units: hit tests and the
// gesture state machine. Presses and releases come snapped to the grid;
// every position written into the job is held to 0..32767, the range the
// job file keeps.
class CLayoutEditor
{
public:
    enum DragState : int {
        DragMoving = 0,
        DragNewJoin = 1,
        DragPipeFromLogger = 2,
        DragPipeFromJoin = 3,
        DragIdle = 6,
        DragPair = 7,
    };
    // Half the side of the square a click catches a logger or join in.
    static constexpr int kHitReach = 16;
    // Half the width of the band a click catches a pipe in.
    static constexpr int kPipeReach = 10;
    static constexpr int kMaxPosition = 32767;

    CLayoutEditor(CPipeNetwork& network, CLoggerMap& loggers, LayoutEditorHost& host);

    // Hit tests; the first match wins.
    QByteArray HitLogger(const QPoint& point) const;
    bool HitJoin(const QPoint& point, qint16& join) const;
    int HitPipe(const QPoint& point) const;
    int HitTextComment(const QPoint& point) const;
    // The band a pipe from a to b is hit in; a pipe of no length is a
    // small square about its point.
    static QPolygon PipeBand(const QPoint& a, const QPoint& b);

    // The gesture. `withPairKey`: Ctrl was held at the press.
    void ButtonDown(const QPoint& point, bool withPairKey);
    void ButtonUp(const QPoint& point);
    // A move with the button released ends any gesture.
    void ButtonReleasedMove();
    void PairKeyDown();
    void PairKeyUp();

    DragState GetDragState() const { return m_dragState; }
    const QByteArray& GetDragLogger() const { return m_dragLogger; }
    qint16 GetDragItem() const { return m_dragItem; }
    // Where the dragged pipe starts; false when no pipe is being drawn.
    bool GetPipeStart(QPoint& point) const;

    static QPoint ClampToJob(const QPoint& point);

private:
    void StartPipe(const QPoint& point);
    void FinishPipe(const QPoint& point);
    void DropLogger(const QPoint& point);
    void PlaceListLogger(const QPoint& point);
    // The place-logger tool with the side list hidden: the logger is asked for.
    void PlaceChosenLogger(const QPoint& point);
    // Puts the job's logger `id` (placed or not) at the point; false when the
    // job has no such logger.
    bool PlaceLogger(const QByteArray& id, const QPoint& point);
    void DropJoin(const QPoint& point);
    void DropTextComment(const QPoint& point);
    void AddTextComment(const QPoint& point);
    void PaletteAction(const QPoint& point);
    void FinishPair(const QPoint& point);
    bool SplitPipeAt(const QPoint& point, qint16 join);
    void EndGesture();

    CPipeNetwork& m_network;
    CLoggerMap& m_loggers;
    LayoutEditorHost& m_host;
    DragState m_dragState = DragIdle;
    QByteArray m_dragLogger;
    qint16 m_dragItem = 0;
};
