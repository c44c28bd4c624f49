/*
 * Tries the toolbars of the demo job's chart windows at widths their windows would not allow.
 * ToolBarOnItsOwn lifts a toolbar into a bare host window, At gives that host a width and lets the
 * layouts settle, and the destructor returns the toolbar to its window. The fixture starts the
 * demo job and waits for the matrix calculation to stop before a test opens further windows. One
 * test sweeps the widths looking for unreachable commands and idle room, the other drops down the
 * lists inside the overflow menu.
 */
#include "ShellFixture.h"
#include "fixtures/Picture.h"
#include "fixtures/WindowChecks.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/CorrelationPeakPane.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace tw::test {
namespace {

// The box layout, inside `layout`, that holds `widget`.
QBoxLayout* BoxHolding(QLayout* layout, QWidget& widget)
{
    // Items that hold a widget or a spacer have no layout, so the recursion arrives here with null
    // for them.
    if (!layout)
        return nullptr;
    auto* box = qobject_cast<QBoxLayout*>(layout);
    // indexOf finds direct items only, which is why nested layouts are searched one by one below.
    // Layouts belonging to child widgets are not entered.
    if (box && box->indexOf(&widget) >= 0)
        return box;
    for (int index = 0; index < layout->count(); ++index) {
        if (QBoxLayout* inner = BoxHolding(layout->itemAt(index)->layout(), widget))
            return inner;
    }
    return nullptr;
}

// A window's toolbar lifted out into a window of its own, of any width its
// window could not shrink to; put back in its place when this goes.
class ToolBarOnItsOwn
{
public:
    // The parent is noted before the toolbar moves to the host, and it must not be null, as its
    // layout is used below.
    explicit ToolBarOnItsOwn(QToolBar& toolBar) : m_toolBar(&toolBar), m_home(toolBar.parentWidget())
    {
        if (auto* main = qobject_cast<QMainWindow*>(m_home.data())) {
            // The area has to be asked for first, because a removed toolbar no longer has one.
            m_area = main->toolBarArea(&toolBar);
            main->removeToolBar(&toolBar);
        } else {
            m_box = BoxHolding(m_home->layout(), toolBar);
            // The index is taken while the toolbar is still in its box; -1 means that no box was
            // found and PutBackable will be false.
            m_index = m_box ? m_box->indexOf(&toolBar) : -1;
        }
        auto* layout = new QVBoxLayout(&m_host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&toolBar);
        layout->addStretch();
        // removeToolBar hides the toolbar, so it has to be shown again explicitly.
        toolBar.show();
        m_host.show();
    }
    ~ToolBarOnItsOwn()
    {
        // Both are guarded pointers and turn null if the window or the toolbar was deleted in the
        // meantime; then there is nothing to put back.
        if (!m_toolBar || !m_home)
            return;
        // The toolbar must leave m_host here: the host is destroyed right after this body and
        // would delete a toolbar that is still its child. setParent also hides the widget, hence
        // the show at the end.
        m_toolBar->setParent(m_home);
        if (auto* main = qobject_cast<QMainWindow*>(m_home.data()))
            main->addToolBar(m_area, m_toolBar);
        else if (m_box)
            m_box->insertWidget(m_index, m_toolBar);
        m_toolBar->show();
    }
    ToolBarOnItsOwn(const ToolBarOnItsOwn&) = delete;
    ToolBarOnItsOwn& operator=(const ToolBarOnItsOwn&) = delete;

    bool PutBackable() const { return qobject_cast<QMainWindow*>(m_home.data()) || m_box; }
    QWidget& At(int width)
    {
        // Only the width is forced; the height follows what the toolbar asks for.
        m_host.setFixedSize(width, m_host.sizeHint().height());
        SettleLayouts();
        return m_host;
    }

private:
    QWidget m_host;
    QPointer<QToolBar> m_toolBar;
    QPointer<QWidget> m_home;
    Qt::ToolBarArea m_area = Qt::TopToolBarArea;
    QPointer<QBoxLayout> m_box;
    int m_index = -1;
};

// The toolbars of the demo job's chart windows at every width a user may
// give them.
class DemoToolBarWidths : public ShellTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartDemoJob().toStdString(), "");
        m_matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView()->GetExhaustiveWindow());
        ASSERT_NE(m_matrix, nullptr);
        // The calculation gets up to two minutes. If an assertion in SetUp fails, GoogleTest does
        // not run the test body.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_matrix->GetView()->IsStopped(); }, 120000));
    }

    bool Run(int command) { return App().GetCommands().execute(command); }
    CBellvaneJobView* JobView() { return CBellvaneJobView::Of(*GetCurrentDocument()); }
    QMdiArea* Area() { return App().GetMainFrame()->MdiArea(); }
    // Finds the window that `open` created by comparing the area's list before and after. The
    // result is null if no new window appeared, for instance when an existing one was only
    // activated, so callers check it.
    QMdiSubWindow* Opened(const std::function<void()>& open)
    {
        const QList<QMdiSubWindow*> before = Area()->subWindowList();
        open();
        SettleLayouts();
        for (QMdiSubWindow* window : Area()->subWindowList()) {
            if (!before.contains(window))
                return window;
        }
        return nullptr;
    }

    CExhaustiveCorrelationFrame* m_matrix = nullptr;
};

