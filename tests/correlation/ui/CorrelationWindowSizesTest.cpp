#include "app/ui/ShellFixture.h"
#include "fixtures/WindowChecks.h"
#include "fixtures/Picture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "charts/RecordingCanvas.h"
#include "common/AppSettings.h"
#include "correlation/ui/CorrelationChartPane.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/CorrelationToolBar.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PairCorrelationChart.h"
#include "correlation/ui/PairCorrelationFrame.h"
#include "correlation/ui/PairCorrelationView.h"
#include "correlation/ui/VelocityWizardFrame.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/LayoutWindowServices.h"
#include "platform/commands/CommandTable.h"
#include "platform/ui/ScrolledBar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItem>

#include <functional>
#include <vector>

namespace tw::test {
namespace {

// A plot this high still shows a correlation curve's peaks apart.
constexpr int kUsablePlotHeight = 120;

// What of `widget` shows inside `outer`, in the outer widget's coordinates:
// every widget between them, a scroll area's viewport among them, cuts it.
QRect ShownPart(const QWidget& widget, const QWidget& outer)
{
    QRect shown(widget.mapTo(&outer, QPoint(0, 0)), widget.size());
    for (const QWidget* up = widget.parentWidget(); up && up != &outer; up = up->parentWidget())
        shown &= QRect(up->mapTo(&outer, QPoint(0, 0)), up->size());
    return shown & outer.rect();
}

bool WhollyShown(const QWidget& widget, const QWidget& outer)
{
    return ShownPart(widget, outer) == QRect(widget.mapTo(&outer, QPoint(0, 0)), widget.size());
}

// A button the window's sideways-scrolling bars show, with its place in
// its bar's viewport and that viewport's size.
struct BarButton
{
    const QAbstractButton* button;
    QRect place;
    QSize viewport;
};

QList<BarButton> BarButtons(const QWidget& window)
{
    QList<BarButton> buttons;
    for (const ui::ScrolledBar* bar : window.findChildren<ui::ScrolledBar*>()) {
        if (!bar->isVisibleTo(&window))
            continue;
        for (const QAbstractButton* button : bar->widget()->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(&window))
                buttons.append({button, QRect(button->mapTo(bar->viewport(), QPoint(0, 0)), button->size()),
                                bar->viewport()->size()});
        }
    }
    return buttons;
}

// The buttons that lie, in `direction`, partly out of their bar's view.
// Upwards and downwards the bar cuts their text: each must show its whole
// height over the bar's scroll bar. Sideways the bar must be scrolled to
// reach them: where the window has the room, the bars' rows wrap instead.
QStringList ButtonsOutOfView(const QWidget& window, Qt::Orientation direction)
{
    const bool vertical = direction == Qt::Vertical;
    QStringList out;
    for (const BarButton& shown : BarButtons(window)) {
        const int first = vertical ? shown.place.top() : shown.place.left();
        const int last = vertical ? shown.place.bottom() : shown.place.right();
        const int room = vertical ? shown.viewport.height() : shown.viewport.width();
        if (first < 0 || last >= room)
            out << QStringLiteral("\"%1\" from %2 to %3 of %4 pixels")
                       .arg(shown.button->text())
                       .arg(first)
                       .arg(last)
                       .arg(room);
    }
    return out;
}

// The band edits that cannot show a four-digit band edge whole: with the
// text cursor after the last digit, the first digit must still lie inside
// the edit.
QStringList NarrowBandEdits(const QWidget& window)
{
    QStringList narrow;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        const int id = edit->objectName().toInt();
        if ((id != correlation::kUpperEditId && id != correlation::kLowerEditId) || !edit->isVisibleTo(&window))
            continue;
        const QString kept = edit->text();
        const QString edge = QStringLiteral("2400");
        edit->setText(edge);
        edit->end(false);
        // Painting scrolls the text to the cursor.
        edit->grab();
        const int textLeft = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - edit->fontMetrics().horizontalAdvance(edge);
        if (textLeft < edit->contentsRect().left())
            narrow << QStringLiteral("%1 pixels wide").arg(edit->width());
        edit->setText(kept);
    }
    return narrow;
}

// A text's place as drawn: an upright text runs up from its corner.
QRect TextPlace(const CRecordingCanvas& canvas, const CRecordingCanvas::Call& call)
{
    const QSize size = canvas.MeasureText(call.state.font, call.text);
    const QPoint corner = call.points[0];
    if (call.state.font.escapement == 900)
        return {corner.x(), corner.y() - size.width(), size.height(), size.width()};
    return {corner, size};
}

