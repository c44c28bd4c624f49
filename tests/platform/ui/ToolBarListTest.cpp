#include "platform/ui/ToolBarList.h"

#include "fixtures/WindowChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using tw::ui::ToolBarList;

namespace {

constexpr int kLoggerListWidth = 180;
constexpr int kCountListWidth = 70;

// A chart window's toolbar: the logger list first, a button, the graph-count
// list and the zoom buttons.
struct ChartToolBar
{
    QToolBar* toolBar = new QToolBar;
    QComboBox* loggers = new QComboBox;
    QComboBox* counts = new QComboBox;

    ChartToolBar()
    {
        for (int logger = 1; logger <= 8; ++logger)
            loggers->addItem(QStringLiteral("%1 - Logger 10%1").arg(logger));
        for (int count = 1; count <= 8; ++count)
            counts->addItem(QString::number(count));
        ToolBarList::add(*toolBar, loggers, kLoggerListWidth);
        toolBar->addAction(QStringLiteral("Last"));
        toolBar->addSeparator();
        ToolBarList::add(*toolBar, counts, kCountListWidth);
        toolBar->addSeparator();
        for (const char* zoom : {"X", "Y", "XY", "-", "[ ]"})
            toolBar->addAction(QString::fromLatin1(zoom));
    }
};

// The toolbar over a view, in a window of that width, either in a plain
// layout (its overflow is a menu) or in a main window (it opens into rows).
std::unique_ptr<QWidget> WindowWith(QToolBar* toolBar, bool mainWindow, int width)
{
    std::unique_ptr<QWidget> window;
    if (mainWindow) {
        auto* main = new QMainWindow;
        main->addToolBar(toolBar);
        main->setCentralWidget(new QWidget);
        window.reset(main);
    } else {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(toolBar);
        layout->addWidget(new QWidget, 1);
    }
    window->resize(width, 200);
    window->show();
    QApplication::processEvents();
    return window;
}

TEST(ToolBarList, EveryCommandStaysInReachAtAnyWidth)
{
    for (const bool mainWindow : {false, true}) {
        for (const int width : {100, 164, 250, 400, 1000}) {
            const std::string row = (mainWindow ? "main window " : "plain window ") + std::to_string(width);
            ChartToolBar bar;
            const std::unique_ptr<QWidget> window = WindowWith(bar.toolBar, mainWindow, width);
            EXPECT_EQ(window->width(), width) << row << ": the toolbar keeps the window wide";
            EXPECT_EQ(tw::test::UnreachableToolBarCommands(*window).join("; ").toStdString(), "") << row;
            // Only the first list, which the toolbar always shows, gives up width.
            if (bar.counts->isVisible()) {
                EXPECT_EQ(bar.counts->width(), kCountListWidth) << row;
            }
        }
    }
}

TEST(ToolBarList, ListsKeepTheirWidthWhereThereIsRoom)
{
    ChartToolBar bar;
    const std::unique_ptr<QWidget> window = WindowWith(bar.toolBar, false, 1000);
    EXPECT_EQ(bar.loggers->width(), kLoggerListWidth);
    EXPECT_EQ(bar.counts->width(), kCountListWidth);
    EXPECT_FALSE(bar.toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))->isVisible());
}

// In a narrow window the count list is in the overflow menu; its twin there
// shows the same entries, follows the toolbar's list and chooses on it.
TEST(ToolBarList, TheOverflowMenusTwinChoosesOnTheToolbarsList)
{
    ChartToolBar bar;
    const std::unique_ptr<QWidget> window = WindowWith(bar.toolBar, false, 164);
    ASSERT_FALSE(bar.counts->isVisible());
    QMenu* overflow = bar.toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))->menu();
    ASSERT_NE(overflow, nullptr);
    overflow->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overflow));
    auto* twin = overflow->findChild<QComboBox*>();
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->isVisible());
    EXPECT_EQ(twin->count(), bar.counts->count());

    bar.counts->addItem(QStringLiteral("9"));
    bar.counts->setCurrentIndex(4);
    EXPECT_EQ(twin->count(), 9);
    EXPECT_EQ(twin->currentIndex(), 4);

    QSignalSpy chosen(bar.counts, &QComboBox::activated);
    QTest::keyClick(twin, Qt::Key_Down);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toInt(), 5);
    EXPECT_EQ(bar.counts->currentIndex(), 5);
    EXPECT_FALSE(overflow->isVisible()) << "a choice closes the menu";
}

}
