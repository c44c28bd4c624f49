/*
 * Draws a pipe network through a QPainter, for the screen or for paper, and reports the area it
 * covers. The entry points reset m_bounds, run the drawing passes from the bottom layer to the
 * top, and return the area those passes gathered, widened by FinishBounds. A null m_path means the
 * whole network; otherwise each pass leaves out what is not on the path. Drawing also writes
 * state: text comments get their box corners and hit regions, and the length pass rebuilds
 * m_lengthLabels.
 */
#include "layout/LayoutRenderer.h"

#include "common/DrawingFunctions.h"
#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"
#include "document/PipeNetwork.h"
#include "layout/LayoutGeometry.h"
#include "layout/LeakMarkGrid.h"
#include "layout/Picture.h"
#include "platform/text/Cp1252.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <cmath>

using namespace tw::layout;

namespace {

QColor Colour(const RgbColour& rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QFont ArialFont(int height, int weight)
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size is in the painter's own units and scales with its transform, so text keeps its
    // proportion to the pipes; a point size would depend on the device's resolution.
    font.setPixelSize(height);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Pipe pens end round, so that the tube's layers close over the joins.
QPen SolidPen(const QColor& colour, int width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

QString Decode(const QByteArray& bytes)
{
    return tw::text::decodeCp1252(bytes);
}

// Comment texts keep their line breaks as CR LF.
QString CommentLines(const QByteArray& text)
{
    return Decode(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The box a text of `size` drawn at `at`, turned by `escapement` tenths of
// a degree, covers: its top edge runs through `at`, centred there or
// starting there.
QPolygon TurnedBox(const QPoint& at, int escapement, const QSize& size, bool centred)
{
    QTransform turn;
    turn.translate(at.x(), at.y());
    // Qt turns clockwise for positive degrees while escapements run counter-clockwise in tenths,
    // hence the sign and the division. The turn is applied before the shift, so the box swings
    // about `at` and not about the layout's origin.
    turn.rotate(-escapement / 10.0);
    return turn.mapToPolygon(QRect(QPoint(centred ? -size.width() / 2 : 0, 0), size));
}

QSize TextSize(const QFontMetrics& metrics, const QString& text)
{
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QPolygon TurnedTextBox(const QFontMetrics& metrics, const QPoint& at, int escapement, const QString& text,
                       bool centred)
{
    return TurnedBox(at, escapement, TextSize(metrics, text), centred);
}

QImage MakeSymbol(const QColor& body)
{
    QImage image(CLayoutRenderer::kSymbolWidth, CLayoutRenderer::kSymbolHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted on
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A logger: a round cap over a cylindrical body standing on the pipe.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(body);
    // The half-unit coordinates put the one-unit pen on pixel centres and keep the edges crisp.
    // The cap comes after the body because it has to cover the body's top edge: it reaches down to
    // 8.5 and the body starts at 6.5.
    painter.drawRoundedRect(QRectF(3.5, 6.5, 15, 21), 3, 3);
    painter.setBrush(body.darker(140));
    painter.drawEllipse(QRectF(2.5, 0.5, 17, 8));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(7.5, 13.5, 7, 8));
    return image;
}

}

CLayoutRenderer::CLayoutRenderer(CPipeNetwork& network, const CLoggerMap& loggers, LayoutStyle style)
    : m_network(network), m_loggers(loggers), m_style(std::move(style))
{
}

void CLayoutRenderer::SetBackground(const CPicture* picture, const QSize& drawnSize)
{
    // The picture is not copied, so it has to stay alive as long as this renderer paints with it.
    // Null draws no background.
    m_background = picture;
    m_backgroundSize = drawnSize;
}

QRect CLayoutRenderer::PaintScreen(QPainter& painter, const QRect& visibleArea)
{
    DrawGradient(painter, visibleArea);
    DrawBackground(painter);
    // Forgets the area of the previous run. Neither the gradient nor the background picture counts
    // towards the bounds.
    m_bounds = QRect();
    painter.save();
    DrawTextComments(painter);
    DrawRotatedTextComments(painter, false);
    DrawPipes(painter);
    DrawJoins(painter);
    DrawLoggers(painter);
    DrawLeakMarks(painter, false);
    DrawPipeLengths(painter);
    DrawLoggerLabels(painter);
    painter.restore();
    return FinishBounds();
}

// Differs from PaintScreen in having no gradient, larger turned comments, numbered leak marks, and
// pipe numbers in place of lengths. As the length pass does not run, m_lengthLabels keeps what the
// last screen or measuring run left there.
QRect CLayoutRenderer::DrawPaper(QPainter& painter)
{
    DrawBackground(painter);
    m_bounds = QRect();
    painter.save();
    DrawTextComments(painter);
    DrawRotatedTextComments(painter, true);
    DrawPipes(painter);
    DrawJoins(painter);
    DrawLoggers(painter);
    DrawLeakMarks(painter, true);
    DrawPipeNumbers(painter);
    DrawLoggerLabels(painter);
    painter.restore();
    return FinishBounds();
}

QRect CLayoutRenderer::MeasureBounds(bool countComments)
{
    // The bounds come from the drawing code itself, run against a single pixel: nearly everything
    // is clipped away, but each pass still adds its area. A pass added to PaintScreen has to be
    // added here too, or the two will disagree.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    m_bounds = QRect();
    DrawTextComments(painter);
    DrawRotatedTextComments(painter, false);
    // The comment passes run even when their area is not wanted, since they also refresh the box
    // corners and hit regions; only the area they gathered is dropped.
    if (!countComments)
        m_bounds = QRect();
    DrawPipes(painter);
    DrawJoins(painter);
    DrawLoggers(painter);
    DrawLeakMarks(painter, false);
    DrawPipeLengths(painter);
    DrawLoggerLabels(painter);
    return FinishBounds();
}

void CLayoutRenderer::AddBounds(const QRect& rect)
{
    // Uniting with a null rectangle gives the other one, so the first item after a reset sets the
    // bounds by itself. Normalizing guards against a rectangle given with its corners swapped.
    m_bounds = m_bounds.united(rect.normalized());
}

QRect CLayoutRenderer::FinishBounds() const
{
    // Room on the left and top for labels that lean out of the drawing.
    QRect bounds = m_bounds;
    // The tenth is taken of the width for both edges. With left 100 and width 400 the margin is 40
    // and left becomes 60; with left 20 it stops at 0. setLeft and setTop move one edge only, so
    // the rectangle grows and its right and bottom stay put. Nothing drawn leaves an empty
    // rectangle at the origin.
    const int margin = bounds.width() / 10;
    bounds.setLeft(std::max(0, bounds.left() - margin));
    bounds.setTop(std::max(0, bounds.top() - margin));
    return bounds;
}

void CLayoutRenderer::DrawGradient(QPainter& painter, const QRect& area)
{
    if (area.isEmpty())
        return;
    // Light blue at the top and bottom edges, white in the middle; rows of
    // one colour are filled as one band.
    auto band = [&painter](int top, int rows, const QColor& from, const QColor& to, int x, int width) {
        int runStart = 0;
        QColor runColour;
        // The loop goes one row past the end so that the last run is painted too; with no rows it
        // paints nothing. The run colour starts out invalid, which differs from every real colour,
        // so row 0 opens the first run.
        for (int row = 0; row <= rows; ++row) {
            QColor colour;
            if (row < rows) {
                // Dividing by rows + 1 stops just short of the target colour and cannot divide by
                // zero. With 99 rows and red going from 200 to 255, row 50 gets 200 + 50 * 55 /
                // 100 = 227.
                const int red = std::min(255, from.red() + row * (to.red() - from.red()) / (rows + 1));
                const int green = std::min(255, from.green() + row * (to.green() - from.green()) / (rows + 1));
                colour = QColor(red, green, 255);
            }
            if (row == rows || colour != runColour) {
                if (row > 0)
                    painter.fillRect(QRect(x, top + runStart, width, row - runStart), runColour);
                runStart = row;
                runColour = colour;
            }
        }
    };
    const int upper = area.height() / 2;
    band(area.top(), upper, kGradientEdge, Qt::white, area.left(), area.width());
    // The lower half takes the odd row: a height of 101 splits into 50 and 51, leaving no gap.
    band(area.top() + upper, area.height() - upper, Qt::white, kGradientEdge, area.left(), area.width());
}

void CLayoutRenderer::DrawBackground(QPainter& painter)
{
    if (m_background)
        m_background->RenderIfLoaded(painter, 0, 0, m_backgroundSize.width(), m_backgroundSize.height());
}

bool CLayoutRenderer::OnPath(int pipeIndex) const
{
    return m_path == nullptr || m_path->contains(qint16(pipeIndex));
}

bool CLayoutRenderer::LoggerOnPath(const QByteArray& name) const
{
    return m_path == nullptr || m_network.IsLoggerOnPath(name, *m_path);
}

bool CLayoutRenderer::JoinOnPath(qint16 id) const
{
    return m_path == nullptr || m_network.IsJoinOnPath(id, *m_path);
}

// Turns a pipe end into a point of the drawing, by logger name or join id. It returns false, with
// `point` untouched, when the logger or join is not found or the end is of another type; callers
// then leave the whole pipe or leak out.
bool CLayoutRenderer::PlaceEnd(const PipeEnd& end, QPoint& point) const
{
    if (end.type == PipeEnd::kLogger) {
        const CLoggerData* logger = m_loggers.FindLogger(end.loggerName);
        if (logger == nullptr)
            return false;
        point = QPoint(logger->x, logger->y);
        return true;
    }
    if (end.type == PipeEnd::kJoin) {
        CLayoutPoint join;
        if (!m_network.joins.Lookup(end.joinId, join))
            return false;
        point = QPoint(join.x, join.y);
        return true;
    }
    return false;
}

void CLayoutRenderer::DrawTextComments(QPainter& painter)
{
    // A path's drawing is the path alone.
    if (m_path != nullptr)
        return;
    painter.save();
    painter.setFont(ArialFont(14, 400));
    const QFontMetrics metrics(painter.font());
    for (TextComment& comment : m_network.textComments) {
        // Turned comments belong to DrawRotatedTextComments, so a comment is drawn by at most one
        // of the two passes.
        if (comment.orientation != 0)
            continue;
        const QString text = CommentLines(comment.text);
        // Without word wrap the 1 by 1 rectangle is only an anchor: the result grows to the text's
        // full size, and lines break only where the text has a line break.
        QRect box = metrics.boundingRect(QRect(0, 0, 1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, text);
        box.moveTopLeft(QPoint(comment.x, comment.y));
        const QRect frame = box.adjusted(-5, -5, 5, 5);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(kCommentFill);
        // A one-unit pen draws a unit beyond the rectangle's width and height, so it is shrunk to
        // keep the outline inside the frame.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextExpandTabs, text);
        // QRect's right and bottom are the last unit inside, hence the + 1 for the true edge. A
        // text of 60 by 16 at (100, 100) has a frame starting at (95, 95) and corners out to (165,
        // 121).
        comment.boxCorners = {frame.topLeft(), QPoint(frame.right() + 1, frame.top()),
                              QPoint(frame.right() + 1, frame.bottom() + 1), QPoint(frame.left(), frame.bottom() + 1)};
        // A new list is made at each drawing and the old one is never altered, so whoever still
        // holds the earlier region keeps a consistent one.
        comment.hitRegion = std::make_shared<const QList<QPoint>>(QList<QPoint>(comment.boxCorners.begin(),
                                                                              comment.boxCorners.end()));
        AddBounds(frame);
    }
    painter.restore();
}

void CLayoutRenderer::DrawRotatedTextComments(QPainter& painter, bool paper)
{
    if (m_path != nullptr)
        return;
    painter.save();
    for (TextComment& comment : m_network.textComments) {
        if (comment.orientation * 10 <= 0)
            continue;
        // The text is drawn as one line from a single point, so line breaks become spaces.
        const QString text = Decode(comment.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        const LabelFont labelFont = MakeLabelFont(comment.orientation * 10.0, paper);
        const QFont font = ArialFont(labelFont.height, 400);
        const QFontMetrics metrics(font);
        // Taken from the rounded escapement that the painter is turned by below, so that the box
        // and the text lean by the same angle.
        const double theta = labelFont.escapement / 10.0 * kPi / 180;
        const double width = metrics.horizontalAdvance(text);
        const double height = metrics.height() + 10;
        // Along the baseline and down from it, in layout units (y down).
        const QPointF along(std::cos(theta), -std::sin(theta));
        const QPointF down(std::sin(theta), std::cos(theta));
        const QPointF start(comment.x, comment.y);
        const QPointF end = start + along * width;
        // The box keeps 5 units clear on all sides, which is also why the height has 10 added. At
        // 90 degrees `along` is (0, -1) and `down` is (1, 0): a text 50 wide and 16 high from
        // (100, 100) gets the corners (95, 105), (95, 45), (121, 45) and (121, 105).
        const QPointF first = start - along * 5 - down * 5;
        const QPointF second = end + along * 5 - down * 5;
        const std::array<QPoint, 4> corners = {first.toPoint(), second.toPoint(), (second + down * height).toPoint(),
                                               (first + down * height).toPoint()};
        comment.boxCorners = corners;
        comment.hitRegion = std::make_shared<const QList<QPoint>>(QList<QPoint>(corners.begin(), corners.end()));
        const QPolygon polygon(QList<QPoint>(corners.begin(), corners.end()));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(kCommentFill);
        painter.drawPolygon(polygon, Qt::WindingFill);
        AddBounds(polygon.boundingRect());
        painter.setFont(font);
        painter.save();
        painter.translate(start);
        painter.rotate(-labelFont.escapement / 10.0);
        // drawText takes the baseline, so going down by the ascent puts the text's top edge on the
        // comment's point.
        painter.drawText(QPointF(0, metrics.ascent()), text);
        painter.restore();
    }
    painter.restore();
}

void CLayoutRenderer::DrawPipe(QPainter& painter, const QPoint& a, const QPoint& b, bool enabled,
                               const std::array<RgbColour, 5>& shades, const std::array<RgbColour, 5>& stubShades)
{
    if (enabled) {
        // The strokes go from widest to narrowest, each leaving a rim of the one before it, which
        // gives the look of a shaded tube. The order of `shades` is therefore from the rim to the
        // centre line.
        const int widths[5] = {9, 7, 5, 3, 1};
        for (int shade = 0; shade < 5; ++shade) {
            painter.setPen(SolidPen(Colour(shades[shade]), widths[shade]));
            painter.drawLine(a, b);
        }
    } else {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(a, b);
    }
    const QPoint stub = EndStubVector(a, b);
    const int stubWidths[3] = {7, 5, 2};
    for (int shade = 0; shade < 3; ++shade) {
        // Shades 1 to 3 are used, at most 7 wide, so one unit of an enabled pipe's outermost shade
        // still shows on either side. Disabled pipes get the stubs as well.
        painter.setPen(SolidPen(Colour(stubShades[shade + 1]), stubWidths[shade]));
        painter.drawLine(a, a + stub);
        painter.drawLine(b, b - stub);
    }
}

void CLayoutRenderer::DrawPipes(QPainter& painter)
{
    painter.save();
    const std::array<RgbColour, 5> stubShades = m_style.shades(-1);
    for (int index = 0; index < m_network.pipes.size(); ++index) {
        const PipeRecord& pipe = std::as_const(m_network.pipes)[index];
        QPoint a;
        QPoint b;
        // A pipe whose end is gone is left out; the others are still drawn.
        if (!OnPath(index) || !PlaceEnd(pipe.endA, a) || !PlaceEnd(pipe.endB, b))
            continue;
        DrawPipe(painter, a, b, pipe.enabled != 0, m_style.shades(pipe.materialId), stubShades);
        // The widest stroke reaches 4.5 units from the line, which the 5 units cover. Normalizing
        // comes first because b may lie left of or above a.
        AddBounds(QRect(a, b).normalized().adjusted(-5, -5, 5, 5));
    }
    painter.restore();
}

void CLayoutRenderer::DrawJoinMarker(QPainter& painter, const QPoint& centre, const std::array<RgbColour, 5>& shades)
{
    // Painted from the outside in. The first ring reaches 3 + 3 / 2.0 = 4.5 units from the centre,
    // just the half-width of a pipe's widest stroke, so the marker closes the joint without
    // bulging out.
    const struct { int radius; int shade; int pen; } rings[3] = {{3, 2, 3}, {2, 3, 1}, {1, 4, 1}};
    for (const auto& ring : rings) {
        const QColor colour = Colour(shades[ring.shade]);
        painter.setPen(QPen(colour, ring.pen));
        painter.setBrush(colour);
        painter.drawEllipse(centre, ring.radius, ring.radius);
    }
}

void CLayoutRenderer::DrawGhostJoinMarker(QPainter& painter, const QPoint& centre)
{
    // Radius 2 plus half of the 5-unit pen is again 4.5, the size of DrawJoinMarker's marker, in
    // one flat grey.
    painter.setPen(QPen(QColor(198, 198, 198), 5));
    painter.setBrush(QColor(198, 198, 198));
    painter.drawEllipse(centre, 2, 2);
}

void CLayoutRenderer::DrawJoins(QPainter& painter)
{
    painter.save();
    const std::array<RgbColour, 5> shades = m_style.shades(-1);
    for (const auto& [id, point] : m_network.joins) {
        if (!JoinOnPath(id))
            continue;
        const QPoint centre(point.x, point.y);
        DrawJoinMarker(painter, centre, shades);
        AddBounds(QRect(centre - QPoint(5, 5), centre + QPoint(5, 5)));
    }
    painter.restore();
}

const QImage& CLayoutRenderer::SymbolImage(LoggerSymbol symbol)
{
    // The images are built once, at the first call, and live until the program ends, so the
    // returned reference stays valid.
    static const QImage plain = MakeSymbol(QColor(70, 110, 170));
    static const QImage all = MakeSymbol(QColor(40, 170, 60));
    static const QImage none = MakeSymbol(QColor(200, 50, 40));
    static const QImage some = MakeSymbol(QColor(235, 170, 30));
    switch (symbol) {
    case LoggerSymbol::AllRecordings: return all;
    case LoggerSymbol::NoRecordings: return none;
    case LoggerSymbol::SomeRecordings: return some;
    default: return plain;
    }
}

CLayoutRenderer::LoggerSymbol CLayoutRenderer::SymbolForCount(int recordingCount, int recordingSets)
{
    // Zero is tested first, so a logger without recordings is shown as such even when there are no
    // recording sets at all and the counts are equal. With 3 sets, a count of 3 gives
    // AllRecordings and 2 gives SomeRecordings.
    if (recordingCount == 0)
        return LoggerSymbol::NoRecordings;
    return recordingCount == recordingSets ? LoggerSymbol::AllRecordings : LoggerSymbol::SomeRecordings;
}

int CLayoutRenderer::CountRecordingSets(const CLoggerMap& loggers)
{
    // Counts distinct keys over all loggers, not recordings: loggers holding {A, B} and {B, C}
    // give 3. A logger therefore lacks a recording as soon as any other logger has a key that it
    // does not.
    QSet<QByteArray> keys;
    CLoggerIterator iterator(loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        for (const QByteArray& key : logger->GetRecordingKeys())
            keys.insert(key);
    }
    return int(keys.size());
}

CLayoutRenderer::LoggerSymbol CLayoutRenderer::SymbolFor(int recordingCount) const
{
    return m_path != nullptr ? LoggerSymbol::Plain : SymbolForCount(recordingCount, m_recordingItemCount);
}

void CLayoutRenderer::DrawLoggers(QPainter& painter)
{
    CLoggerIterator iterator(m_loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        if (!logger->onLayout || !LoggerOnPath(id))
            continue;
        // Puts the middle of the symbol on the logger's point, which is also where its pipes end.
        const QPoint topLeft(logger->x - kSymbolWidth / 2, logger->y - kSymbolHeight / 2);
        painter.drawImage(topLeft, SymbolImage(SymbolFor(logger->GetRecordingCount())));
        AddBounds(QRect(topLeft, QSize(kSymbolWidth, kSymbolHeight)));
    }
}

bool CLayoutRenderer::GetLeakPoint(const LeakResult& result, QPoint& leak, QPoint& a, QPoint& b) const
{
    if (!PlaceEnd(result.pipe.endA, a) || !PlaceEnd(result.pipe.endB, b))
        return false;
    // The offset is in the unit of the pipe's stored length, not of the drawing, so it is scaled:
    // 20 along a pipe of length 80 drawn from (0, 0) to (200, 0) lands on (50, 0).
    leak = PointAlong(a, b, result.offset, result.pipe.length);
    return true;
}

bool CLayoutRenderer::IsLeakDrawn(const LeakResult& result) const
{
    // The range includes its lower end and leaves out its upper one: from 50 to 90, a confidence
    // of 50 is drawn and 90 is not. A rangeEnable of 0 hides all results.
    if (m_style.rangeEnable == 0 || result.confidence < m_style.rangeFrom || result.confidence >= m_style.rangeTo)
        return false;
    if (m_path == nullptr)
        return true;
    return m_network.IsPipeOnPath(result.pipe, *m_path);
}

bool CLayoutRenderer::FindMarkedLeak(QPoint& point) const
{
    bool found = false;
    for (const LeakResult& result : m_network.leakResults) {
        QPoint leak;
        QPoint a;
        QPoint b;
        if (result.marked && IsLeakDrawn(result) && GetLeakPoint(result, leak, a, b)) {
            // The search goes on after a hit, so with several marked leaks the last one in the
            // list wins. `point` is left alone when there is none.
            point = leak;
            found = true;
        }
    }
    return found;
}

void CLayoutRenderer::DrawLeakMarks(QPainter& painter, bool labels)
{
    painter.save();
    // Later passes lie on top: hidden results, minority ones, the others,
    // and the marked ones last.
    auto pass = [](const LeakResult& result) {
        // The order of these tests matters: a marked result that is hidden or weak stays in its
        // lower pass.
        if (!result.shown)
            return 0;
        if (result.weak)
            return 1;
        return result.marked ? 3 : 2;
    };
    for (int order = 0; order < 4; ++order) {
        // `index` is the result's place in the whole list, whatever its pass, so the label numbers
        // made from it do not shift when other results are filtered out or change layer.
        for (int index = 0; index < m_network.leakResults.size(); ++index) {
            const LeakResult& result = m_network.leakResults[index];
            if (pass(result) == order && IsLeakDrawn(result))
                DrawLeakMark(painter, result, index, labels);
        }
    }
    painter.restore();
}

void CLayoutRenderer::DrawLeakMark(QPainter& painter, const LeakResult& result, int index, bool labels)
{
    QPoint leak;
    QPoint a;
    QPoint b;
    if (!GetLeakPoint(result, leak, a, b))
        return;
    const bool marked = result.marked != 0;
    const bool shown = result.shown != 0;
    if (marked) {
        painter.setPen(QPen(Qt::blue, 3));
        painter.setBrush(Qt::NoBrush);
        CLoggerIterator iterator(m_loggers);
        QByteArray id;
        for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
            if (logger->onLayout && (id == result.pair.loggerA || id == result.pair.loggerB))
                DrawCircle(painter, QPoint(logger->x, logger->y), 30);
        }
    }
    // Outline, inner fill, outer fill and label colours by category.
    QColor outline;
    QColor inner;
    QColor outer;
    QColor text;
    if (!shown) {
        outline = text = QColor(192, 192, 192);
        inner = outer = Qt::white;
    } else if (result.weak) {
        outline = inner = m_style.secondLeakColour;
        outer = Qt::white;
        text = m_style.rangeColour;
    } else {
        // A leak counts as out of brackets when it lies within the given percentage of the path
        // length from either logger. With a path of 200 and 5 percent the margin is 10, so
        // distances of 8 and 193 from A both qualify.
        const double margin = result.pathLength * m_style.outOfBracketsPercent * 0.01;
        const bool outOfBrackets = m_style.outOfBracketsEnable != 0
            && (result.distanceFromA <= margin || result.pathLength - result.distanceFromA <= margin);
        const QColor& main = outOfBrackets ? m_style.outOfBracketsColour : m_style.rangeColour;
        outline = inner = text = main;
        outer = outOfBrackets ? m_style.secondOutOfBracketsColour : m_style.secondLeakColour;
        // Setting 2 exchanges the band's fill and its outline: the band is then filled with the
        // main colour, like the inner triangle, and edged with the second one.
        if ((outOfBrackets ? m_style.outOfBracketsEnable : m_style.rangeEnable) == 2)
            std::swap(outline, outer);
    }
    const int innerRadius = LeakInnerRadius(result.confidence, marked);
    const int outerRadius = LeakOuterRadius(marked);
    const double bearing = SegmentAngle(a.x(), a.y(), b.x(), b.y());
    for (const LeakWedge& wedge : LeakWedges(leak, bearing, innerRadius, outerRadius)) {
        if (shown) {
            painter.setPen(QPen(inner, 1));
            painter.setBrush(inner);
            painter.drawPolygon(wedge.inner);
            // The band is first drawn with an edge in the inner colour; the polyline and the
            // closing line after it go over the same four sides in the outline colour, so they
            // have to come last.
            painter.setPen(QPen(inner, 1));
            painter.setBrush(outer);
            painter.drawPolygon(wedge.band);
            painter.setPen(QPen(outline, 1));
            painter.drawPolyline(QPolygon({wedge.band[0], wedge.band[1], wedge.band[2], wedge.band[3]}));
            painter.drawLine(wedge.band[3], wedge.band[0]);
        } else {
            painter.setPen(QPen(outline, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(wedge.inner);
            painter.drawPolygon(wedge.band);
        }
        AddBounds(wedge.band.boundingRect().united(wedge.inner.boundingRect()));
    }
    if (labels) {
        const LeakLabelPlacement place = PlaceLeakLabel(leak, bearing, outerRadius);
        painter.setFont(ArialFont(14, 400));
        DrawTurnedText(painter, place.topLeft, place.escapement, QStringLiteral("L%1").arg(index + 1), false, text,
                       nullptr);
    }
    if (marked) {
        painter.setPen(QPen(Qt::blue, 1));
        painter.setBrush(Qt::NoBrush);
        // Drawn after the wedges and the label so that the circle lies on top of its own mark.
        DrawCircle(painter, leak, outerRadius / 2);
    }
}

void CLayoutRenderer::DrawTurnedText(QPainter& painter, const QPoint& at, int escapement, const QString& text,
                                     bool centred, const QColor& colour, const QColor* halo)
{
    // The caller has to set the font beforehand, since both the measuring here and the drawing use
    // whatever the painter holds.
    const QFontMetrics metrics(painter.font());
    const int x = centred ? -metrics.horizontalAdvance(text) / 2 : 0;
    painter.save();
    painter.translate(at);
    painter.rotate(-escapement / 10.0);
    if (halo) {
        DrawHaloText(painter, x, metrics.ascent(), text, colour, *halo);
    } else {
        painter.setPen(colour);
        painter.drawText(QPoint(x, metrics.ascent()), text);
    }
    painter.restore();
    // Added after the painter is restored, but worked out from `at` and the escapement alone, so
    // it is in layout units and does not depend on the painter's transform.
    AddBounds(TurnedTextBox(metrics, at, escapement, text, centred).boundingRect());
}

// Repeats the choice and the geometry of DrawLeakMark without painting, so that labels avoid the
// marks that are really there. A change to the radii, the bearing or the filter there has to be
// made here too.
QList<QPolygon> CLayoutRenderer::LeakMarkOutlines() const
{
    QList<QPolygon> outlines;
    for (const LeakResult& result : m_network.leakResults) {
        QPoint leak;
        QPoint a;
        QPoint b;
        if (!IsLeakDrawn(result) || !GetLeakPoint(result, leak, a, b))
            continue;
        const bool marked = result.marked != 0;
        const double bearing = SegmentAngle(a.x(), a.y(), b.x(), b.y());
        for (const LeakWedge& wedge :
             LeakWedges(leak, bearing, LeakInnerRadius(result.confidence, marked), LeakOuterRadius(marked)))
            outlines << wedge.inner << wedge.band;
    }
    return outlines;
}

QPoint CLayoutRenderer::PlaceClearOfMarks(const QFontMetrics& metrics, const QPoint& a, const QPoint& b,
                                          const QPoint& reference, int escapement, const QString& text,
                                          const CLeakMarkGrid& marks)
{
    // A label that would cover a leak mark slides along its pipe, the least
    // way that clears every mark, but no further than the pipe's ends.
    // A pipe whose ends are drawn at one point has no way to slide along.
    constexpr int kStep = 4;
    const QPointF along = QPointF(b - a);
    const double length = std::hypot(along.x(), along.y());
    if (length == 0)
        return reference;
    // Measured once: the text is shaped anew at every measuring.
    const QSize size = TextSize(metrics, text);
    // Tries 0, then 4 forwards, 4 back, 8 forwards and so on up to half the length, so the first
    // clear place is also the nearest. A pipe 20 long is tried at 0, 4 and 8. If every place is
    // covered, the label falls back to its usual spot over the mark.
    for (int shift = 0; shift <= length / 2; shift += kStep) {
        for (int sign : {1, -1}) {
            const QPoint at = reference + (along * (sign * shift / length)).toPoint();
            if (!marks.Covers(TurnedBox(at, escapement, size, true)))
                return at;
        }
    }
    return reference;
}

void CLayoutRenderer::DrawPipeLengths(QPainter& painter)
{
    painter.save();
    const CLeakMarkGrid marks(LeakMarkOutlines());
    // Rebuilt at every run, with one box for each label drawn. Skipped pipes leave no entry, so a
    // position in this list is not a pipe index.
    m_lengthLabels.clear();
    for (int index = 0; index < m_network.pipes.size(); ++index) {
        const PipeRecord& pipe = std::as_const(m_network.pipes)[index];
        QPoint a;
        QPoint b;
        if (!pipe.enabled || !OnPath(index) || !PlaceEnd(pipe.endA, a) || !PlaceEnd(pipe.endB, b))
            continue;
        QByteArray length;
        m_network.FormatLengthAlt(pipe.length, length);
        const PipeLabelPlacement place = PlacePipeLabel(a, b);
        const LabelFont font = MakeLabelFont(place.escapement, false);
        painter.setFont(ArialFont(font.height, 400));
        const QString text = Decode(length);
        const QFontMetrics metrics(painter.font());
        // The metrics come from the font just set and the escapement from the same LabelFont, so
        // the box tested against the marks is the box that the text will fill.
        const QPoint at = PlaceClearOfMarks(metrics, a, b, place.reference, font.escapement, text, marks);
        m_lengthLabels << TurnedTextBox(metrics, at, font.escapement, text, true);
        const QColor halo = Qt::white;
        DrawTurnedText(painter, at, font.escapement, text, true, Qt::black, &halo);
    }
    painter.restore();
}

void CLayoutRenderer::DrawPipeNumbers(QPainter& painter)
{
    painter.save();
    painter.setFont(ArialFont(14, 400));
    for (int index = 0; index < m_network.pipes.size(); ++index) {
        const PipeRecord& pipe = std::as_const(m_network.pipes)[index];
        QPoint a;
        QPoint b;
        // Disabled pipes are numbered too, unlike in the length pass, and these labels do not move
        // aside for leak marks. The number follows the pipe's place in the full list, so it stays
        // the same when only a path is drawn.
        if (!OnPath(index) || !PlaceEnd(pipe.endA, a) || !PlaceEnd(pipe.endB, b))
            continue;
        const PipeLabelPlacement place = PlacePipeLabel(a, b);
        DrawTurnedText(painter, place.reference, RoundEscapement(place.escapement),
                       QStringLiteral("P%1").arg(index + 1), true, Qt::black, nullptr);
    }
    painter.restore();
}

void CLayoutRenderer::DrawLoggerLabels(QPainter& painter)
{
    painter.save();
    // Both drawing entry points run this pass last, so the bold names lie over pipes, marks and
    // other labels; the navy halo keeps the white letters readable there.
    painter.setFont(ArialFont(14, 700));
    const QColor navy(0, 0, 128);
    CLoggerIterator iterator(m_loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        if (!logger->onLayout || !LoggerOnPath(id))
            continue;
        // The label stands centred above the logger's point, reading down
        // from 5 units over it.
        DrawTurnedText(painter, QPoint(logger->x, logger->y - 5), 0, Decode(id), true, Qt::white, &navy);
    }
    painter.restore();
}
