#include "ShellFixture.h"
#include "fixtures/Picture.h"

#include "fixtures/WindowChecks.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NotesDlg.h"
#include "app/ui/SelectRecordingDlg.h"
#include "common/ResourceIcon.h"
#include "common/ui/SplashLogonDlg.h"
#include "charts/RecordingCanvas.h"
#include "charts/ui/ChartWnd.h"
#include "common/AppSettings.h"
#include "correlation/ui/CorrelationChartPane.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PairCorrelationChart.h"
#include "correlation/ui/VelocityWizardFrame.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutRenderer.h"
#include "platform/commands/CommandTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTransform>
#include <QTreeWidgetItem>

#include <functional>
#include <iostream>

namespace tw::test {
namespace {

// Whether the window shows the main program's icon of that resource number.
bool SameIcon(const QWidget& window, int resourceId)
{
    const QImage expected = ResourceIcon(QStringLiteral("tidewhirl"), resourceId).pixmap(16, 16).toImage();
    return !expected.isNull() && window.windowIcon().pixmap(16, 16).toImage() == expected;
}

// The widgets of that class inside `parent`: the chart classes declare no
// meta-object of their own, so only the language's own cast tells them.
template <class Kind>
QList<Kind*> ChildrenOf(const QWidget& parent)
{
    QList<Kind*> found;
    for (QWidget* child : parent.findChildren<QWidget*>()) {
        if (auto* kind = dynamic_cast<Kind*>(child))
            found << kind;
    }
    return found;
}

// Texts a chart draws over one another: each text's box, as the chart
// measures and turns it, inside the clip it is drawn in, overlaps no other.
// A text drawn again a pixel or two away is one text with a halo.
QStringList OverlappingChartTexts(CChartWnd& chart)
{
    constexpr int kHaloReach = 2;
    CRecordingCanvas canvas(chart.ClientSize());
    chart.Redraw(&canvas);
    struct Box
    {
        QString text;
        QPoint corner;
        QRect place;
    };
    QList<Box> boxes;
    for (const CRecordingCanvas::Call& call : canvas.CallsOf(CRecordingCanvas::Kind::Text)) {
        const QPoint corner = call.points.front();
        // Text turns about its corner, anticlockwise by its escapement in tenths of a degree.
        QRect place = QTransform()
                          .translate(corner.x(), corner.y())
                          .rotate(-call.state.font.escapement / 10.0)
                          .mapRect(QRect(QPoint(0, 0), canvas.MeasureText(call.state.font, call.text)));
        if (call.state.clipped)
            place &= QRect(QPoint(call.state.clip.left, call.state.clip.top),
                           QPoint(call.state.clip.right - 1, call.state.clip.bottom - 1));
        if (!call.text.trimmed().isEmpty() && !place.isEmpty())
            boxes.append({call.text, corner, place});
    }
    QStringList faults;
    for (qsizetype first = 0; first < boxes.size(); ++first) {
        for (qsizetype second = first + 1; second < boxes.size(); ++second) {
            const Box& one = boxes[first];
            const Box& other = boxes[second];
            const bool halo = one.text == other.text && (one.corner - other.corner).manhattanLength() <= kHaloReach;
            if (!halo && one.place.intersects(other.place))
                faults << QStringLiteral("\"%1\" drawn over \"%2\"").arg(one.text, other.text);
        }
    }
    return faults;
}

// The demo job's windows and dialogs opened one after another, as a user
// on this screen opens them, then cascaded, and tiled nine ways beside the
// help bar and without it: the tests run once on a screen of 1600 x 1000
// and once on one of 1024 x 768, with the main window filling it, in the
// normal and in the advanced software mode.
class DemoWindowPlacement : public ShellTest
{
protected:
    // A correlation chart keeps this much plot height, in pixels, however
    // small its window: the window scrolls to the rest.
    static constexpr int kLeastPlotHeight = 120;

