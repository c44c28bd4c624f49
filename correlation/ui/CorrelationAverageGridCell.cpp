/*
 * Gathers the confidences of a matrix row into a mean and draws it above the result of one
 * selected column. AddConfidence renews the mean, its text and its colour on each call, while
 * SetSelectedResult keeps a second text and range flag of its own for draw. A double-click passes
 * the row's logger pair to the grid.
 */
#include "correlation/ui/CorrelationAverageGridCell.h"

#include "correlation/ui/LeakRange.h"
#include "correlation/ui/PrintGrid.h"
#include "document/DataConvert.h"

#include <QFontMetrics>
#include <QPainter>

#include <numeric>

namespace {

// The average sits 3 pixels below the cell's top, the selected text 3
// pixels above its bottom.
constexpr int kTextInset = 3;

QString PercentText(float value)
{
    return QString::fromLatin1(tw::document::FormatC("%.1f%%", double(value)));
}

}

CCorrelationAverageGridCell::CCorrelationAverageGridCell()
    : m_font(QStringLiteral("Arial"))
{
    m_font.setPixelSize(14);
    m_font.setWeight(QFont::Normal);
}

void CCorrelationAverageGridCell::SetPair(const QByteArray& first, const QByteArray& second)
{
    m_firstLogger = first;
    m_secondLogger = second;
    setData(qintptr(this));
}

void CCorrelationAverageGridCell::AddConfidence(float confidence)
{
    // With 32 values held, a further one is dropped and the mean stays as it was. The index starts
    // at -1, so after the first call count is 1 and the division never meets zero. Values 40 and
    // 60 give count 2 and the text "50.0%".
    if (m_lastIndex + 1 < kMaxConfidences)
        m_confidences[std::size_t(++m_lastIndex)] = confidence;
    const int count = m_lastIndex + 1;
    m_average = std::accumulate(m_confidences.begin(), m_confidences.begin() + count, 0.0f) / float(count);
    setTextColour(LeakRange::Contains(m_average) ? LeakRange::RangeColour() : QColor(Qt::black));
    setBackColour(Qt::white);
    setText(PercentText(m_average));
    setData(qintptr(this));
}

bool CCorrelationAverageGridCell::SetSelectedResult(int columnNumber, float confidence, bool inRange, int spare)
{
    // The floats are compared exactly, so a change too small to show in the one printed decimal
    // still counts as new.
    if (columnNumber == m_selectedColumnNumber && confidence == m_selectedConfidence && inRange == m_selectedInRange
        && spare == m_spare)
        return false;
    m_selectedColumnNumber = columnNumber;
    m_selectedConfidence = confidence;
    m_selectedInRange = inRange;
    m_spare = spare;
    m_selectedText = QString::fromLatin1(tw::document::FormatC("(%d) %.1f%%", columnNumber, double(confidence)));
    setData(qintptr(this));
    return true;
}

int CCorrelationAverageGridCell::NeededWidth() const
{
    // The margin counts twice because draw insets the text on both sides.
    return QFontMetrics(m_font).horizontalAdvance(QStringLiteral("(99) 100.0%")) + 2 * margin() + 2;
}

bool CCorrelationAverageGridCell::draw(QPainter& painter, int, int, const QRect& rect, bool)
{
    CPrintGrid::ScrollLock lock(grid());
    painter.save();
    painter.fillRect(rect, Qt::white);
    const QRect inner = rect.adjusted(margin(), 0, -margin(), 0);
    painter.setFont(m_font);
    painter.setPen(effectiveTextColour());
    painter.drawText(inner.adjusted(0, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop, text());
    painter.setPen(m_selectedInRange ? QColor(Qt::red) : QColor(Qt::black));
    painter.drawText(inner.adjusted(0, 0, 0, -kTextInset), Qt::AlignLeft | Qt::AlignBottom, m_selectedText);
    painter.restore();
    return true;
}

void CCorrelationAverageGridCell::onDblClick(const QPoint&)
{
    if (auto* printGrid = dynamic_cast<CPrintGrid*>(grid()))
        printGrid->NotifyPair(m_firstLogger, m_secondLogger);
}
