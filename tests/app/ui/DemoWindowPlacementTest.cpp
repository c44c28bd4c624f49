#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NotesDlg.h"
#include "app/ui/SelectRecordingDlg.h"
#include "common/ResourceIcon.h"
#include "common/ui/SplashLogonDlg.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/VelocityWizardFrame.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "platform/ui/ScrolledBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <iostream>

namespace tw::test {
namespace {

// Where a window lies: for a window of its own, its frame on the screen; for
// a child window, its place in the multi-document area.
QRect OuterRect(const QWidget& window)
{
    return window.isWindow() ? window.frameGeometry() : window.geometry();
}

// The page of the innermost scroll area that scrolls `widget` into view,
// or the window itself.
const QWidget& PageOf(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget()) {
        const auto* scroll = qobject_cast<const QScrollArea*>(up);
        if (scroll && scroll->widget() && scroll->viewport()->isAncestorOf(&widget))
            return *scroll->widget();
    }
    return window;
}

// Whether the widget lies on its page: inside a scroll area, scrolling
// brings it into view.
bool OnItsPage(const QWidget& widget, const QWidget& window)
{
    const QWidget& page = PageOf(widget, window);
    return page.rect().contains(QRect(widget.mapTo(&page, QPoint(0, 0)), widget.size()));
}

// What keeps a window in reach: it lies inside its room, and each of its
// buttons either shows inside it or sits in a scroll area that brings it
// into view. Empty when all holds, else what does not.
QStringList UnreachableParts(const QWidget& window, const QRect& room)
{
    QStringList faults;
    const QRect outer = OuterRect(window);
    if (!room.contains(outer))
        faults << QStringLiteral("window at (%1, %2) %3 x %4 outside (%5, %6) %7 x %8")
                      .arg(outer.x())
                      .arg(outer.y())
                      .arg(outer.width())
                      .arg(outer.height())
                      .arg(room.x())
                      .arg(room.y())
                      .arg(room.width())
                      .arg(room.height());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        if (!OnItsPage(*button, window))
            faults << QStringLiteral("button \"%1\" out of reach").arg(button->text());
    }
    return faults;
}

// Where the widget lies, in the window's coordinates.
QRect PlaceIn(const QWidget& widget, const QWidget& window)
{
    return {widget.mapTo(&window, QPoint(0, 0)), widget.size()};
}

// The part of `widget` that shows inside `window`, in the window's
// coordinates: whatever lies outside one of the widgets between them, a
// scroll area's viewport included, or under a widget stacked over one of
// them (a status bar laid over a squeezed layout), is out of view.
QRegion ShownPart(const QWidget& widget, const QWidget& window)
{
    QRegion shown = PlaceIn(widget, window) & window.rect();
    for (const QWidget* part = &widget; part != &window && part->parentWidget(); part = part->parentWidget()) {
        const QWidget& parent = *part->parentWidget();
        shown &= PlaceIn(parent, window);
        // A parent's children lie in the order they are stacked, the topmost last.
        const QObjectList& siblings = parent.children();
        for (qsizetype index = siblings.indexOf(part) + 1; index < siblings.size(); ++index) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[index]);
            if (sibling && !sibling->isWindow() && sibling->isVisibleTo(&window))
                shown -= PlaceIn(*sibling, window);
        }
    }
    return shown;
}

// What a scroll bar scrolls: its scroll area, or the widget that holds the
// bar itself, as a chart does.
const QWidget& Scrolled(const QScrollBar& bar)
{
    const QWidget* holder = bar.parentWidget();
    if (holder->objectName().startsWith(QStringLiteral("qt_scrollarea_")))
        holder = holder->parentWidget();
    return *holder;
}

