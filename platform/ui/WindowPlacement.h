#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

class QMdiSubWindow;
class QWidget;

namespace tw::ui {

// Every dialog and child window opens where the user can reach it: inside
// its room, which is the screen's available area for a window of its own and
// the multi-document area for a child window. One larger than its room opens
// at the room's top-left corner as large as the room, and its content scrolls
// inside it, so that its title bar and its buttons stay in reach. A child
// window whose content scrolls by itself (a grid, a list, a chart) is only
// sized: a second scroll area around it would push the content's own scroll
// bars out of view.
//
// Installed once on the application, the placement sees every window as it
// is shown and fits it then, and once more when control is back in the
// event loop, after whatever its opener did to it right after showing it;
// a shown window that its opener sizes beyond its room is fitted again.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    // Watches every window of the application from now on.
    static void install();

    // The room the window must lie inside; empty when it has none yet (a
    // child window of an area that is not shown).
    static QRect room(const QWidget& window);
    // Moves the window into its room, shrinking it to the room when it is
    // larger; a dialog or child window smaller than its content can be shows
    // scroll bars, unless its content scrolls by itself. Maximised, minimised
    // and full-screen windows keep their state.
    static void fitIntoRoom(QWidget& window);
    // Whether the child window's content scrolls by itself, so that the
    // window is sized to its room and never scrolled as a whole.
    static void setScrollsItself(QMdiSubWindow& window, bool scrolls);
    static bool scrollsItself(const QMdiSubWindow& window);

    // Moves a new child window to the next cascade step of its area, one
    // title bar down and right per window already shown there, skipping the
    // steps where another window's corner lies; the steps start again at the
    // corner before the window would leave the area.
    static void placeCascaded(QMdiSubWindow& window);
    // The step of that cascade: one title bar.
    static int cascadeStep(const QWidget& window);
    // The place itself, for a window of `size` in an area of `room` size:
    // from step `first` on, the first place not in `taken` where the window
    // fits, else the first place not in `taken` (the window is then made to
    // fit), else step `first`.
    static QPoint nextCascadePlace(const QSize& room, const QSize& size, int step, int first,
                                   const QList<QPoint>& taken);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}