// A label is set off from the plot by drawing its text a pixel aside in
// each direction under it: one text, not two.
bool IsHalo(const QString& text, const QRect& place, const QString& otherText, const QRect& other)
{
    return text == otherText && (place.topLeft() - other.topLeft()).manhattanLength() <= 2;
}

// What is wrong with a chart pane the window shows: a plot too low to use,
// texts out of the pane or drawn over one another.
QStringList PaneFaults(CChartWnd& pane)
{
    QStringList faults;
    if (pane.GetPlotRect().Height() < kUsablePlotHeight)
        faults << QStringLiteral("plot %1 pixels high").arg(pane.GetPlotRect().Height());
    CRecordingCanvas canvas(pane.ClientSize());
    pane.Redraw(&canvas);
    const QRect client(QPoint(0, 0), pane.ClientSize());
    std::vector<std::pair<QString, QRect>> drawn;
    for (const CRecordingCanvas::Call& call : canvas.CallsOf(CRecordingCanvas::Kind::Text)) {
        if (call.text.trimmed().isEmpty())
            continue;
        const QRect place = TextPlace(canvas, call);
        if (!client.contains(place))
            faults << QStringLiteral("\"%1\" out of the pane").arg(call.text);
        for (const auto& [text, other] : drawn) {
            if (other.intersects(place) && !IsHalo(call.text, place, text, other))
                faults << QStringLiteral("\"%1\" over \"%2\"").arg(call.text, text);
        }
        drawn.emplace_back(call.text, place);
    }
    return faults;
}