    void StartIn(int softwareMode)
    {
        WriteConfig([softwareMode](CAppSettings& settings) { settings.softwareMode = softwareMode; });
        ASSERT_EQ(StartDemoJob().toStdString(), "");
        ASSERT_EQ(GetAppSettings()->softwareMode, softwareMode);
        App().GetMainFrame()->ShowHelpBar();
        App().GetMainFrame()->showMaximized();
        ASSERT_TRUE(WaitFor([this] { return App().GetMainFrame()->isMaximized(); }));
        QCoreApplication::processEvents();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        m_picturePrefix = QStringLiteral("%1x%2-%3")
                              .arg(screen.width())
                              .arg(screen.height())
                              .arg(softwareMode == 1 ? "advanced" : "normal");
    }

    bool Run(int command) { return App().GetCommands().execute(command); }
    CBellvaneJobView* JobView() { return CBellvaneJobView::Of(*GetCurrentDocument()); }
    QMdiArea* Area() { return App().GetMainFrame()->MdiArea(); }
    void Grab(QWidget& window, const QString& name) { SavePicture(window, m_picturePrefix + '-' + name); }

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
        SettleLayouts();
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
        Grab(*opened, name);
        CheckReachable(*opened, Area()->viewport()->rect(), name);
        // A form opens as large as its page asks where the area allows it:
        // it scrolls only the way its page does not fit.
        if (const auto* form = qobject_cast<const QScrollArea*>(opened->widget()); form && form->widget()) {
            const QSize room = Area()->viewport()->size();
            const QSize needed = form->widget()->sizeHint() + opened->size() - form->size() + QSize(2, 2) * form->frameWidth();
            const QScrollBar* sideways = form->horizontalScrollBar();
            if (needed.width() <= room.width()) {
                EXPECT_FALSE(sideways->isVisible()) << name.toStdString() << " opens narrower than its page";
            }
            if (needed.height() + (sideways->isVisible() ? sideways->height() : 0) <= room.height()) {
                EXPECT_FALSE(form->verticalScrollBar()->isVisible()) << name.toStdString() << " opens lower than its page";
            }
        }
        EXPECT_TRUE(SameIcon(*opened, icon)) << name.toStdString();
        m_checked << name;
        return opened;
    }

    void CheckReachable(QWidget& window, const QRect& room, const QString& name)
    {
        const std::string where = (m_picturePrefix + " " + name).toStdString();
        // A child window scrolls as a whole only when it holds a form; a
        // view scrolls by itself.
        if (const auto* child = qobject_cast<const QMdiSubWindow*>(&window);
            child && !qobject_cast<const CVelocityWizardFrame*>(child)) {
            EXPECT_EQ(qobject_cast<const QScrollArea*>(child->widget()), nullptr) << where << " scrolls as a whole";
        }
        EXPECT_EQ(UnreachableParts(window, room).join("; ").toStdString(), "") << where;
        EXPECT_EQ(ScrollBarFaults(window).join("; ").toStdString(), "") << where;
        EXPECT_EQ(CutBars(window).join("; ").toStdString(), "") << where;
        EXPECT_EQ(EdgeStrips(window).join("; ").toStdString(), "") << where;
        EXPECT_EQ(CutLabels(window).join("; ").toStdString(), "") << where;
        EXPECT_EQ(HiddenButtonTexts(window).join("; ").toStdString(), "") << where;
        EXPECT_EQ(NarrowFields(window).join("; ").toStdString(), "") << where;
        EXPECT_EQ(UnreachableToolBarCommands(window).join("; ").toStdString(), "") << where;
        EXPECT_EQ(IdleToolBarRoom(window).join("; ").toStdString(), "") << where;
        QList<const QWidget*> charts;
        for (CChartWnd* chart : ChildrenOf<CChartWnd>(window)) {
            charts << chart;
            if (chart->isVisibleTo(&window)) {
                EXPECT_EQ(OverlappingChartTexts(*chart).join("; ").toStdString(), "") << where;
            }
        }
        EXPECT_EQ(OverlappingTexts(window, charts).join("; ").toStdString(), "") << where;
        for (const CPairCorrelationChart* chart : ChildrenOf<CPairCorrelationChart>(window)) {
            if (chart->isVisibleTo(&window)) {
                EXPECT_GE(chart->GetPlotRect().Height(), kLeastPlotHeight) << where << " pair chart";
            }
        }
        for (const CCorrelationView* view : window.findChildren<CCorrelationView*>()) {
            for (const CCorrelationChartPane* pane : ChildrenOf<CCorrelationChartPane>(*view)) {
                if (pane->isVisibleTo(&window)) {
                    EXPECT_GE(pane->GetPlotRect().Height(), kLeastPlotHeight) << where;
                }
            }
        }
        if (window.minimumSizeHint().width() > room.width() || window.minimumSizeHint().height() > room.height()) {
            EXPECT_TRUE(ShowsScrollBar(window)) << where;
        }
    }

