#pragma once

#include "platform/grid/GridCellBase.h"

#include <QByteArray>
#include <QFont>

#include <array>

// Column 1 of the exhaustive correlation matrix: the mean of the best-peak
// confidences of the row's finished cells, and under it the confidence of
// one chosen column ("(n) c%"). Its item data points at itself, so the row
// sort reaches the average through the grid.
class CCorrelationAverageGridCell : public tw::grid::GridCellBase
{
public:
    // Confidences beyond this many in a row do not change the average.
    static constexpr int kMaxConfidences = 32;

    CCorrelationAverageGridCell();

    void SetPair(const QByteArray& first, const QByteArray& second);
    const QByteArray& GetFirstLogger() const { return m_firstLogger; }
    const QByteArray& GetSecondLogger() const { return m_secondLogger; }

    void AddConfidence(float confidence);
    // False when nothing changed.
    bool SetSelectedResult(int columnNumber, float confidence, bool inRange, int spare);
    float GetAverage() const { return m_average; }
    QString GetSelectedText() const { return m_selectedText; }
    bool IsSelectedInRange() const { return m_selectedInRange; }
    int GetConfidenceCount() const { return m_lastIndex + 1; }

    // The average at the top, the selected text at the bottom (red when in
    // the leak-location range).
    // The width the column needs for the widest selected result, "(99) 100.0%".
    int NeededWidth() const;
    bool draw(QPainter& painter, int row, int column, const QRect& rect, bool eraseBackground = true) override;
    void onDblClick(const QPoint& point) override;

private:
    QByteArray m_firstLogger;
    QByteArray m_secondLogger;
    int m_selectedColumnNumber = 1;
    float m_selectedConfidence = 0.0f;
    QString m_selectedText;
    bool m_selectedInRange = false;
    int m_spare = 0;
    std::array<float, kMaxConfidences> m_confidences{};
    int m_lastIndex = -1;
    float m_average = 0.0f;
    QFont m_font;
};