// The demo job's windows in the main window filling the screen, in the
// software mode of the test's parameter (0 normal, 1 advanced).
class CorrelationWindowSizes : public ShellTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        WriteConfig([](CAppSettings& settings) { settings.softwareMode = GetParam(); });
        ASSERT_EQ(StartDemoJob().toStdString(), "");
        MainFrame().ShowHelpBar();
        MainFrame().showMaximized();
        ASSERT_TRUE(WaitFor([this] { return MainFrame().isMaximized(); }));
        // The job opens with its matrix running; the windows are opened once it is done.
        auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView().GetExhaustiveWindow());
        if (matrix)
            ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 120000));
        QCoreApplication::processEvents();
    }

    CMainFrame& MainFrame() { return *App().GetMainFrame(); }
    CBellvaneJobView& JobView() { return *CBellvaneJobView::Of(*GetCurrentDocument()); }
    QMdiArea& Area() { return *MainFrame().MdiArea(); }
    bool Run(int command) { return App().GetCommands().execute(command); }
    // As the user sees it: once the windows' layouts went through the event loop.
    static void Settle()
    {
        QTest::qWait(20);
        tw::test::SettleLayouts();
    }

    // Runs `open` and gives the child window it opened.
    template <typename Frame>
    Frame* Open(const std::function<void()>& open)
    {
        const QList<QMdiSubWindow*> before = Area().subWindowList();
        open();
        Settle();
        for (QMdiSubWindow* window : Area().subWindowList()) {
            if (!before.contains(window))
                return qobject_cast<Frame*>(window);
        }
        return nullptr;
    }

    CExhaustiveCorrelationFrame& Matrix()
    {
        auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView().GetExhaustiveWindow());
        EXPECT_NE(matrix, nullptr);
        return *matrix;
    }

    // The roads into the pair 101 -> 102 of the first recording set: the job
    // tree, the layout's Ctrl-drag and a matrix cell, each opening a
    // correlation window.
    std::vector<std::pair<const char*, std::function<void()>>> RoadsIntoAPair()
    {
        QTreeWidgetItem* firstSet = JobView().RecordingSetsItem()->child(0);
        const QByteArray key = JobView().FindRecordingSetByItem(firstSet);
        return {
            {"the job tree", [this, firstSet] { JobView().OnTreeDblClk(firstSet->child(0)); }},
            {"the layout",
             [key] { layoutWindowServices().openPairCorrelation(*GetCurrentDocument(), key, {"101", "102", {}}, 0); }},
            {"a matrix cell",
             [this] {
                 auto* cell = dynamic_cast<CCorrelationGridCell*>(Matrix().GetView()->GetGrid()->getCell(1, 2));
                 ASSERT_NE(cell, nullptr);
                 cell->onDblClick({});
             }},
        };
    }

    // A matrix cell whose pair has a window brings that one forward: the
    // next road opens a window of its own once this one is gone.
    void CloseCorrelationWindow()
    {
        m_correlation->close();
        ASSERT_TRUE(WaitFor([this] { return !Area().subWindowList().contains(m_correlation.data()); }));
    }

    void OpenOthers()
    {
        QTreeWidgetItem* firstSet = JobView().RecordingSetsItem()->child(0);
        Open<QMdiSubWindow>([this] { Run(CBellvaneDoc::kCommandShowPipeLayout); });
        Open<QMdiSubWindow>([this] { Run(CDocumentCommands::kCommandLoggerDetails); });
        Open<QMdiSubWindow>([this] { Run(CDocumentCommands::kCommandTemperature); });
        Open<QMdiSubWindow>([&] { JobView().OnTreeDblClk(firstSet->child(1)); });
    }

    // Checks the three windows as they are now arranged, and keeps a picture
    // of each where TW_PICTURE_FOLDER says.
    void CheckAll(const QString& arrangement)
    {
        for (QMdiSubWindow* window : {static_cast<QMdiSubWindow*>(m_correlation.data()),
                                      static_cast<QMdiSubWindow*>(m_pair.data())}) {
            ASSERT_NE(window, nullptr) << arrangement.toStdString();
            const std::string where = (arrangement + ' ' + window->windowTitle()).toStdString();
            EXPECT_EQ(ButtonsOutOfView(*window, Qt::Vertical).join("; ").toStdString(), "") << where;
            EXPECT_EQ(NarrowBandEdits(*window).join("; ").toStdString(), "") << where;
            Grab(*window, arrangement);
        }
        CCorrelationView& view = *m_correlation->GetView();
        for (int pane = 0; pane < CCorrelationView::kPaneCount; ++pane) {
            if (view.GetPane(pane)->isVisibleTo(m_correlation))
                EXPECT_EQ(PaneFaults(*view.GetPane(pane)).join("; ").toStdString(), "")
                    << arrangement.toStdString() << " pane " << pane;
        }
        CheckPairWindow(arrangement);
        ASSERT_NE(m_wizard, nullptr) << arrangement.toStdString();
        Grab(*m_wizard, arrangement);
    }

    // The pair window keeps its chart's plot high enough to use, its texts
    // apart, on one page that scrolls up and down with one bar.
    void CheckPairWindow(const QString& arrangement)
    {
        const std::string where = arrangement.toStdString() + " pair";
        CPairCorrelationChart* chart = m_pair->GetView()->GetChart();
        ASSERT_NE(chart, nullptr) << where;
        EXPECT_EQ(PaneFaults(*chart).join("; ").toStdString(), "") << where;
        EXPECT_EQ(OverlappingTexts(*m_pair, {chart}).join("; ").toStdString(), "") << where;
        EXPECT_EQ(ScrollBarFaults(*m_pair).join("; ").toStdString(), "") << where;
        int upright = 0;
        for (const QScrollBar* bar : m_pair->findChildren<QScrollBar*>())
            upright += bar->orientation() == Qt::Vertical && bar->isVisibleTo(m_pair) ? 1 : 0;
        EXPECT_LE(upright, 1) << where;
    }

    void Grab(QWidget& window, const QString& arrangement)
    {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QString name = window.windowTitle().section(' ', 0, 0).toLower();
        SavePicture(window, QStringLiteral("%1x%2-mode%3-%4-%5")
                                .arg(screen.width())
                                .arg(screen.height())
                                .arg(GetParam())
                                .arg(arrangement, name));
    }

    void Arrange(int command)
    {
        ASSERT_TRUE(Run(command));
        Settle();
    }

    // What keeps the wizard's first page from lying at the bottom of the
    // window, under the graphs' room: no more than the layout's margin
    // between the page's bottom edge and the window's.
    std::string PageDockFault()
    {
        const QWidget* page = m_wizard->GetPageWidget(CVelocityWizardFrame::kPage1);
        const QWidget* content = m_wizard->widget();
        const int pageBottom = page->mapTo(m_wizard, QPoint(0, page->height())).y();
        const int contentBottom = content->geometry().bottom() + 1;
        const int gap = contentBottom - pageBottom;
        if (gap < 0 || gap > 16)
            return QStringLiteral("page ends %1 pixels above the bottom of the window, %2 pixels high")
                .arg(gap)
                .arg(content->height())
                .toStdString();
        return "";
    }

    QPointer<CCorrelationFrame> m_correlation;
    QPointer<CPairCorrelationFrame> m_pair;
    QPointer<CVelocityWizardFrame> m_wizard;
};

