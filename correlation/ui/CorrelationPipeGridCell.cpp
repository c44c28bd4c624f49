/*
 * Paints a grid cell as a scaled picture of the pipe path between two loggers, and passes a double
 * click on to the grid. The setters decode and store what they are given and ask for no repaint;
 * SetLeak's result tells the caller whether the picture changed. draw places the markers and texts
 * and hands the gap between the markers to DrawPipes, which takes lengths and materials from the
 * document and lets SegmentEnds turn lengths into pixels. Until SetPipe has run the cell stays
 * white, even if SetPair has supplied the names.
 */
#include "correlation/ui/CorrelationPipeGridCell.h"

#include "common/AppSettings.h"
#include "correlation/ui/PrintGrid.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// The names sit 6 pixels under the pipe, the leak mark 4 to 8 pixels
// under the pipe, the leak text from 7 pixels under it.
constexpr int kMarkerTop = 11;
// The pipe runs through the markers' middle, low enough that the length
// written above it clears the tube.
constexpr int kPipeTop = 19;
constexpr int kNamesGap = 6;
constexpr int kLeakApexGap = 4;
constexpr int kLeakBaseGap = 8;
constexpr int kLeakTextGap = 7;
constexpr int kLeakHalfBase = 2;

// A tube: the pipe drawn four times on itself, wide and dark to narrow and
// light.
constexpr int kTubeWidths[] = {7, 5, 3, 1};

// Sized in pixels, not points, so that the text fits the fixed pixel gaps above whatever the
// resolution of the device.
QFont ArialFont(bool underlined)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setUnderline(underlined);
    return font;
}

}

CCorrelationPipeGridCell::CCorrelationPipeGridCell()
    : m_leakPen(QColor(Qt::red), 1, Qt::SolidLine), m_namesFont(ArialFont(false)), m_lengthFont(ArialFont(false))
{
}

void CCorrelationPipeGridCell::SetPipe(const CLoggerPair& pair, const QByteArray& lengthText, float pipeLength,
                                       int pathCount)
{
    SetPair(pair);
    m_lengthText = tw::text::decodeCp1252(lengthText);
    m_pipeLength = pipeLength;
    m_pathCount = pathCount;
    m_lengthFont = ArialFont(pathCount > 1);
    m_pipeSet = true;
}

void CCorrelationPipeGridCell::SetPair(const CLoggerPair& pair)
{
    m_pair = pair;
    m_firstName = tw::text::decodeCp1252(pair.loggerA);
    m_secondName = tw::text::decodeCp1252(pair.loggerB);
}

bool CCorrelationPipeGridCell::SetLeak(bool flag, float position, const QByteArray& text)
{
    const QString leakText = tw::text::decodeCp1252(text);
    // The position is compared exactly, and a NaN never equals itself, so it counts as a change on
    // each call.
    if (flag == m_leakFlag && position == m_leakPosition && leakText == m_leakText)
        return false;
    m_leakFlag = flag;
    m_leakPosition = position;
    m_leakText = leakText;
    return true;
}

std::vector<int> CCorrelationPipeGridCell::SegmentEnds(const std::vector<float>& pipeLengths, int x0, int x1)
{
    double total = 0.0;
    for (float length : pipeLengths)
        total += length;
    // A length that is no number (or infinite) leaves no share to draw.
    const bool shared = std::isfinite(total) && total > 0.0;
    std::vector<int> ends;
    double end = x0;
    for (float length : pipeLengths) {
        end += shared ? length / total * (x1 - x0) : 0.0;
        const int pixel = PixelWithin(end, x0, x1).value_or(x0);
        // Each end is cut to a whole pixel on its own while the sum stays exact, so cutting errors
        // do not add up. Three equal pipes from 0 to 100 end at 33, 66 and 100, even if the sum
        // stops just short of 100.
        ends.push_back(pixel >= x1 - 1 ? x1 : pixel);
    }
    return ends;
}

std::optional<int> CCorrelationPipeGridCell::PixelWithin(double x, int low, int high)
{
    if (!std::isfinite(x))
        return std::nullopt;
    // Clamping before the conversion keeps a huge value from overflowing int. The bounds are put
    // in order first because std::clamp needs them so, and in a narrow cell x1 can lie left of x0.
    return int(std::clamp(x, double(std::min(low, high)), double(std::max(low, high))));
}

