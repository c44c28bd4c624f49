#include "platform/ui/ScrolledBar.h"

#include <QEvent>
#include <QScrollBar>

namespace tw::ui {

ScrolledBar::ScrolledBar(QWidget* bar, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A widget never shown counts as hidden until it is; only one hidden on
    // purpose hides the bar.
    const bool hidden = bar->isHidden() && bar->testAttribute(Qt::WA_WState_ExplicitShowHide);
    setWidget(bar);
    if (hidden) {
        bar->hide();
        hide();
    }
    bar->installEventFilter(this);
}

bool ScrolledBar::ScrollsAt(int width) const
{
    const QWidget* bar = widget();
    return bar && width < bar->minimumSizeHint().expandedTo(bar->minimumSize()).width();
}

int ScrolledBar::heightForWidth(int width) const
{
    const QWidget* bar = widget();
    if (!bar)
        return 0;
    const int height = bar->sizeHint().expandedTo(bar->minimumSizeHint()).height();
    return height + (ScrollsAt(width) ? horizontalScrollBar()->sizeHint().height() : 0);
}

QSize ScrolledBar::sizeHint() const
{
    const QWidget* bar = widget();
    const int width = bar ? bar->sizeHint().width() : 0;
    return {width, heightForWidth(width)};
}

QSize ScrolledBar::minimumSizeHint() const
{
    // As narrow as a scroll bar can be, as high as the bar scrolling.
    const int width = horizontalScrollBar()->minimumSizeHint().width();
    return {width, heightForWidth(width)};
}

bool ScrolledBar::eventFilter(QObject* watched, QEvent* event)
{
    // Whoever hides or shows the bar means the whole bar, scroll bar and all.
    const bool shown = event->type() == QEvent::ShowToParent;
    if (watched == widget() && parentWidget() && (shown || event->type() == QEvent::HideToParent))
        setVisible(shown);
    return QScrollArea::eventFilter(watched, event);
}

void ScrolledBar::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The height follows whether the scroll bar shows at the new width.
    if (ScrollsAt(width()) != m_scrolled) {
        m_scrolled = !m_scrolled;
        updateGeometry();
    }
}

}
