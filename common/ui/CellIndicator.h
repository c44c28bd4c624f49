#pragma once

#include <QString>
#include <QWidget>
#include <vector>

// A progress bar made of cells: each cell takes a palette colour as work
// advances, and a text may be shown over them.
class CCellIndicator : public QWidget
{
    Q_OBJECT

public:
    // The colour of cells not filled yet: silver.
    static constexpr int kEmptyColour = 7;

    explicit CCellIndicator(QWidget* parent = nullptr);

    // `cells` cells (at least one) of the empty colour, nothing filled, and
    // the text (null string: none); repaints everything.
    void Reset(int cells, const QString& text = QString());
    // Gives the cells from the filled count up to (not including) `upTo` the
    // colour, never beyond the last cell, and moves the filled count there
    // (to the last cell's number when `upTo` lies beyond). `fullRepaint`
    // redraws frame, background and every cell; otherwise only the new
    // cells are drawn. Once every cell is filled only the text changes.
    void FillCells(int colourIndex, int upTo, bool fullRepaint, const QString& text = QString());

    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    int GetFilledCount() const { return m_filled; }
    int GetCellColour(int cell) const;
    QString GetText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect cellRect(int cell, const QRect& inside) const;

    std::vector<unsigned char> m_cells;
    int m_filled = 0;
    int m_painted = 0;
    bool m_incremental = false;
    QString m_text;
};