    // The pipe layout's length labels cover none of the leak marks that the
    // job's correlations put on it.
    void CheckLengthLabelsClearOfLeakMarks()
    {
        CBellvaneDoc& job = *GetCurrentDocument();
        CLayoutRenderer renderer(job.GetPipeNetwork(), job.GetLoggerMap(), LayoutStyle::FromSettings(GetAppSettings()));
        QImage image(1600, 1000, QImage::Format_RGB32);
        QPainter painter(&image);
        renderer.PaintScreen(painter, image.rect());
        const QList<QPolygon> marks = renderer.LeakMarkOutlines();
        EXPECT_FALSE(marks.isEmpty()) << "the demo job's layout shows leak marks";
        for (const QPolygon& label : renderer.GetLengthLabelBoxes()) {
            for (const QPolygon& mark : marks) {
                EXPECT_FALSE(label.intersects(mark)) << "length label at " << label.boundingRect().x() << ", "
                                                     << label.boundingRect().y();
            }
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

    // The job window and the matrix that the demo job opens with, tiled,
    // checked once the matrix run is over.
    void CheckStartingWindows()
    {
        CMainFrame* mainFrame = App().GetMainFrame();
        // The job opened at start with its matrix run at once (0/80 is on by
        // default): the two are tiled once the main window showed.
        QMdiSubWindow* jobWindow = Area()->subWindowList().first();
        auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView()->GetExhaustiveWindow());
        ASSERT_NE(matrix, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 120000));
        EXPECT_EQ(jobWindow->geometry().united(matrix->geometry()), Area()->viewport()->rect());
        for (QMdiSubWindow* window : {jobWindow, static_cast<QMdiSubWindow*>(matrix)}) {
            Grab(*window, window == jobWindow ? "job-window" : "matrix");
            CheckReachable(*window, Area()->viewport()->rect(), window->windowTitle());
        }
        EXPECT_TRUE(SameIcon(*jobWindow, 126));
        EXPECT_TRUE(SameIcon(*matrix, 366));
        EXPECT_TRUE(SameIcon(*mainFrame, 124));
        Grab(*mainFrame, "started");
        m_checked << "job-window" << "matrix";
    }

    // Every child window a job has, opened one after another: nine with the
    // two the job starts with.
    void OpenEveryChildWindow()
    {
        QTreeWidgetItem* firstSet = JobView()->RecordingSetsItem()->child(0);
        ASSERT_NE(firstSet, nullptr);
        OpenChild("pipe-layout", [this] { Run(CBellvaneDoc::kCommandShowPipeLayout); }, false, 259);
        OpenChild("correlation", [&] { JobView()->OnTreeDblClk(firstSet->child(0)); }, true, 159);
        OpenChild("velocity-wizard", [this] { Run(CBellvaneDoc::kCommandVelocityWizard); }, false, 159);
        OpenChild("pair-correlation", [this] { Run(CDocumentCommands::kCommandPairCorrelation); }, false, 159);
        OpenChild("logger-details", [this] { Run(CDocumentCommands::kCommandLoggerDetails); }, true, 366);
        OpenChild("temperature", [this] { Run(CDocumentCommands::kCommandTemperature); }, true, 366);
        OpenChild("waveform", [&] { JobView()->OnTreeDblClk(firstSet->child(1)); }, true, 366);
    }

