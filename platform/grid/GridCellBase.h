#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <optional>

class QPainter;

namespace tw::grid {

class GridCtrl;

// Cell states; fixed rows and columns get the two fixed states from the grid.
enum GridCellState : unsigned {
    StateNone = 0,
    StateReadOnly = 1u << 0,
    StateSelected = 1u << 1,
    StateFocused = 1u << 2,
    StateFixedRow = 1u << 3,
    StateFixedColumn = 1u << 4,
};

// One cell of a grid. It keeps its text, colours, item data and state and
// draws itself; cells with a look of their own derive from it and replace
// draw() and the mouse handlers. Colours and font left unset follow the
// grid's default cell.
class GridCellBase
{
public:
    virtual ~GridCellBase() = default;

    // Text format: Qt alignment flags with Qt::TextWordWrap where wanted;
    // kEllipsis cuts a long single line with "...".
    static constexpr int kEllipsis = 0x100000;
    static constexpr int kDefaultFormat = Qt::AlignLeft | Qt::AlignVCenter;

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    // Shown where the mouse rests on the cell; none when empty.
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString& text) { m_toolTip = text; }
    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }
    QColor textColour() const { return m_textColour; }
    void setTextColour(const QColor& colour) { m_textColour = colour; }
    QColor backColour() const { return m_backColour; }
    void setBackColour(const QColor& colour) { m_backColour = colour; }
    std::optional<QFont> font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    // A value of the caller's, often a pointer to what the row shows; row
    // sorts compare it.
    qintptr data() const { return m_data; }
    void setData(qintptr data) { m_data = data; }
    unsigned state() const { return m_state; }
    void setState(unsigned state) { m_state = state; }
    bool isReadOnly() const { return (m_state & StateReadOnly) != 0; }
    bool isFixed() const { return (m_state & (StateFixedRow | StateFixedColumn)) != 0; }
    // Index into the grid's image list; -1 for none.
    int image() const { return m_image; }
    void setImage(int image) { m_image = image; }
    // Space between the cell's edges and its text or drawing, in pixels.
    int margin() const { return m_margin; }
    void setMargin(int margin) { m_margin = margin; }

    GridCtrl* grid() const { return m_grid; }

    // The colour the cell draws its text (or background) in: its own, else
    // the grid's default cell's.
    QColor effectiveTextColour() const;
    QColor effectiveBackColour() const;
    QFont effectiveFont() const;

    // Draws the cell into `rect` (device coordinates of the painter);
    // false when it could not. The standard look: background, image, text.
    virtual bool draw(QPainter& painter, int row, int column, const QRect& rect, bool eraseBackground = true);

    // Mouse on the cell, in coordinates relative to its top-left corner.
    virtual void onClickDown(const QPoint& point);
    virtual void onClick(const QPoint& point);
    virtual void onDblClick(const QPoint& point);
    virtual void onMouseLeave();

protected:
    void drawBackground(QPainter& painter, const QRect& rect) const;
    void drawText(QPainter& painter, const QRect& rect) const;

private:
    friend class GridModel;
    void setGrid(GridCtrl* grid) { m_grid = grid; }

    QString m_text;
    QString m_toolTip;
    int m_format = kDefaultFormat;
    QColor m_textColour;
    QColor m_backColour;
    std::optional<QFont> m_font;
    qintptr m_data = 0;
    unsigned m_state = StateNone;
    int m_image = -1;
    int m_margin = 2;
    GridCtrl* m_grid = nullptr;
};

// The plain text cell every grid starts with.
class GridCell : public GridCellBase
{
};

}
