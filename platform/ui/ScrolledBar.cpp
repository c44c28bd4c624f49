#include "platform/ui/ScrolledBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace tw::ui {

ScrolledBar::ScrolledBar(QWidget* bar, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A widget never shown counts as hidden until it is; only one hidden on
    // purpose hides the bar.
    const bool hidden = bar->isHidden() && bar->testAttribute(Qt::WA_WState_ExplicitShowHide);
    setWidget(bar);
    if (hidden) {
        bar->hide();
        hide();
    }
    bar->installEventFilter(this);
    FitHeight();
}

bool ScrolledBar::WrapsAt(int width) const
{
    // Narrower, its lines would make it higher than a small window shows
    // whole: it keeps one line and scrolls sideways there.
    const QWidget* bar = widget();
    return bar && bar->hasHeightForWidth() && 2 * width >= bar->sizeHint().width();
}

int ScrolledBar::LeastBarWidth(int width) const
{
    const QWidget* bar = widget();
    if (!bar)
        return 0;
    if (!bar->hasHeightForWidth())
        return bar->minimumSizeHint().expandedTo(bar->minimumSize()).width();
    return WrapsAt(width) ? bar->minimumSizeHint().width() : bar->sizeHint().width();
}

bool ScrolledBar::ScrollsAt(int width) const
{
    // The scroll area shows its scroll bar when the bar's least width does
    // not fit beside the (frameless) viewport.
    return width < LeastBarWidth(width);
}

int ScrolledBar::heightForWidth(int width) const
{
    const QWidget* bar = widget();
    if (!bar)
        return 0;
    // A bar whose rows wrap is as high as its lines at the width it is laid
    // out at: the scroll area's, or its least where it scrolls.
    const int height = bar->hasHeightForWidth() ? bar->heightForWidth(std::max(width, LeastBarWidth(width)))
                                                : bar->sizeHint().expandedTo(bar->minimumSizeHint()).height();
    return height + (ScrollsAt(width) ? horizontalScrollBar()->sizeHint().height() : 0);
}

QSize ScrolledBar::sizeHint() const
{
    const QWidget* bar = widget();
    return {bar ? bar->sizeHint().width() : 0, heightForWidth(width())};
}

QSize ScrolledBar::minimumSizeHint() const
{
    // As narrow as a scroll bar can be.
    return {horizontalScrollBar()->minimumSizeHint().width(), heightForWidth(width())};
}

void ScrolledBar::FitHeight()
{
    // The scroll area lays the bar out no narrower than its least width.
    if (QWidget* bar = widget(); bar && bar->hasHeightForWidth())
        bar->setMinimumWidth(WrapsAt(width()) ? 0 : bar->sizeHint().width());
    const int height = heightForWidth(width());
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

bool ScrolledBar::event(QEvent* event)
{
    // The scroll area looks at the bar's width again, and so does the height.
    if (event->type() == QEvent::LayoutRequest)
        FitHeight();
    return QScrollArea::event(event);
}

bool ScrolledBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget()) {
        // Whoever hides or shows the bar means the whole bar, scroll bar and all.
        const bool shown = event->type() == QEvent::ShowToParent;
        if (parentWidget() && (shown || event->type() == QEvent::HideToParent))
            setVisible(shown);
        // The bar's controls changed (a text, a control shown or hidden):
        // the scroll area learns only of its own layout requests.
        if (event->type() == QEvent::LayoutRequest)
            QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QScrollArea::eventFilter(watched, event);
}

void ScrolledBar::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Whether the scroll bar shows follows the new width, and the height with it.
    FitHeight();
}

}