// Every list of every toolbar, whatever comes before it on its toolbar,
// gives up width before the toolbar moves it into its overflow menu, and no
// toolbar shows an empty stretch where its next command would fit.
TEST_F(DemoToolBarWidths, EveryListShrinksBeforeItLeavesItsToolBar)
{
    QTreeWidgetItem* firstSet = JobView()->RecordingSetsItem()->child(0);
    ASSERT_NE(firstSet, nullptr);
    // A braced list is evaluated from left to right, so the windows open one after another and
    // each call sees the earlier ones as already there.
    const QList<QMdiSubWindow*> windows{
        m_matrix,
        Opened([&] { JobView()->OnTreeDblClk(firstSet->child(0)); }),
        Opened([&] { JobView()->OnTreeDblClk(firstSet->child(1)); }),
        Opened([this] { Run(CDocumentCommands::kCommandPairCorrelation); }),
        Opened([this] { Run(CDocumentCommands::kCommandTemperature); }),
    };
    int toolBars = 0;
    for (QMdiSubWindow* window : windows) {
        ASSERT_NE(window, nullptr);
        for (QToolBar* toolBar : window->findChildren<QToolBar*>()) {
            if (!toolBar->isVisibleTo(window) || !toolBar->findChild<QComboBox*>())
                continue;
            ++toolBars;
            const QString name = QString::fromLatin1(toolBar->metaObject()->className());
            // Lives for one pass of the loop, so the toolbar is back in its window before the next
            // one is lifted out.
            ToolBarOnItsOwn alone(*toolBar);
            ASSERT_TRUE(alone.PutBackable()) << name.toStdString();
            for (int width = 100; width <= 1000; width += 10) {
                const std::string row = window->windowTitle().toStdString() + " " + name.toStdString() + " " +
                                        std::to_string(width);
                QWidget& host = alone.At(width);
                // Were the toolbar held wider by a minimum size, the two checks below would be
                // judging some other width than the one in `row`.
                EXPECT_EQ(toolBar->width(), width) << row;
                // The findings are joined into one text, so a failure prints them and not just
                // their number.
                EXPECT_EQ(UnreachableToolBarCommands(host).join("; ").toStdString(), "") << row;
                EXPECT_EQ(IdleToolBarRoom(host).join("; ").toStdString(), "") << row;
                if (width == 200 || width == 360)
                    SavePicture(host, QStringLiteral("toolbar-%1-%2-%3").arg(window->windowTitle().section(' ', 0, 0)).arg(name).arg(width));
            }
        }
    }
    // Guards against the filter above skipping so many toolbars that the sweep would pass without
    // testing much.
    EXPECT_GE(toolBars, 5);
}

// In a narrow correlation window the recording list's copy in the overflow
// menu stops the charts' drawing while it is dropped down, as the list
// itself does.
TEST_F(DemoToolBarWidths, TheOverflowCopyOfTheRecordingListStopsTheDrawing)
{
    auto* frame = qobject_cast<CCorrelationFrame*>(
        Opened([this] { JobView()->OnTreeDblClk(JobView()->RecordingSetsItem()->child(0)->child(0)); }));
    ASSERT_NE(frame, nullptr);
    auto* toolBar = frame->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    ToolBarOnItsOwn alone(*toolBar);
    // At 100 pixels the toolbar has to be too narrow for its contents, or the overflow button
    // checked below would not show.
    QWidget& host = alone.At(100);
    // This is the object name Qt itself gives to a toolbar's extension button.
    QToolButton* overflowButton = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(overflowButton && overflowButton->isVisible());
    QMenu* overflow = overflowButton->menu();
    ASSERT_NE(overflow, nullptr);
    // popup returns at once, where exec would block the test until the menu closed.
    overflow->popup(host.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overflow));
    const QList<QComboBox*> copies = overflow->findChildren<QComboBox*>();
    ASSERT_FALSE(copies.isEmpty());
    const CCorrelationPeakPane* pane = frame->GetView()->GetCurvePane();
    ASSERT_NE(pane, nullptr);
    for (QComboBox* copy : copies) {
        // Checked afresh for each copy, so that the stop seen after showPopup comes from this list
        // and not from an earlier one.
        ASSERT_TRUE(pane->IsDrawingEnabled());
        copy->showPopup();
        EXPECT_FALSE(pane->IsDrawingEnabled()) << copy->toolTip().toStdString();
        copy->hidePopup();
        EXPECT_TRUE(pane->IsDrawingEnabled()) << copy->toolTip().toStdString();
    }
    overflow->close();
}

}
}
