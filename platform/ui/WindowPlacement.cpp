#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tw::ui {
namespace {

// Marks a dialog whose content scrolls inside it, and the scroll area that
// holds a child window's content.
constexpr char kScrolledProperty[] = "twContentScrolls";
// Marks a child window whose content scrolls by itself.
constexpr char kScrollsItselfProperty[] = "twScrollsItself";

bool IsPlacedWindow(const QWidget& widget)
{
    if (qobject_cast<const QMdiSubWindow*>(&widget))
        return true;
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

// Whether `size` is wider or taller than `room`.
bool Exceeds(const QSize& size, const QSize& room)
{
    return size.width() > room.width() || size.height() > room.height();
}

// The smallest size the window's content can take.
QSize LeastSize(const QWidget& window)
{
    return window.minimumSizeHint().expandedTo(window.minimumSize());
}

QScrollArea* NewScrollArea()
{
    auto* scroll = new QScrollArea;
    scroll->setProperty(kScrolledProperty, true);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

// The dialog's controls move onto one page inside a scroll area that fills
// the dialog; the page keeps the dialog's layout, or without one the size
// the controls were placed in.
void ScrollDialogPage(QDialog& dialog)
{
    auto* page = new QWidget;
    if (QLayout* layout = dialog.layout()) {
        page->setLayout(layout);
    } else {
        page->setMinimumSize(dialog.size());
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            const bool shown = !child->isHidden();
            child->setParent(page);
            child->setVisible(shown);
        }
    }
    // A layout of fixed size held the dialog at its size; the page holds it now.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QScrollArea* scroll = NewScrollArea();
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// A child window may put other content in later: the scroll area goes then
// (see the event filter), and the new content is looked at afresh.
void ScrollChildWindowContent(QMdiSubWindow& window)
{
    QWidget* content = window.widget();
    if (!content || content->property(kScrolledProperty).toBool() || WindowPlacement::scrollsItself(window))
        return;
    QScrollArea* scroll = NewScrollArea();
    window.setWidget(scroll);
    scroll->setWidget(content);
}

void ScrollDialogContent(QDialog& dialog)
{
    if (dialog.property(kScrolledProperty).toBool())
        return;
    ScrollDialogPage(dialog);
    dialog.setProperty(kScrolledProperty, true);
}

// Puts the window's content in a scroll area, once: only dialogs and child
// windows can hold theirs in one.
void ScrollContent(QWidget& window)
{
    if (auto* child = qobject_cast<QMdiSubWindow*>(&window))
        ScrollChildWindowContent(*child);
    else if (auto* dialog = qobject_cast<QDialog*>(&window))
        ScrollDialogContent(*dialog);
}

// Sizes the window down to `size`; when its content cannot be that small,
// the content scrolls inside it.
void ShrinkTo(QWidget& window, const QSize& size)
{
    if (!Exceeds(window.size(), size))
        return;
    if (Exceeds(LeastSize(window), size))
        ScrollContent(window);
    window.resize(window.size().boundedTo(size));
}

// Whether the window is smaller than its content can be: a child window
// squeezes its content and cuts off what does not fit, its buttons too.
bool SqueezesContent(const QWidget& window)
{
    return Exceeds(LeastSize(window), window.size());
}

int ClampedStart(int start, int length, int roomStart, int roomLength)
{
    return std::clamp(start, roomStart, std::max(roomStart, roomStart + roomLength - length));
}

// Moves the window into its room, shrinking it to the room when it is larger.
void MoveIntoRoom(QWidget& window)
{
    const QRect space = WindowPlacement::room(window);
    if (space.isEmpty())
        return;
    // A window of its own is placed by its frame, title bar and borders included.
    QRect outer = window.frameGeometry();
    if (Exceeds(outer.size(), space.size())) {
        ShrinkTo(window, space.size() - (outer.size() - window.size()));
        outer = window.frameGeometry();
    }
    const QPoint corner(ClampedStart(outer.left(), outer.width(), space.left(), space.width()),
                        ClampedStart(outer.top(), outer.height(), space.top(), space.height()));
    if (corner != outer.topLeft())
        window.move(corner);
}

}

void WindowPlacement::install()
{
    static QPointer<WindowPlacement> placement;
    if (!placement)
        qApp->installEventFilter(placement = new WindowPlacement(qApp));
}

QRect WindowPlacement::room(const QWidget& window)
{
    if (const auto* child = qobject_cast<const QMdiSubWindow*>(&window)) {
        const QMdiArea* area = child->mdiArea();
        return area && area->isVisible() ? area->viewport()->rect() : QRect();
    }
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

void WindowPlacement::fitIntoRoom(QWidget& window)
{
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    MoveIntoRoom(window);
    // A child window placed smaller than its content (opened at a given
    // size, tiled) shows its whole content, scrolling.
    if (qobject_cast<QMdiSubWindow*>(&window) && SqueezesContent(window))
        ScrollContent(window);
}

void WindowPlacement::setScrollsItself(QMdiSubWindow& window, bool scrolls)
{
    window.setProperty(kScrollsItselfProperty, scrolls);
}

bool WindowPlacement::scrollsItself(const QMdiSubWindow& window)
{
    return window.property(kScrollsItselfProperty).toBool();
}

int WindowPlacement::cascadeStep(const QWidget& window)
{
    return std::max(1, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
}

QPoint WindowPlacement::nextCascadePlace(const QSize& room, const QSize& size, int step, int first,
                                         const QList<QPoint>& taken)
{
    step = std::max(1, step);
    const int steps = std::max(1, (std::min(room.width(), room.height()) - step) / step);
    const auto placeOf = [&](int index) {
        const int offset = (index % steps) * step;
        return QPoint(offset, offset);
    };
    const auto fits = [&](const QPoint& place) {
        return place.x() + size.width() <= room.width() && place.y() + size.height() <= room.height();
    };
    for (const bool mustFit : {true, false}) {
        for (int index = first; index < first + steps; ++index) {
            const QPoint place = placeOf(index);
            if (!taken.contains(place) && (!mustFit || fits(place)))
                return place;
        }
    }
    return placeOf(first);
}

void WindowPlacement::placeCascaded(QMdiSubWindow& window)
{
    QMdiArea* area = window.mdiArea();
    if (!area)
        return;
    QList<QPoint> taken;
    for (QMdiSubWindow* other : area->subWindowList()) {
        if (other != &window && other->isVisible() && !other->isMinimized())
            taken << other->pos();
    }
    const QSize space = area->viewport()->size();
    QPoint place = nextCascadePlace(space, window.size(), cascadeStep(window), int(taken.size()), taken);
    // A window that fits the area but not from its cascade place moves back
    // towards the corner rather than shrinking, unless another window
    // stands there.
    const QPoint fitted(ClampedStart(place.x(), window.width(), 0, space.width()),
                        ClampedStart(place.y(), window.height(), 0, space.height()));
    if (!taken.contains(fitted))
        place = fitted;
    window.move(place);
    // Before the area is shown its size means nothing yet.
    if (area->isVisible())
        ShrinkTo(window, space - QSize(place.x(), place.y()));
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ParentChange && watched->property(kScrolledProperty).toBool() &&
        qobject_cast<QScrollArea*>(watched) && !static_cast<QWidget*>(watched)->parentWidget()) {
        // A child window took other content in place of the scroll area;
        // what the area still holds goes with it.
        watched->deleteLater();
        return false;
    }
    const bool shown = event->type() == QEvent::Show;
    if ((!shown && event->type() != QEvent::Resize) || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!IsPlacedWindow(*window))
        return false;
    if (shown) {
        fitIntoRoom(*window);
        // An opener may still move or size the window right after showing it.
        QTimer::singleShot(0, window, [window] { fitIntoRoom(*window); });
    } else if (window->isVisible()) {
        // Sized by its opener while shown, it may not outgrow its room; a
        // window that was only moved stays where the user put it.
        const QRect space = room(*window);
        if (!space.isEmpty() && Exceeds(window->frameGeometry().size(), space.size()))
            fitIntoRoom(*window);
    }
    return false;
}

}
