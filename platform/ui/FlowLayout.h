#pragma once

#include <QLayout>
#include <QList>

namespace tw::ui {

// A layout that sets its items side by side at their preferred sizes, in
// the order added, and begins a new line where the next item would pass the
// right edge: a row of controls that wraps in a narrow window instead of
// being cut. Each line is as high as its highest item; lower items are
// centred on it. Hidden widgets take no place.
//
//     auto* row = new FlowLayout;
//     row->addWidget(first);
//     row->addWidget(second);
//     rows->addLayout(row);
//
// Its least width is that of its widest item; its height follows the width
// it is given (heightForWidth), so a parent layout or a ScrolledBar gives it
// the lines it needs.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // All the items on one line.
    QSize sizeHint() const override;
    // The widest item on a line of its own.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (moving them when `place` is set) and
    // gives the height they take, the margins included.
    int LayOut(const QRect& rect, bool place) const;
    int Gap() const;

    QList<QLayoutItem*> m_items;
};

}
