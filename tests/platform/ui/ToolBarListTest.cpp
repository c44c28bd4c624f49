#include "platform/ui/ToolBarList.h"

#include "platform/ui/DropDownList.h"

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
#include <vector>

using tw::ui::ToolBarList;

namespace {

constexpr int kLoggerListWidth = 180;
constexpr int kCountListWidth = 70;

// A chart window's toolbar: the buttons that come first, if any, the logger
// list, a button, the graph-count list and the zoom buttons. The count list
// tells when it drops down, as a list over a chart does.
struct ChartToolBar
{
    QToolBar* toolBar = new QToolBar;
    QComboBox* loggers = new QComboBox;
    QComboBox* counts = new tw::ui::DropDownList([this](bool open) { countsDropped.push_back(open); }, nullptr);
    std::vector<bool> countsDropped;

    explicit ChartToolBar(const QStringList& leadingButtons = {},
                          ToolBarList::Width loggersNarrow = ToolBarList::Width::GivenUpFirst)
    {
        for (const QString& button : leadingButtons)
            toolBar->addAction(button);
        for (int logger = 1; logger <= 8; ++logger)
            loggers->addItem(QStringLiteral("%1 - Logger 10%1").arg(logger));
        for (int count = 1; count <= 8; ++count)
            counts->addItem(QString::number(count));
        ToolBarList::add(*toolBar, loggers, kLoggerListWidth, loggersNarrow);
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

// Whatever comes before them, the lists give up width before the toolbar
// moves them into its overflow menu, and the toolbar is never left empty
// where a list could have stood.
TEST(ToolBarList, EveryCommandStaysInReachAtAnyWidth)
{
    const struct
    {
        const char* name;
        QStringList leadingButtons;
    } bars[] = {
        {"a list first", {}},
        {"a button first", {QStringLiteral("X")}},
        {"two buttons first", {QStringLiteral("Stop"), QStringLiteral("Restart")}},
    };
    for (const auto& kind : bars) {
        for (const bool mainWindow : {false, true}) {
            for (int width = 100; width <= 1000; width += 20) {
                const std::string row = std::string(kind.name) + (mainWindow ? ", main window " : ", plain window ") +
                                        std::to_string(width);
                ChartToolBar bar(kind.leadingButtons);
                const std::unique_ptr<QWidget> window = WindowWith(bar.toolBar, mainWindow, width);
                EXPECT_EQ(window->width(), width) << row << ": the toolbar keeps the window wide";
                EXPECT_EQ(tw::test::UnreachableToolBarCommands(*window).join("; ").toStdString(), "") << row;
                EXPECT_EQ(tw::test::IdleToolBarRoom(*window).join("; ").toStdString(), "") << row;
            }
        }
    }
}

// A list kept whole shows at its whole width or leaves for the overflow
// menu, and every command stays in reach, in any window wide enough to hold
// the list (a main window's toolbar opens into rows no wider than it).
TEST(ToolBarList, AListKeptWholeShowsWholeOrInTheOverflowMenu)
{
    for (const bool mainWindow : {false, true}) {
        for (int width = kLoggerListWidth + 20; width <= 600; width += 20) {
            const std::string row = (mainWindow ? "main window " : "plain window ") + std::to_string(width);
            ChartToolBar bar({QStringLiteral("X")}, ToolBarList::Width::KeptWhole);
            const std::unique_ptr<QWidget> window = WindowWith(bar.toolBar, mainWindow, width);
            if (bar.loggers->isVisible()) {
                EXPECT_EQ(bar.loggers->width(), kLoggerListWidth) << row;
            }
            EXPECT_EQ(tw::test::UnreachableToolBarCommands(*window).join("; ").toStdString(), "") << row;
            EXPECT_EQ(tw::test::IdleToolBarRoom(*window).join("; ").toStdString(), "") << row;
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

// The twin of a list that tells when it drops down tells it through that
// list, as the list itself would: its owner stops drawing either way.
TEST(ToolBarList, TheOverflowMenusTwinDropsDownAsTheToolbarsListDoes)
{
    ChartToolBar bar;
    const std::unique_ptr<QWidget> window = WindowWith(bar.toolBar, false, 164);
    ASSERT_FALSE(bar.counts->isVisible());
    QMenu* overflow = bar.toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))->menu();
    overflow->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overflow));
    auto* twin = overflow->findChild<QComboBox*>();
    ASSERT_NE(twin, nullptr);
    twin->showPopup();
    EXPECT_EQ(bar.countsDropped, std::vector<bool>{true});
    twin->hidePopup();
    EXPECT_EQ(bar.countsDropped, (std::vector<bool>{true, false}));

    // The menu closing over an open list closes the list too.
    twin->showPopup();
    overflow->close();
    EXPECT_EQ(bar.countsDropped, (std::vector<bool>{true, false, true, false}));
}

}
