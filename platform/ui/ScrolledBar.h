#pragma once

#include <QScrollArea>

namespace tw::ui {

// A bar of controls (a settings bar, a row of buttons) under or over a
// window's scrolling content. The bar keeps the width its controls need, so
// that their labels stay whole, and scrolls sideways in a window narrower
// than that; it is as high as the bar, and the scroll bar's height more
// while that shows. It shows and hides with the bar it holds.
//
//     layout->addWidget(new ScrolledBar(settingsBar));
//
// The height is a fixed one, set again whenever the width or the bar's
// controls change: a layout then never gives the bar less, nor more, in
// whatever order the window was sized. A bar whose rows wrap (a FlowLayout)
// gets the lines it needs at that width down to half the width of its rows
// on one line; a narrower window keeps them on one line and scrolls.
class ScrolledBar : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrolledBar(QWidget* bar, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height the bar needs at that width: its controls' height, and the
    // scroll bar's while that shows.
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether the bar wraps its rows at that width: one whose rows can wrap,
    // at least half as wide as its rows on one line.
    bool WrapsAt(int width) const;
    // The least width the bar is laid out at, given that width.
    int LeastBarWidth(int width) const;
    // Whether the bar scrolls at that width.
    bool ScrollsAt(int width) const;
    // Fixes the height to what the current width needs.
    void FitHeight();
};

}