void CCorrelationPipeGridCell::DrawPipes(QPainter& painter, int x0, int x1, int y) const
{
    if (!m_document)
        return;
    const QList<PipeRecord>& pipes = m_document->GetPipeNetwork().pipes;
    std::vector<float> lengths;
    std::vector<int> materials;
    for (qint16 index : m_pair.path) {
        // value() gives a default record for an index outside the list, so lengths, materials and
        // ends keep one entry for each step of the path.
        const PipeRecord pipe = pipes.value(index);
        lengths.push_back(pipe.length);
        materials.push_back(pipe.materialId);
    }
    const std::vector<int> ends = SegmentEnds(lengths, x0, x1);
    const CAppSettings* settings = GetAppSettings();
    int start = x0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const auto shades = settings ? settings->GetMaterialShades(materials[i]) : ComputeColourShades(-1);
        // Entry 0 of the shades is not used. The widest line must come first, or it would cover
        // the narrower ones.
        for (int shade = 1; shade <= 4; ++shade) {
            const RgbColour& colour = shades[std::size_t(shade)];
            painter.setPen(QPen(QColor(colour.red, colour.green, colour.blue), kTubeWidths[shade - 1], Qt::SolidLine,
                                Qt::RoundCap));
            painter.drawLine(start, y, ends[i], y);
        }
        start = ends[i];
    }
}

bool CCorrelationPipeGridCell::draw(QPainter& painter, int, int, const QRect& rect, bool)
{
    CPrintGrid::ScrollLock lock(grid());
    painter.save();
    painter.fillRect(rect, Qt::white);
    const QRect inner = rect.adjusted(margin(), 0, -margin(), 0);
    const bool hasMarker = grid() && !grid()->imageList().isEmpty();
    const QPixmap marker = hasMarker ? grid()->imageList().first() : QPixmap();
    if (!hasMarker || !m_pipeSet || rect.width() + 2 * margin() < marker.width() || rect.height() < marker.height()) {
        painter.restore();
        return true;
    }
    const int markerWidth = marker.width();
    const int top = rect.top();
    painter.drawPixmap(inner.left(), top + kMarkerTop, marker);
    // QRect::right() is the last pixel inside, hence the 1: with inner from 0 to 199 and a
    // 16-pixel marker, it starts at 184.
    painter.drawPixmap(inner.right() + 1 - markerWidth, top + kMarkerTop, marker);
    const int markerA = inner.left() + markerWidth;
    const int markerB = inner.right() + 1 - markerWidth;
    const int pipeY = top + kPipeTop;
    DrawPipes(painter, markerA + 1, markerB - 3, pipeY);

    // Half the tube's width is 3, so this box is 19 - 3 = 16 pixels high and ends on the row just
    // above the tube.
    const QRect above(markerA, top, markerB - markerA, pipeY - kTubeWidths[0] / 2 - top);
    painter.setPen(Qt::black);
    painter.setFont(m_lengthFont);
    painter.drawText(above, Qt::AlignHCenter | Qt::AlignBottom, m_lengthText);
    painter.setFont(m_namesFont);
    const int namesTop = pipeY + kNamesGap;
    painter.drawText(QRect(inner.left(), namesTop, inner.width(), rect.bottom() - namesTop),
                     Qt::AlignLeft | Qt::AlignTop, m_firstName);
    painter.drawText(QRect(inner.left(), namesTop, inner.width(), rect.bottom() - namesTop),
                     Qt::AlignRight | Qt::AlignTop, m_secondName);

    // A path of zero length has no scale and gets no mark. With markers' inner edges at 20 and
    // 180, position 25 of 100 gives 158 * 25 / 100 + 19 = 58.5, so pixel 58. A position off the
    // path is held at the cell's edge, not at the marker.
    const std::optional<int> leakX =
        m_leakFlag && m_pipeLength != 0.0f
            ? PixelWithin((markerB - markerA - 2) * m_leakPosition / m_pipeLength + markerA - 1, rect.left(), rect.right())
            : std::nullopt;
    if (leakX) {
        const int x = *leakX;
        const QPolygon mark({QPoint(x, pipeY + kLeakApexGap), QPoint(x - kLeakHalfBase, pipeY + kLeakBaseGap),
                             QPoint(x + kLeakHalfBase, pipeY + kLeakBaseGap)});
        painter.setPen(m_leakPen);
        painter.setBrush(Qt::red);
        painter.drawPolygon(mark);
        painter.setPen(Qt::red);
        painter.drawText(QRect(markerA, pipeY + kLeakTextGap, markerB - markerA, rect.bottom() - pipeY),
                         Qt::AlignHCenter | Qt::AlignTop, m_leakText);
    }
    painter.restore();
    return true;
}

void CCorrelationPipeGridCell::onDblClick(const QPoint&)
{
    // In another kind of grid, or in none, the cast gives null and the click is ignored.
    if (auto* printGrid = dynamic_cast<CPrintGrid*>(grid()))
        printGrid->NotifyPair(m_pair.loggerA, m_pair.loggerB);
}