// What keeps a window's scrolling plain: every scroll bar that shows lies
// wholly in view, not pushed out of it by an outer scroll area (only a form
// that scrolls as a whole may hold one, a text box's, that scrolling brings
// into view), and one bar per direction scrolls any part of the window: no
// scrolling part shows a bar inside another that shows one the same way.
// Empty when all holds, else what does not.
QStringList ScrollBarFaults(const QWidget& window)
{
    QStringList faults;
    QList<const QScrollBar*> shownBars;
    for (const QScrollBar* bar : window.findChildren<QScrollBar*>()) {
        // A list's drop-down is a window of its own.
        if (!bar->isVisibleTo(&window) || bar->window() != window.window())
            continue;
        const QString name = QStringLiteral("%1 scroll bar of %2")
                                 .arg(bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical",
                                      Scrolled(*bar).metaObject()->className());
        const QRegion shown = ShownPart(*bar, window);
        const bool onForm = &PageOf(*bar, window) != &window;
        if (onForm ? !OnItsPage(*bar, window) : shown != QRegion(PlaceIn(*bar, window)))
            faults << name + " out of view";
        if (shown.isEmpty())
            continue;
        for (const QScrollBar* other : shownBars) {
            if (other->orientation() == bar->orientation() &&
                (Scrolled(*other).isAncestorOf(&Scrolled(*bar)) || Scrolled(*bar).isAncestorOf(&Scrolled(*other))))
                faults << name + " inside another one";
        }
        shownBars << bar;
    }
    return faults;
}

// The bars of controls the window cuts: a bar keeps its whole height, its
// scroll bar's included, and shows whole; only sideways may it scroll.
QStringList CutBars(const QWidget& window)
{
    QStringList faults;
    for (const ui::ScrolledBar* bar : window.findChildren<ui::ScrolledBar*>()) {
        if (!bar->isVisibleTo(&window))
            continue;
        const QString name = bar->widget() ? bar->widget()->objectName() : QString();
        const int needed = bar->heightForWidth(bar->width());
        if (bar->height() < needed)
            faults << QStringLiteral("bar %1 given %2 of %3 pixels high").arg(name).arg(bar->height()).arg(needed);
        if (ShownPart(*bar, window) != QRegion(PlaceIn(*bar, window)))
            faults << QStringLiteral("bar %1 out of view").arg(name);
    }
    return faults;
}

// The least width a layout may give the control: what it asks for, unless
// it was made to be cut, as a status text is.
int LeastWidth(const QWidget& control)
{
    if (control.minimumWidth() > 0)
        return control.minimumWidth();
    return control.sizePolicy().horizontalPolicy() == QSizePolicy::Ignored ? 0 : control.minimumSizeHint().width();
}

// The controls whose text the window cuts: each is given less room than its
// text needs.
QStringList CutLabels(const QWidget& window)
{
    QStringList faults;
    const auto check = [&](const QWidget& control, const QString& text) {
        if (!text.isEmpty() && control.isVisibleTo(&window) && control.width() < LeastWidth(control))
            faults << QStringLiteral("\"%1\" cut").arg(text);
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->wordWrap())
            check(*label, label->text());
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        check(*button, button->text());
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        check(*group, group->title());
    return faults;
}

// Whether the window shows the main program's icon of that resource number.
bool SameIcon(const QWidget& window, int resourceId)
{
    const QImage expected = ResourceIcon(QStringLiteral("tidewhirl"), resourceId).pixmap(16, 16).toImage();
    return !expected.isNull() && window.windowIcon().pixmap(16, 16).toImage() == expected;
}

bool ShowsScrollBar(const QWidget& window)
{
    for (const QScrollArea* scroll : window.findChildren<QScrollArea*>()) {
        if (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible())
            return true;
    }
    return false;
}