TEST_P(CorrelationWindowSizes, TheCorrelationWindowsStayWholeAloneCascadedAndTiled)
{
    QTreeWidgetItem* firstSet = JobView().RecordingSetsItem()->child(0);
    m_correlation = Open<CCorrelationFrame>([&] { JobView().OnTreeDblClk(firstSet->child(0)); });
    m_pair = Open<CPairCorrelationFrame>([this] { Run(CDocumentCommands::kCommandPairCorrelation); });
    m_wizard = Open<CVelocityWizardFrame>([this] { Run(CBellvaneDoc::kCommandVelocityWizard); });
    OpenOthers();
    CheckAll(QStringLiteral("opened"));

    // Opened, maximised, and back as it was, every button of the bars is
    // in view on either screen.
    EXPECT_EQ(ButtonsOutOfView(*m_correlation, Qt::Horizontal).join("; ").toStdString(), "") << "opened";
    m_correlation->showMaximized();
    Settle();
    CheckAll(QStringLiteral("maximised"));
    EXPECT_EQ(ButtonsOutOfView(*m_correlation, Qt::Horizontal).join("; ").toStdString(), "") << "maximised";
    m_correlation->showNormal();
    Settle();
    CheckAll(QStringLiteral("restored"));
    EXPECT_EQ(ButtonsOutOfView(*m_correlation, Qt::Horizontal).join("; ").toStdString(), "") << "restored";

    Arrange(CMainFrame::kCommandCascade);
    CheckAll(QStringLiteral("cascaded"));
    ASSERT_EQ(Area().subWindowList().size(), 9);
    Arrange(CMainFrame::kCommandTile);
    CheckAll(QStringLiteral("tiled-nine-help"));
    MainFrame().HideHelpBar();
    Arrange(CMainFrame::kCommandTile);
    CheckAll(QStringLiteral("tiled-nine"));

    // Seven windows beside the help bar.
    MainFrame().ShowHelpBar();
    // The last opened of the others, which the job keeps no hold on.
    QList<QMdiSubWindow*> others = Area().subWindowList(QMdiArea::CreationOrder);
    others.removeIf([this](QMdiSubWindow* window) { return window == m_correlation || window == m_pair || window == m_wizard; });
    for (qsizetype index = others.size() - 2; index < others.size(); ++index)
        others[index]->close();
    ASSERT_TRUE(WaitFor([this] { return Area().subWindowList().size() == 7; }));
    Arrange(CMainFrame::kCommandTile);
    CheckAll(QStringLiteral("tiled-seven-help"));
}

// Whichever road opened the window, beside the others or over a maximised
// one (which opens it maximised and shows it before its lists are filled),
// the lists of its bars show their whole entry (the toolbar's series list
// the whole series name, the settings bar's recording list the whole
// recording time), opened, maximised and restored; where the toolbar is too
// narrow for its series list, its overflow menu takes the list whole.
TEST_P(CorrelationWindowSizes, TheBarsListsShowTheirWholeEntryOnEveryRoadIntoAPair)
{
    OpenOthers();
    const std::pair<const char*, std::function<void()>> sizes[] = {
        {"opened", [] {}},
        {"maximised", [this] { m_correlation->showMaximized(); }},
        {"restored", [this] { m_correlation->showNormal(); }},
    };
    for (const char* arrangement : {"beside the others", "over a maximised window"}) {
        if (std::string(arrangement) != "beside the others") {
            Matrix().showMaximized();
            Settle();
        }
        for (const auto& [road, open] : RoadsIntoAPair()) {
            SCOPED_TRACE(std::string(road) + ", " + arrangement);
            m_correlation = Open<CCorrelationFrame>(open);
            ASSERT_NE(m_correlation, nullptr);
            // The settings bar, as "<>" brings it.
            if (!m_correlation->IsSettingsBarShown())
                correlation::FindControl<QPushButton>(m_correlation->GetGraphTypeBar(), correlation::kSwitchBarsId)
                    ->click();
            for (const auto& [size, change] : sizes) {
                change();
                Settle();
                ASSERT_TRUE(m_correlation->IsSettingsBarShown());
                EXPECT_EQ(CutListEntries(*m_correlation->GetSettingsBar()).join("; ").toStdString(), "") << size;
                EXPECT_EQ(CutListEntries(*m_correlation->GetToolBar()).join("; ").toStdString(), "") << size;
            }
            CloseCorrelationWindow();
        }
    }
}

