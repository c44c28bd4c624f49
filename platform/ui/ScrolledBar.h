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
class ScrolledBar : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrolledBar(QWidget* bar, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether the bar scrolls at that width.
    bool ScrollsAt(int width) const;

    bool m_scrolled = false;
};

}
