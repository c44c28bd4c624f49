#include "ShellFixture.h"
#include "fixtures/Picture.h"
#include "fixtures/WindowChecks.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainMenu.h"
#include "app/ui/WindowMenu.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>

#include <optional>

namespace tw::test {
namespace {

// The demo job's windows, some of them stacked behind others, brought to
// the front as a user does it: by Window > Cascade, a click, the Window menu.
class DemoWindowOrder : public ShellTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartDemoJob().toStdString(), "");
        App().GetMainFrame()->resize(1400, 900);
        ASSERT_TRUE(Run(CDocumentCommands::kCommandPairCorrelation));
        ASSERT_TRUE(Run(CDocumentCommands::kCommandLoggerDetails));
        ASSERT_TRUE(Run(CBellvaneDoc::kCommandVelocityWizard));
        auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView()->GetExhaustiveWindow());
        ASSERT_NE(matrix, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 120000));
        for (QMdiSubWindow* window : Area()->subWindowList()) {
            if (window->isVisible() && !window->isMinimized())
                m_windows << window;
        }
        ASSERT_GE(m_windows.size(), 5);
        ASSERT_TRUE(Run(CMainFrame::kCommandCascade));
        SettleLayouts();
    }

    bool Run(int command) { return App().GetCommands().execute(command); }
    CBellvaneJobView* JobView() { return CBellvaneJobView::Of(*GetCurrentDocument()); }
    QMdiArea* Area() { return App().GetMainFrame()->MdiArea(); }
    static std::string Title(const QMdiSubWindow& window) { return window.windowTitle().toStdString(); }

    // Puts `window` behind the next one, active or not, that covers the
    // right of its body: raising a window does not make it the active one.
    void Bury(QMdiSubWindow& window, bool active)
    {
        ASSERT_TRUE(Run(CMainFrame::kCommandCascade));
        QMdiSubWindow* other = m_windows[(m_windows.indexOf(&window) + 1) % m_windows.size()];
        const int titleHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
        other->move(window.pos() + QPoint(window.width() / 2, 2 * titleHeight));
        // A click gives the focus, and so activates a child window, only in
        // the window the user works in.
        App().GetMainFrame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(App().GetMainFrame()));
        Area()->setActiveSubWindow(active ? &window : other);
        other->raise();
        QCoreApplication::processEvents();
        ASSERT_FALSE(NotInFront(window).isEmpty()) << Title(window) << " still in front";
        ASSERT_EQ(Area()->activeSubWindow() == &window, active) << Title(window);
    }

    QList<QMdiSubWindow*> m_windows;
};

// The widget a user clicks at `point` of the area's viewport, and the point in it.
struct Target
{
    QWidget* widget;
    QPoint point;
};

// A point of the window's title bar or body that shows it, not a window
// over it, and where a click changes nothing in the window: no button,
// list or field lies there.
std::optional<Target> ShownPointOf(QMdiSubWindow& window, bool title)
{
    const QWidget* viewport = window.parentWidget();
    const int titleHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const QRect part = title ? QRect(0, 0, window.width(), titleHeight)
                             : window.widget()->geometry().adjusted(0, titleHeight, 0, 0);
    constexpr int kStep = 7;
    for (int y = part.top() + titleHeight / 2; y < part.bottom(); y += kStep) {
        for (int x = part.left() + kStep; x < part.right() - 3 * titleHeight; x += kStep) {
            const QPoint onViewport = window.mapTo(viewport, QPoint(x, y));
            QWidget* found = viewport->childAt(onViewport);
            if (!found || (found != &window && !window.isAncestorOf(found)))
                continue;
            if (qobject_cast<QAbstractButton*>(found) || qobject_cast<QComboBox*>(found)
                || qobject_cast<QLineEdit*>(found) || qobject_cast<QAbstractSpinBox*>(found->parentWidget()))
                continue;
            return Target{found, found->mapFrom(viewport, onViewport)};
        }
    }
    return std::nullopt;
}

// Whichever window was active and whatever stood over it, the cascade ends
// with the active window in front, still active.
TEST_F(DemoWindowOrder, TheActiveWindowStandsInFrontAfterACascade)
{
    for (QMdiSubWindow* window : m_windows) {
        for (const bool raisedFirst : {true, false}) {
            Area()->setActiveSubWindow(window);
            if (!raisedFirst)
                Bury(*window, true);
            ASSERT_TRUE(Run(CMainFrame::kCommandCascade));
            QCoreApplication::processEvents();
            EXPECT_EQ(Area()->activeSubWindow(), window) << Title(*window);
            EXPECT_EQ(NotInFront(*window).join("; ").toStdString(), "") << Title(*window);
            // Every other title bar still shows a part to click.
            for (QMdiSubWindow* other : m_windows) {
                EXPECT_TRUE(ShownPointOf(*other, true).has_value()) << Title(*other) << " under " << Title(*window);
            }
        }
    }
    SavePicture(*App().GetMainFrame(), QStringLiteral("cascaded-active-in-front"));
}

// A click on a window's title bar or on its body brings it to the front,
// whether it was the active window or not.
TEST_F(DemoWindowOrder, AClickBringsAnyWindowToTheFront)
{
    for (QMdiSubWindow* window : m_windows) {
        for (const bool title : {true, false}) {
            for (const bool active : {true, false}) {
                const std::string row =
                    Title(*window) + (title ? " title" : " body") + (active ? ", active" : ", not active");
                Bury(*window, active);
                const std::optional<Target> target = ShownPointOf(*window, title);
                ASSERT_TRUE(target.has_value()) << row << ": nothing of it shows";
                QTest::mouseClick(target->widget, Qt::LeftButton, {}, target->point);
                QCoreApplication::processEvents();
                EXPECT_EQ(NotInFront(*window).join("; ").toStdString(), "") << row;
                EXPECT_EQ(Area()->activeSubWindow(), window) << row << ", active: " << Title(*Area()->activeSubWindow());
            }
        }
    }
}

// Choosing a window in the Window menu brings it to the front, whether it
// was the active window or not.
TEST_F(DemoWindowOrder, TheWindowMenuBringsAnyWindowToTheFront)
{
    App().RefreshMainMenu();
    const CWindowMenu& menu = App().GetMainMenu()->WindowMenu();
    int listed = 0;
    for (int command = CMainFrame::kCommandFirstWindow; !menu.WindowTitle(command).isEmpty(); ++command) {
        QMdiSubWindow* window = nullptr;
        for (QMdiSubWindow* shown : m_windows) {
            if (shown->windowTitle() == menu.WindowTitle(command))
                window = shown;
        }
        if (!window)
            continue;
        ++listed;
        for (const bool active : {true, false}) {
            const std::string row = Title(*window) + (active ? ", active" : ", not active");
            Bury(*window, active);
            ASSERT_TRUE(Run(command)) << row;
            QCoreApplication::processEvents();
            EXPECT_EQ(NotInFront(*window).join("; ").toStdString(), "") << row;
            EXPECT_EQ(Area()->activeSubWindow(), window) << row;
        }
    }
    EXPECT_GE(listed, 3);
}

}
}