// The demo job's windows and dialogs opened one after another, as a user
// on this screen opens them: the tests run once on a screen of 1600 x 1000
// and once on one of 1024 x 768, with the main window filling it and the
// help bar beside the windows.
class DemoWindowPlacement : public ShellTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartDemoJob().toStdString(), "");
        App().GetMainFrame()->ShowHelpBar();
        App().GetMainFrame()->showMaximized();
        ASSERT_TRUE(WaitFor([this] { return App().GetMainFrame()->isMaximized(); }));
        QCoreApplication::processEvents();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        m_screenName = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        QDir().mkpath(PictureFolder());
    }

    bool Run(int command) { return App().GetCommands().execute(command); }
    CBellvaneJobView* JobView() { return CBellvaneJobView::Of(*GetCurrentDocument()); }
    QMdiArea* Area() { return App().GetMainFrame()->MdiArea(); }
    // The grabs go where TW_PICTURE_FOLDER says, else to a shared folder.
    QString PictureFolder() const
    {
        return qEnvironmentVariable("TW_PICTURE_FOLDER", QStringLiteral("/tmp/window-placement"));
    }
    void Grab(QWidget& window, const QString& name)
    {
        window.grab().save(QStringLiteral("%1/%2-%3.png").arg(PictureFolder(), m_screenName, name));
    }

    // Opens a child window and checks it where it opened: a window that its
    // opener gives no place must not open where another one is.
    QMdiSubWindow* OpenChild(const QString& name, const std::function<void()>& open, bool placedByOpener, int icon)
    {
        const QList<QMdiSubWindow*> before = Area()->subWindowList();
        QList<QPoint> taken;
        for (const QMdiSubWindow* window : before) {
            if (window->isVisible() && !window->isMinimized())
                taken << window->pos();
        }
        open();
        // As the user sees it: once the window's layout has been through the event loop.
        QTest::qWait(20);
        QMdiSubWindow* opened = nullptr;
        for (QMdiSubWindow* window : Area()->subWindowList()) {
            if (!before.contains(window))
                opened = window;
        }
        EXPECT_NE(opened, nullptr) << name.toStdString();
        if (!opened)
            return nullptr;
        if (!placedByOpener) {
            EXPECT_FALSE(taken.contains(opened->pos())) << name.toStdString() << " opened on another window";
        }
        CheckReachable(*opened, Area()->viewport()->rect(), name);
        EXPECT_TRUE(SameIcon(*opened, icon)) << name.toStdString();
        Grab(*opened, name);
        m_checked << name;
        return opened;
    }

    void CheckReachable(const QWidget& window, const QRect& room, const QString& name)
    {
        // A child window scrolls as a whole only when it holds a form; a
        // view scrolls by itself.
        if (const auto* child = qobject_cast<const QMdiSubWindow*>(&window);
            child && !qobject_cast<const CVelocityWizardFrame*>(child)) {
            EXPECT_EQ(qobject_cast<const QScrollArea*>(child->widget()), nullptr) << name.toStdString() << " scrolls as a whole";
        }
        EXPECT_EQ(UnreachableParts(window, room).join("; ").toStdString(), "") << name.toStdString();
        EXPECT_EQ(ScrollBarFaults(window).join("; ").toStdString(), "") << name.toStdString();
        EXPECT_EQ(CutBars(window).join("; ").toStdString(), "") << name.toStdString();
        EXPECT_EQ(CutLabels(window).join("; ").toStdString(), "") << name.toStdString();
        if (window.minimumSizeHint().width() > room.width() || window.minimumSizeHint().height() > room.height()) {
            EXPECT_TRUE(ShowsScrollBar(window)) << name.toStdString();
        }
    }

    // Runs a command whose modal dialog is checked, grabbed and cancelled
    // as soon as it shows.
    void OpenDialog(const QString& name, int command)
    {
        bool seen = false;
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen || qobject_cast<CSplashLogonDlg*>(dialog) || qobject_cast<CSelectRecordingDlg*>(dialog))
                return;
            seen = true;
            CheckReachable(*dialog, dialog->screen()->availableGeometry(), name);
            EXPECT_FALSE(dialog->windowIcon().isNull()) << name.toStdString();
            Grab(*dialog, name);
            dialog->reject();
        });
        watcher.start();
        Run(command);
        EXPECT_TRUE(seen) << name.toStdString();
        m_checked << name;
    }

    QString m_screenName;
    QStringList m_checked;
};