// Restored, a window opened over a maximised one (which opens it maximised)
// takes the place and size it opens at beside the others, even where another
// window stands there: the pair windows on every road, and the matrix.
TEST_P(CorrelationWindowSizes, AWindowOpenedOverAMaximisedOneRestoresToTheSizeItOpensAt)
{
    QTreeWidgetItem* firstSet = JobView().RecordingSetsItem()->child(0);
    const QByteArray key = JobView().FindRecordingSetByItem(firstSet);
    QPointer<CCorrelationFrame> beside = Open<CCorrelationFrame>(
        [&] { layoutWindowServices().openPairCorrelation(*GetCurrentDocument(), key, {"104", "102", {}}, 0); });
    ASSERT_NE(beside, nullptr);
    ASSERT_FALSE(beside->isMaximized());
    for (const auto& [road, open] : RoadsIntoAPair()) {
        SCOPED_TRACE(road);
        Matrix().showMaximized();
        Settle();
        m_correlation = Open<CCorrelationFrame>(open);
        ASSERT_NE(m_correlation, nullptr);
        EXPECT_TRUE(m_correlation->isMaximized());
        m_correlation->showNormal();
        Settle();
        EXPECT_EQ(m_correlation->geometry(), beside->geometry());
        CloseCorrelationWindow();
    }

    Matrix().close();
    ASSERT_TRUE(WaitFor([this] { return JobView().GetExhaustiveWindow() == nullptr; }));
    const auto openMatrix = [this] {
        JobView().ShowExhaustiveCorrelation(CExhaustiveCorrelationView::kHighResolution);
        Settle();
        return &Matrix();
    };
    // The matrix opens at the next step of the cascade over the windows
    // open: its place differs, its size not.
    const QSize matrixBeside = openMatrix()->size();
    Matrix().close();
    ASSERT_TRUE(WaitFor([this] { return JobView().GetExhaustiveWindow() == nullptr; }));
    QMdiSubWindow* layout = Open<QMdiSubWindow>([this] { Run(CBellvaneDoc::kCommandShowPipeLayout); });
    ASSERT_NE(layout, nullptr);
    layout->showMaximized();
    Settle();
    CExhaustiveCorrelationFrame* matrix = openMatrix();
    EXPECT_TRUE(matrix->isMaximized());
    matrix->showNormal();
    Settle();
    EXPECT_EQ(matrix->size(), matrixBeside);
}

// The wizard opens as large as its page and buttons need, where the area
// has the room, with Next in view; its page docks at the bottom, opened and
// maximised.
TEST_P(CorrelationWindowSizes, TheVelocityWizardOpensWholeAndDocksItsPageAtTheBottom)
{
    m_wizard = Open<CVelocityWizardFrame>([this] { Run(CBellvaneDoc::kCommandVelocityWizard); });
    ASSERT_NE(m_wizard, nullptr);
    QWidget* next = m_wizard->GetControl(CVelocityWizardFrame::kNext);
    EXPECT_TRUE(WhollyShown(*next, *Area().viewport()));
    const QSize least = m_wizard->minimumSizeHint();
    if (least.height() <= Area().viewport()->height() && least.width() <= Area().viewport()->width()) {
        for (const QScrollBar* bar : m_wizard->findChildren<QScrollBar*>())
            EXPECT_FALSE(bar->isVisible()) << "the wizard had the room it needs";
    }
    Grab(*m_wizard, QStringLiteral("opened"));
    EXPECT_EQ(PageDockFault(), "");

    m_wizard->showMaximized();
    Settle();
    EXPECT_EQ(PageDockFault(), "");
    EXPECT_TRUE(WhollyShown(*next, *Area().viewport()));
    Grab(*m_wizard, QStringLiteral("maximised"));
}

INSTANTIATE_TEST_SUITE_P(Modes, CorrelationWindowSizes, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("Advanced") : std::string("Normal");
                         });

}
}
