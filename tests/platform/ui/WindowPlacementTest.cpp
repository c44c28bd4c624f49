/*
 * Checks where windows open and what happens when they do not fit, for dialogs on the screen and
 * for child windows in an MDI area. The tests that show windows call install() first; from then on
 * showing a window is enough to have it moved, cut to size or wrapped in a scroll area.
 * nextCascadePlace is plain arithmetic and is tested by itself, while placeCascaded and
 * fitIntoRoom are called directly where a cascade or a tile would call them. Since several tests
 * call install() in turn, it has to bear repeated calls.
 */
#include "platform/ui/WindowPlacement.h"

#include "fixtures/Picture.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using tw::ui::WindowPlacement;

namespace {

TEST(WindowPlacement, NextCascadePlaceSkipsTakenCornersAndKeepsTheWindowInside)
{
    struct Row {
        const char* name;
        QSize size;
        int first;
        QList<QPoint> taken;
        QPoint expected;
    };
    const QSize room(400, 300);
    // Step n lies at (20n, 20n). A 200 by 100 window fits up to step 10, so step 14 at (280, 280)
    // starts again at the corner. A 380 by 250 window fits at steps 0 and 1 only, so step 2 goes
    // back to (0, 0). A 390 by 290 window fits at step 0 only; with that taken it gets (20, 20),
    // although it then reaches past the room, because a free corner counts for more than a full
    // fit.
    const Row rows[] = {
        {"the step after the windows shown", {200, 100}, 2, {{0, 0}, {20, 20}}, {40, 40}},
        {"a taken step is skipped", {200, 100}, 1, {{0, 0}, {20, 20}}, {40, 40}},
        {"steps start again at the corner", {200, 100}, 14, {{20, 20}}, {0, 0}},
        {"a large window goes back to the free corner where it fits", {380, 250}, 2, {{20, 20}}, {0, 0}},
        {"every fitting step taken: the next free one", {390, 290}, 1, {{0, 0}}, {20, 20}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WindowPlacement::nextCascadePlace(room, row.size, 20, row.first, row.taken), row.expected) << row.name;
}

// A dialog with a large picture, and its buttons under it.
QDialog* LargeDialog(const QSize& picture)
{
    auto* dialog = new QDialog;
    // Closing the dialog deletes it, so a test must not touch it after close().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(QStringLiteral("picture"));
    // The minimum size keeps the layout from squeezing the picture, so the dialog cannot simply
    // shrink to fit.
    label->setMinimumSize(picture);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    return dialog;
}

TEST(WindowPlacement, ADialogLargerThanTheScreenOpensAtItsCornerAndScrolls)
{
    WindowPlacement::install();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Too large in both directions, so that both scroll bars are needed.
    QDialog* dialog = LargeDialog(available.size() + QSize(300, 200));
    dialog->show();
    QApplication::processEvents();
    // The frame geometry includes the title bar and borders, which have to be on the screen as
    // well.
    EXPECT_TRUE(available.contains(dialog->frameGeometry()));
    EXPECT_EQ(dialog->frameGeometry().topLeft(), available.topLeft());
    // LargeDialog makes no scroll area, so finding one shows that the placement put it in.
    auto* scroll = dialog->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // The buttons are still there, and scrolling brings them into view.
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    scroll->ensureWidgetVisible(ok);
    // The button's place is mapped into the viewport after scrolling, so the check covers what can
    // really be seen and not just its place in the content.
    const QRect shown(ok->mapTo(scroll->viewport(), QPoint(0, 0)), ok->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    tw::test::SavePicture(*dialog, QStringLiteral("window-placement-large-dialog"));
    dialog->close();
}

TEST(WindowPlacement, ADialogThatFitsIsMovedInsideTheScreenAndKeepsItsContent)
{
    WindowPlacement::install();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog* dialog = LargeDialog({200, 100});
    // Only about 50 by 20 pixels of the dialog would be on the screen from here.
    dialog->move(available.right() - 50, available.bottom() - 20);
    dialog->show();
    EXPECT_TRUE(available.contains(dialog->frameGeometry()));
    EXPECT_EQ(dialog->findChild<QScrollArea*>(), nullptr);
    dialog->close();
}

TEST(WindowPlacement, AChildWindowLargerThanItsAreaScrollsInsideIt)
{
    WindowPlacement::install();
    QMdiArea area;
    area.resize(500, 500);
    area.show();
    auto* content = new QLabel(QStringLiteral("wide"));
    content->setMinimumSize(900, 300);
    QMdiSubWindow* window = area.addSubWindow(content);
    // The content is 900 wide in an area of 500, so x has to go from 120 to 0. Its height of 300
    // fits below y = 60, so y must stay.
    window->move(120, 60);
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(area.viewport()->rect().contains(window->geometry()));
    EXPECT_EQ(window->pos(), QPoint(0, 60)) << "only as far left as it must go";
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The content is moved into the scroll area as it is, so pointers to it held elsewhere stay
    // good.
    EXPECT_EQ(scroll->widget(), content);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    tw::test::SavePicture(*window, QStringLiteral("window-placement-child"));

    // A cascaded window opens on no other and inside the area.
    auto* next = area.addSubWindow(new QLabel(QStringLiteral("next")));
    next->resize(300, 200);
    // Called after resize and before show, so that the place is chosen for the size the window
    // will open with.
    WindowPlacement::placeCascaded(*next);
    next->show();
    EXPECT_NE(next->pos(), window->pos());
    EXPECT_TRUE(area.viewport()->rect().contains(next->geometry()));
}

// A window that fits the area, but not from its cascade place, moves back
// towards the corner and keeps the size its content asked for.
TEST(WindowPlacement, ACascadedWindowThatFitsTheAreaKeepsItsSize)
{
    WindowPlacement::install();
    QMdiArea area;
    area.resize(500, 500);
    area.show();
    QMdiSubWindow* first = area.addSubWindow(new QLabel(QStringLiteral("first")));
    first->setGeometry(0, 0, 200, 200);
    first->show();
    auto* large = area.addSubWindow(new QLabel(QStringLiteral("large")));
    // This leaves at most 20 pixels across and 60 down. The window must move off the first one's
    // corner within that margin and not be made smaller.
    large->resize(480, 440);
    WindowPlacement::placeCascaded(*large);
    large->show();
    QApplication::processEvents();
    EXPECT_EQ(large->size(), QSize(480, 440));
    EXPECT_TRUE(area.viewport()->rect().contains(large->geometry()));
    EXPECT_NE(large->pos(), first->pos());
}

// A window whose content scrolls by itself is sized to its place, however it
// is placed: its content's own scroll bars stay in view, with no second set
// around them.
TEST(WindowPlacement, AChildWindowWhoseContentScrollsItselfIsOnlySized)
{
    WindowPlacement::install();
    QMdiArea area;
    area.resize(500, 400);
    area.show();
    auto* list = new QListWidget;
    for (int row = 0; row < 100; ++row)
        list->addItem(QStringLiteral("a row wide enough to need a horizontal scroll bar %1").arg(row));
    // A bar that cannot be as narrow as the window keeps the content wide.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* bar = new QLabel(QStringLiteral("bar"));
    // With a minimum of 600 in an area of 500, this content would be wrapped in a scroll area if
    // the window were not marked below.
    bar->setMinimumWidth(600);
    layout->addWidget(bar);
    layout->addWidget(list);
    QMdiSubWindow* window = area.addSubWindow(content);
    // Must come before show(), because showing the window is what applies the placement.
    WindowPlacement::setScrollsItself(*window, true);
    window->resize(700, 600);
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(area.viewport()->rect().contains(window->geometry()));
    // Still the content itself: the window was cut from 700 by 600 to fit the area without a
    // scroll area being put between.
    EXPECT_EQ(window->widget(), content);
    // Made smaller again, as a tile does.
    window->setGeometry(0, 0, 250, 200);
    // The window is already shown, so the new geometry is followed by an explicit call. At 250 by
    // 200 it is far narrower than its content's minimum, and even so nothing may be wrapped.
    WindowPlacement::fitIntoRoom(*window);
    QApplication::processEvents();
    EXPECT_EQ(window->widget(), content);
    EXPECT_EQ(window->findChild<QScrollArea*>(), nullptr);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());

    // The same content in a window that holds a form scrolls as a whole.
    auto* form = new QLabel(QStringLiteral("form"));
    form->setMinimumSize(400, 300);
    QMdiSubWindow* formWindow = area.addSubWindow(form);
    formWindow->show();
    // The form needs 400 by 300, which fits the area when first shown; only this smaller geometry
    // makes it scroll.
    formWindow->setGeometry(0, 0, 250, 200);
    WindowPlacement::fitIntoRoom(*formWindow);
    QApplication::processEvents();
    // The window's widget is now the scroll area, and the form is found one level further in.
    auto* scroll = qobject_cast<QScrollArea*>(formWindow->widget());
    ASSERT_NE(scroll, nullptr) << "a tiled form that does not fit scrolls";
    EXPECT_EQ(scroll->widget(), form);
}

}