TEST_F(DemoWindowPlacement, EveryWindowAndDialogOpensInReach)
{
    CMainFrame* mainFrame = App().GetMainFrame();
    QTreeWidgetItem* firstSet = JobView()->RecordingSetsItem()->child(0);
    ASSERT_NE(firstSet, nullptr);
    // The job opened at start with its matrix run at once (0/80 is on by
    // default): the two are tiled once the main window showed.
    QMdiSubWindow* jobWindow = Area()->subWindowList().first();
    auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView()->GetExhaustiveWindow());
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 120000));
    EXPECT_EQ(jobWindow->geometry().united(matrix->geometry()), Area()->viewport()->rect());
    for (QMdiSubWindow* window : {jobWindow, static_cast<QMdiSubWindow*>(matrix)}) {
        CheckReachable(*window, Area()->viewport()->rect(), window->windowTitle());
        Grab(*window, window == jobWindow ? "job-window" : "matrix");
    }
    EXPECT_TRUE(SameIcon(*jobWindow, 126));
    EXPECT_TRUE(SameIcon(*matrix, 366));
    EXPECT_TRUE(SameIcon(*mainFrame, 124));
    Grab(*mainFrame, "started");
    m_checked << "job-window" << "matrix";

    OpenChild("pipe-layout", [this] { Run(CBellvaneDoc::kCommandShowPipeLayout); }, false, 259);
    OpenChild("correlation", [&] { JobView()->OnTreeDblClk(firstSet->child(0)); }, true, 159);
    OpenChild("velocity-wizard", [this] { Run(CBellvaneDoc::kCommandVelocityWizard); }, false, 159);
    OpenChild("pair-correlation", [this] { Run(CDocumentCommands::kCommandPairCorrelation); }, false, 159);
    OpenChild("logger-details", [this] { Run(CDocumentCommands::kCommandLoggerDetails); }, true, 366);
    OpenChild("temperature", [this] { Run(CDocumentCommands::kCommandTemperature); }, true, 366);
    OpenChild("waveform", [&] { JobView()->OnTreeDblClk(firstSet->child(1)); }, true, 366);

    Run(CBellvaneDoc::kCommandShowNotePad);
    CNotesDlg* notes = JobView()->GetNotePad();
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(WaitFor([&] { return notes->isVisible(); }));
    QCoreApplication::processEvents();
    CheckReachable(*notes, notes->screen()->availableGeometry(), "note-pad");
    Grab(*notes, "note-pad");
    notes->hide();

    OpenDialog("options", CMainFrame::kCommandOptions);
    OpenDialog("technical-support", CBellvaneApp::kCommandTechnicalSupport);
    OpenDialog("logger-identities", CDocumentCommands::kCommandLoggerIdentities);
    OpenDialog("scheduled-recordings", CDocumentCommands::kCommandScheduledRecordings);

    // Window > Cascade and Window > Tile keep every window in the area.
    for (const int command : {CMainFrame::kCommandCascade, CMainFrame::kCommandTile}) {
        ASSERT_TRUE(Run(command));
        // As the user sees it: once the windows' layouts have been through the event loop.
        QTest::qWait(20);
        const QString arrangement = command == CMainFrame::kCommandCascade ? "cascaded" : "tiled";
        for (QMdiSubWindow* window : Area()->subWindowList()) {
            if (!window->isVisible() || window->isMinimized())
                continue;
            CheckReachable(*window, Area()->viewport()->rect(), arrangement + " " + window->windowTitle());
            Grab(*window, arrangement + "-" + window->windowTitle().toLower().replace(QRegularExpression("[^a-z0-9]+"), "-"));
        }
        EXPECT_FALSE(Area()->horizontalScrollBar()->isVisible()) << command;
        Grab(*mainFrame, arrangement);
    }
    std::cout << "checked: " << m_checked.join(", ").toStdString() << std::endl;
}

}
}
