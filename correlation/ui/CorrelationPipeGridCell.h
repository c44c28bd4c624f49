#pragma once

#include "document/LoggerPair.h"
#include "platform/grid/GridCellBase.h"

#include <QByteArray>
#include <QFont>
#include <QPen>
#include <QString>

#include <optional>
#include <vector>

class CBellvaneDoc;

// Column 0 of the exhaustive correlation matrix: a drawing of the path
// between the row's two loggers, its pipes coloured by material as tubes,
// the path length above it (underlined when there is more than one path),
// the logger names under their markers and the leak found, as a red mark
// and its distance.
class CCorrelationPipeGridCell : public tw::grid::GridCellBase
{
public:
    CCorrelationPipeGridCell();

    void SetPipe(const CLoggerPair& pair, const QByteArray& lengthText, float pipeLength, int pathCount);
    // The pair and the names under the markers.
    void SetPair(const CLoggerPair& pair);
    // False when flag, position and text are the ones held.
    bool SetLeak(bool flag, float position, const QByteArray& text);
    void SetDocument(CBellvaneDoc* document) { m_document = document; }

    const CLoggerPair& GetPair() const { return m_pair; }
    int GetPathCount() const { return m_pathCount; }
    float GetPipeLength() const { return m_pipeLength; }
    bool HasLeak() const { return m_leakFlag; }
    float GetLeakPosition() const { return m_leakPosition; }
    QString GetLeakText() const { return m_leakText; }
    QString GetLengthText() const { return m_lengthText; }
    const QFont& GetLengthFont() const { return m_lengthFont; }

    bool draw(QPainter& painter, int row, int column, const QRect& rect, bool eraseBackground = true) override;
    void onDblClick(const QPoint& point) override;

    // x of the segment ends of a path drawn from x0 to x1: each pipe's end is
    // the previous end plus its share of the width, accumulated in floating
    // point; an end at x1 - 1 or beyond becomes x1.
    static std::vector<int> SegmentEnds(const std::vector<float>& pipeLengths, int x0, int x1);
    // The pixel of x kept between low and high; none when x is no number
    // or infinite (what a pipe of infinite length makes of a position).
    static std::optional<int> PixelWithin(double x, int low, int high);

private:
    void DrawPipes(QPainter& painter, int x0, int x1, int y) const;

    CLoggerPair m_pair;
    CBellvaneDoc* m_document = nullptr;
    int m_pathCount = 1;
    QString m_firstName;
    QString m_secondName;
    QString m_lengthText;
    float m_pipeLength = 1.0f;
    bool m_leakFlag = false;
    float m_leakPosition = 1.0f;
    QString m_leakText;
    bool m_pipeSet = false;
    QPen m_leakPen;
    QFont m_namesFont;
    QFont m_lengthFont;
};