    // Window > Cascade, then Window > Tile beside the help bar and without
    // it: every window stays in the area and in reach.
    void CheckArrangements()
    {
        CMainFrame* mainFrame = App().GetMainFrame();
        const struct
        {
            const char* name;
            int command;
            bool helpBar;
        } arrangements[] = {
            {"cascaded", CMainFrame::kCommandCascade, true},
            {"tiled", CMainFrame::kCommandTile, true},
            {"tiled-without-help-bar", CMainFrame::kCommandTile, false},
        };
        for (const auto& arrangement : arrangements) {
            arrangement.helpBar ? mainFrame->ShowHelpBar() : mainFrame->HideHelpBar();
            QCoreApplication::processEvents();
            ASSERT_TRUE(Run(arrangement.command));
            // As the user sees it: once the windows' layouts have been through the event loop.
            QTest::qWait(20);
            SettleLayouts();
            const QString name = QString::fromLatin1(arrangement.name);
            for (QMdiSubWindow* window : Area()->subWindowList()) {
                if (!window->isVisible() || window->isMinimized())
                    continue;
                Grab(*window, name + "-" + window->windowTitle().toLower().replace(QRegularExpression("[^a-z0-9]+"), "-"));
                CheckReachable(*window, Area()->viewport()->rect(), name + " " + window->windowTitle());
            }
            EXPECT_FALSE(Area()->horizontalScrollBar()->isVisible()) << arrangement.name;
            if (arrangement.command == CMainFrame::kCommandCascade) {
                EXPECT_EQ(NotInFront(*Area()->activeSubWindow()).join("; ").toStdString(), "") << arrangement.name;
            }
            Grab(*mainFrame, name);
        }
    }

    QString m_picturePrefix;
    QStringList m_checked;
};

TEST_F(DemoWindowPlacement, EveryWindowAndDialogOpensInReach)
{
    StartIn(0);
    CheckStartingWindows();
    CheckLengthLabelsClearOfLeakMarks();
    OpenEveryChildWindow();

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

    CheckArrangements();
    std::cout << "checked: " << m_checked.join(", ").toStdString() << std::endl;
}

// The velocity wizard's second page, reached with cast iron, the material of
// the demo's A-B: its labels and results show whole where the wizard opened,
// and in the wizard maximised beside the Tasks and help panes before Next,
// where the page scrolls as far as it does not fit.
TEST_F(DemoWindowPlacement, TheVelocityWizardsResultPageShowsItsLabelsWhole)
{
    StartIn(0);
    for (const bool maximised : {false, true}) {
        const QString name = maximised ? QStringLiteral("velocity-wizard-maximised") : QStringLiteral("velocity-wizard");
        QMdiSubWindow* opened = OpenChild(name, [this] { Run(CBellvaneDoc::kCommandVelocityWizard); }, false, 159);
        auto* wizard = qobject_cast<CVelocityWizardFrame*>(opened);
        ASSERT_NE(wizard, nullptr);
        if (maximised)
            wizard->showMaximized();
        auto* materials = qobject_cast<QComboBox*>(wizard->GetControl(CVelocityWizardFrame::kMaterial));
        const int castIron = materials->findText(QStringLiteral("Cast Iron"));
        ASSERT_GE(castIron, 0);
        materials->setCurrentIndex(castIron);
        emit materials->activated(castIron);
        wizard->OnNext();
        ASSERT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage2);
        QTest::qWait(20);
        SettleLayouts();
        Grab(*wizard, name + QStringLiteral("-results"));
        CheckReachable(*wizard, Area()->viewport()->rect(), name + QStringLiteral("-results"));
        wizard->close();
        QTest::qWait(20);
    }
}

// The advanced mode shows more of the correlation windows: more graph kinds
// and more settings.
TEST_F(DemoWindowPlacement, EveryWindowStaysInReachInTheAdvancedMode)
{
    StartIn(1);
    CheckStartingWindows();
    OpenEveryChildWindow();
    CheckArrangements();
}

}
}
