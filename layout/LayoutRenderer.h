#pragma once

#include "layout/LayoutStyle.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>

class CLeakMarkGrid;
class CLoggerMap;
class CPicture;
class CPipeNetwork;
class QFontMetrics;
class QPainter;
struct LeakResult;
struct PipeEnd;

// Draws the pipe layout on any painter (a window's buffer, an image, a
// printer), in layout units: the painter's transform maps them to the
// device. The screen pass draws a gradient, pipe lengths and unlabelled
// leak marks; the paper pass draws no gradient but numbers the pipes
// ("P1"...) and the leak marks ("L1"...) so that they match the printed
// tables. With a path filter only the path's pipes, the joins and loggers
// at their ends and the leak results on them are drawn.
//
// Drawing rewrites the box corners and hit regions of the text comments,
// which is how the editor later hits them.
class CLayoutRenderer
{
public:
    // The logger symbols' size in layout units.
    static constexpr int kSymbolWidth = 22;
    static constexpr int kSymbolHeight = 29;
    static inline const QColor kGradientEdge{222, 239, 255};
    static inline const QColor kCommentFill{230, 255, 230};

    enum class LoggerSymbol { Plain, AllRecordings, NoRecordings, SomeRecordings };

    CLayoutRenderer(CPipeNetwork& network, const CLoggerMap& loggers, LayoutStyle style);

    // Pipe indices; null draws everything. The list must outlive the passes.
    void SetPathFilter(const QList<qint16>* path) { m_path = path; }
    // How many recording sets the job has: a logger holding that many
    // recordings gets the "all" symbol.
    void SetRecordingItemCount(int count) { m_recordingItemCount = count; }
    // The background and the size it is drawn at from (0, 0); none when null.
    void SetBackground(const CPicture* picture, const QSize& drawnSize);

    // The passes; each returns the bounds of what it drew, widened to the
    // left and top by a tenth of their width (not below 0).
    QRect PaintScreen(QPainter& painter, const QRect& visibleArea);
    QRect DrawPaper(QPainter& painter);
    // The bounds of what a pass draws, without drawing anything visible;
    // `countComments` false leaves the text comments out.
    QRect MeasureBounds(bool countComments);

    // Element routines, in the order the passes call them.
    void DrawGradient(QPainter& painter, const QRect& area);
    void DrawBackground(QPainter& painter);
    void DrawTextComments(QPainter& painter);
    void DrawRotatedTextComments(QPainter& painter, bool paper);
    void DrawPipes(QPainter& painter);
    void DrawJoins(QPainter& painter);
    void DrawLoggers(QPainter& painter);
    void DrawLeakMarks(QPainter& painter, bool labels);
    void DrawPipeLengths(QPainter& painter);
    void DrawPipeNumbers(QPainter& painter);
    void DrawLoggerLabels(QPainter& painter);

    static void DrawPipe(QPainter& painter, const QPoint& a, const QPoint& b, bool enabled,
                         const std::array<RgbColour, 5>& shades, const std::array<RgbColour, 5>& stubShades);
    static void DrawJoinMarker(QPainter& painter, const QPoint& centre, const std::array<RgbColour, 5>& shades);
    // The join drawn while it is dragged.
    static void DrawGhostJoinMarker(QPainter& painter, const QPoint& centre);
    static const QImage& SymbolImage(LoggerSymbol symbol);
    // "none" without recordings, "all" with one of every recording set,
    // else "some".
    static LoggerSymbol SymbolForCount(int recordingCount, int recordingSets);
    // The job's recording sets: its distinct recording keys.
    static int CountRecordingSets(const CLoggerMap& loggers);

    // Where a pipe end lies: a placed logger or a join; false for anything else.
    bool PlaceEnd(const PipeEnd& end, QPoint& point) const;
    // The leak's point and its pipe's ends; false when an end cannot be placed.
    bool GetLeakPoint(const LeakResult& result, QPoint& leak, QPoint& a, QPoint& b) const;
    // The leak point of the last marked result that would be drawn.
    bool FindMarkedLeak(QPoint& point) const;
    // Whether a result's mark is drawn: confidence inside the range and an
    // enabled range, and on the path when there is one.
    bool IsLeakDrawn(const LeakResult& result) const;

    // The wedges of every leak mark a pass draws.
    QList<QPolygon> LeakMarkOutlines() const;
    // The boxes of the pipe length labels the last screen pass drew.
    const QList<QPolygon>& GetLengthLabelBoxes() const { return m_lengthLabels; }

private:
    bool OnPath(int pipeIndex) const;
    bool LoggerOnPath(const QByteArray& name) const;
    bool JoinOnPath(qint16 id) const;
    LoggerSymbol SymbolFor(int recordingCount) const;
    void DrawLeakMark(QPainter& painter, const LeakResult& result, int index, bool labels);
    void DrawTurnedText(QPainter& painter, const QPoint& at, int escapement, const QString& text, bool centred,
                        const QColor& colour, const QColor* halo);
    // Where a pipe's label centred at `reference` along the pipe from a to
    // b covers none of `marks`.
    static QPoint PlaceClearOfMarks(const QFontMetrics& metrics, const QPoint& a, const QPoint& b,
                                    const QPoint& reference, int escapement, const QString& text,
                                    const CLeakMarkGrid& marks);
    void AddBounds(const QRect& rect);
    QRect FinishBounds() const;

    CPipeNetwork& m_network;
    const CLoggerMap& m_loggers;
    LayoutStyle m_style;
    const QList<qint16>* m_path = nullptr;
    int m_recordingItemCount = 0;
    const CPicture* m_background = nullptr;
    QSize m_backgroundSize;
    QRect m_bounds;
    QList<QPolygon> m_lengthLabels;
};
