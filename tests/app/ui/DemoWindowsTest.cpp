/*
 * Starts the whole application on a demo job and checks what its windows, dialogs, printed page
 * and message boxes tell the user. A test opens a window by a command or by a double-click in the
 * job's tree, takes it from the window area or the job view, and asserts that it is there before
 * looking inside. Boxes go through m_unexpectedBoxes: the wanted text is registered before the
 * step that shows it, and the boxes shown are read afterwards. Tests on DemoJobWindows find the
 * job already started, while the two on ShellTest write a demo with a missing database and start
 * it themselves. Matrix results are read only once the matrix view reports that it has stopped.
 */
#include "ShellFixture.h"
#include "fixtures/Picture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/ConfigGraphOptionsTabPage.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionsDlg.h"
#include "comms/PortScanner.h"
#include "correlation/PairRefusal.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/CorrelationPeakPane.h"
#include "common/ui/TechSupportDlg.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/CorrelationSpectrumPane.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationToolBar.h"
#include "correlation/ui/VelocityWizardFrame.h"
#include "correlation/ui/PairCorrelationChart.h"
#include "correlation/ui/PairCorrelationFrame.h"
#include "correlation/ui/PairCorrelationView.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/LayoutWindowServices.h"
#include "platform/commands/CommandTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace tw::test {
using namespace tw::correlation;
namespace {

// The windows a user opens on the demo job, checked for what they show.
class DemoJobWindows : public ShellTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // use the current document and the main frame without checking them first.
        ASSERT_EQ(StartDemoJob().toStdString(), "");
    }
    bool Run(int command) { return App().GetCommands().execute(command); }
    CBellvaneJobView* JobView() { return CBellvaneJobView::Of(*GetCurrentDocument()); }
    QMdiArea* Area() { return App().GetMainFrame()->MdiArea(); }
    // Takes the last entry of the area's list, which Qt keeps in creation order by default. Call
    // it straight after opening a window: if nothing opened, the last entry is an older window.
    // The result is null when the area is empty or when the last window is of another class, so
    // assert it before use.
    template <class Window>
    Window* Newest()
    {
        const QList<QMdiSubWindow*> windows = Area()->subWindowList();
        return windows.isEmpty() ? nullptr : qobject_cast<Window*>(windows.last());
    }
    // Buttons without a text or an icon tell the user nothing.
    static QStringList BlankButtons(const QWidget* window)
    {
        QStringList blank;
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // isVisibleTo leaves out buttons hidden inside the window, yet still counts the others
            // when the window itself is not on screen. A text of blanks alone counts as no text.
            if (button->isVisibleTo(window) && button->text().trimmed().isEmpty() && button->icon().isNull())
                blank << button->objectName() + " " + button->metaObject()->className();
        }
        return blank;
    }
};

TEST_F(DemoJobWindows, CorrelationWindowNamesItsGraphTypesOnBothBars)
{
    // The first child of the first recording set is a pair's correlation; double-clicking it opens
    // that pair's correlation window.
    JobView()->OnTreeDblClk(JobView()->RecordingSetsItem()->child(0)->child(0));
    auto* frame = Newest<CCorrelationFrame>();
    ASSERT_NE(frame, nullptr);
    const QStringList expected = {"Distance", "Time Domain", "Time Abs", "Coherence", "Sampled Data", "Auto Spectrum"};
    // Same order as the expected texts, since the lists are compared position by position: a new
    // graph type needs an entry at the same place in both.
    const int ids[] = {kDistanceButtonId, kTimeDomainButtonId, kTimeAbsButtonId, kCoherenceButtonId,
                       kSampledDataButtonId, kAutoSpectrumButtonId};
    // Both bars carry buttons with the same ids, so each lookup starts from its own bar and not
    // from the frame, where one id would match twice.
    for (const QWidget* bar : {frame->GetSettingsBar(), frame->GetGraphTypeBar()}) {
        QStringList texts;
        for (int id : ids)
            texts << FindControl<QPushButton>(bar, id)->text();
        EXPECT_EQ(texts, expected);
    }
    EXPECT_EQ(BlankButtons(frame), QStringList());
}

TEST_F(DemoJobWindows, MatrixShowsItsToolBarAndStatusBarAtAUsableSize)
{
    ASSERT_TRUE(Run(CBellvaneDoc::kCommandLowResExhaustiveCorrelation));
    auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView()->GetExhaustiveWindow());
    ASSERT_NE(matrix, nullptr);
    // qWaitFor keeps the event loop turning while it waits, so the run can go on, and gives up
    // after 120000 ms. The status text below is final only after the run has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 120000));
    EXPECT_TRUE(matrix->GetToolBar()->isVisible());
    auto* statusBar = matrix->findChild<QStatusBar*>();
    ASSERT_NE(statusBar, nullptr);
    EXPECT_TRUE(statusBar->isVisible());
    EXPECT_EQ(matrix->GetStatusText(), "Finished");
    EXPECT_TRUE(matrix->GetView()->isVisible());
    // The job opened with its matrix run at once: the two share the area.
    EXPECT_GE(matrix->width(), Area()->viewport()->width() / 2);
    EXPECT_EQ(BlankButtons(matrix), QStringList());
}

TEST_F(DemoJobWindows, PairCorrelationDrawsEveryLoggersSpectrumInHertz)
{
    ASSERT_TRUE(Run(CDocumentCommands::kCommandPairCorrelation));
    auto* frame = Newest<CPairCorrelationFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowTitle().startsWith("Pair Correlation")) << frame->windowTitle().toStdString();
    CPairCorrelationChart* chart = frame->GetView()->GetChart();
    int spectra = 0;
    // The capacity counts slots, not series: an empty slot gives null and is skipped. The filled
    // ones are counted, because a chart with no series at all would otherwise pass every check in
    // this loop.
    for (int slot = 0; slot < chart->GetSeriesCapacity(); ++slot) {
        const ChartSeriesData* data = chart->GetSeriesData(slot);
        if (!data)
            continue;
        ++spectra;
        EXPECT_EQ(data->firstValue, 0.0f);
        // The axis ends at half the sampling rate, so 2400 here means recordings taken at 4800
        // samples a second.
        EXPECT_EQ(data->lastValue, 2400.0f) << "half the rate, in hertz";
        EXPECT_EQ(data->title, "Frequency (Hz)");
        EXPECT_GT(*std::max_element(data->values.begin(), data->values.end()), 99.0f) << "scaled to 100";
    }
    EXPECT_EQ(spectra, 4) << "one spectrum per logger";
    // The shown range is the series' own: sample 0 to the last.
    EXPECT_LE(chart->GetShownXMin(), 0);
    EXPECT_GE(chart->GetShownXMax(), chart->GetSeriesData()->count - 1);
    // The shown range counts in samples. For a series of 1000 values the right end may lie
    // anywhere from 999 to 1999: the whole curve is in view, and the axis does not run on to twice
    // its length.
    EXPECT_LT(chart->GetShownXMax(), 2 * chart->GetSeriesData()->count);
}

TEST_F(DemoJobWindows, NoiseEnergyOfUncalibratedLoggersSaysSoAndOpensNothing)
{
    // Counted before the command, because the job already has windows of its own; only an
    // unchanged number shows that none was added.
    const qsizetype windows = Area()->subWindowList().size();
    m_unexpectedBoxes.expectMessage("The logger has no calibration.");
    ASSERT_TRUE(Run(CDocumentCommands::kCommandNoiseEnergy));
    EXPECT_EQ(Area()->subWindowList().size(), windows);
}

TEST_F(DemoJobWindows, PrintedCorrelationPageListsEachPipeUnderItsHeadingsAndEachLeakOnce)
{
    // Checked before anything is opened or printed, so a machine without the tool skips the test
    // instead of failing at the process start.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed page back";
    JobView()->OnTreeDblClk(JobView()->RecordingSetsItem()->child(0)->child(0));
    auto* frame = Newest<CCorrelationFrame>();
    ASSERT_NE(frame, nullptr);
    // Correlating the pair again replaces its results instead of adding more.
    ASSERT_TRUE(frame->GetView()->Recalculate());
    const QString pdf = m_folder.filePath("page.pdf");
    ASSERT_TRUE(frame->GetView()->PrintToPdf(pdf));
    QProcess process;
    // The -layout option keeps the columns where they stand on the page, which is what lets the
    // checks below read left-to-right order from positions within a line. The final dash sends the
    // text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished());
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    // Gives the first line that holds the text, or an empty string when none does; the callers
    // check for that before they compare positions.
    const auto lineWith = [&](const QString& text) {
        for (const QString& line : lines)
            if (line.contains(text))
                return line;
        return QString();
    };
    // Pipe 101 - 102: 180 m of cast iron at 1250 m/s.
    const QString heading = lineWith("Diameter");
    const QString pipe = lineWith("180.00 m");
    ASSERT_FALSE(heading.isEmpty());
    ASSERT_FALSE(pipe.isEmpty());
    EXPECT_LT(heading.indexOf("Pipe"), heading.indexOf("Length"));
    EXPECT_LT(heading.indexOf("Length"), heading.indexOf("Diameter"));
    EXPECT_LT(heading.indexOf("Diameter"), heading.indexOf("Material"));
    EXPECT_LT(heading.indexOf("Material"), heading.indexOf("Velocity"));
    EXPECT_TRUE(pipe.trimmed().startsWith("P1")) << pipe.toStdString();
    // The line was found by "180.00 m", so that position is at least 0. A velocity that is missing
    // gives -1 and fails the comparison, so no separate check for its presence is needed.
    EXPECT_LT(pipe.indexOf("180.00 m"), pipe.indexOf("1250")) << pipe.toStdString();
    // Its diameter range and material as the pipe-materials database names them.
    const qsizetype diameter = pipe.indexOf("100-150 mm");
    EXPECT_GT(diameter, pipe.indexOf("180.00 m")) << pipe.toStdString();
    EXPECT_GT(pipe.indexOf("Cast Iron"), diameter) << pipe.toStdString();
    // Opened and correlated again: the pair's results are those of its
    // last run, each peak once, and the page lists no more than those.
    const auto result = frame->GetView()->GetProgressDialog()->GetWorker().GetResult();
    ASSERT_NE(result, nullptr);
    qsizetype stored = 0;
    for (const LeakResult& leak : GetCurrentDocument()->GetPipeNetwork().leakResults) {
        // The list belongs to the whole pipe network, so a result counts only when both its pair
        // and its recording match this window's. If a run added to the earlier results, three
        // peaks would be stored as six and the comparison below would fail.
        if (leak.pair.IsSamePair(frame->GetView()->GetPair()) && leak.label == frame->GetView()->GetRecordingKey())
            ++stored;
    }
    EXPECT_EQ(stored, qsizetype(result->GetPeaks().size()));
    // The layout map beside the report breaks its rows into columns in the
    // extracted text, so each row is counted by its recording time, which
    // no other line holds but the footer's.
    EXPECT_FALSE(lineWith(QStringLiteral("101 -> 102")).isEmpty());
    const QString recorded = QString::fromLatin1(frame->GetView()->GetRecordingKey());
    int leakRows = 0;
    for (const QString& line : lines) {
        if (line.contains(recorded) && !line.contains(QStringLiteral("Printed")))
            ++leakRows;
    }
    EXPECT_GE(leakRows, 1) << lines.join(QLatin1Char('\n')).toStdString();
    // The page may leave out stored results but must not list more than there are, so the rows are
    // bounded from both sides instead of being compared for equality.
    EXPECT_LE(leakRows, stored);
}

// Points chosen as the default correlation graph style on the Graph Options
// page: the next correlation window draws its curve as points, the one
// already open keeps the program's default (the 3-D filled line).
TEST_F(DemoJobWindows, PointsChosenInTheOptionsDrawTheNextCorrelationCurve)
{
    QTreeWidgetItem* correlation = JobView()->RecordingSetsItem()->child(0)->child(0);
    JobView()->OnTreeDblClk(correlation);
    auto* before = Newest<CCorrelationFrame>();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetView()->GetCurvePane()->GetGraphType(), 10);

    // The sheet's services take the address of this scanner, so it is declared first and thereby
    // outlives the sheet.
    const CPortScanner noPorts{CPortMap(), QString()};
    COptionsDlg sheet(COptionsDlg::Services{GetCurrentDocument(), &noPorts, {}});
    // The control's object name is its number written as text, so the list can be found without
    // the page being shown.
    auto* styles = sheet.findChild<QListWidget*>(QString::number(CConfigGraphOptionsTabPage::kStyleList));
    ASSERT_NE(styles, nullptr);
    const QList<QListWidgetItem*> points = styles->findItems("Points", Qt::MatchExactly);
    ASSERT_EQ(points.size(), 1);
    styles->setCurrentItem(points.front());
    // The choice must be accepted before the second window opens below. The sheet is never shown:
    // the test calls its OK handler directly.
    ASSERT_TRUE(sheet.OnOK());

    JobView()->OnTreeDblClk(correlation);
    auto* after = Newest<CCorrelationFrame>();
    ASSERT_NE(after, nullptr);
    // A second double-click on the same pair must give a second window. Were the first one handed
    // back, the two graph type checks below would be looking at the same curve.
    ASSERT_NE(after, before);
    // Type 8 is the points style just chosen and type 10 the filled line; the window opened
    // earlier must still report 10.
    EXPECT_EQ(after->GetView()->GetCurvePane()->GetGraphType(), 8);
    EXPECT_EQ(before->GetView()->GetCurvePane()->GetGraphType(), 10);
}

TEST_F(DemoJobWindows, VelocityWizardOpensAtItsPageAndTellsWhereThePeaksLay)
{
    ASSERT_TRUE(Run(CBellvaneDoc::kCommandVelocityWizard));
    auto* wizard = qobject_cast<CVelocityWizardFrame*>(JobView()->GetVelocityWizard());
    ASSERT_NE(wizard, nullptr);
    const QSize page = wizard->GetPageWidget(CVelocityWizardFrame::kPage1)->sizeHint();
    // The size hint is what the page asks for with its present contents, so a frame at least that
    // large in both directions has room for the whole page.
    EXPECT_GE(wizard->width(), page.width());
    EXPECT_GE(wizard->height(), page.height());
    auto* picture = qobject_cast<QLabel*>(wizard->GetControl(CVelocityWizardFrame::kPicture));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull()) << "the loggers in a row are drawn";
    EXPECT_EQ(BlankButtons(wizard), QStringList());
    // Loggers 101, 102 and 103 with the leak between 102 and 103: B-C's peak
    // lies inside the pair, and A-B hears the leak from beyond B only at a
    // lag its fastest velocity does not reach, so neither peak is in an end
    // zone, and the wizard says so with both peaks.
    m_unexpectedBoxes.expectMessage("The peaks of both pairs lie outside the end zones");
    wizard->OnNext();
    // The list of shown boxes includes the expected ones, so a size of 1 means that this message
    // came once and that no other box has appeared since the test began.
    ASSERT_EQ(m_unexpectedBoxes.shown().size(), 1);
    const QString text = m_unexpectedBoxes.shown()[0].text;
    EXPECT_TRUE(text.contains("of pair A-B")) << text.toStdString();
    EXPECT_TRUE(text.contains("from logger B of pair B-C")) << text.toStdString();
    // The message keeps the user on the first page: Next moves on only when there is a result to
    // show.
    EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
}

TEST_F(DemoJobWindows, WindowsOpenCascadedAndTileBesideTheHelpBar)
{
    App().GetMainFrame()->ShowHelpBar();
    ASSERT_TRUE(Run(CDocumentCommands::kCommandPairCorrelation));
    ASSERT_TRUE(Run(CBellvaneDoc::kCommandVelocityWizard));
    ASSERT_TRUE(Run(CBellvaneDoc::kCommandLowResExhaustiveCorrelation));
    auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView()->GetExhaustiveWindow());
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 120000));
    QList<QPoint> places;
    for (QMdiSubWindow* window : Area()->subWindowList()) {
        // The job window is left out, as it opens with the job and not by one of the commands
        // above. Exactly three places must remain, because the comparisons below index them
        // directly.
        if (qobject_cast<CPairCorrelationFrame*>(window) || window == JobView()->GetVelocityWizard() || window == matrix)
            places << window->pos();
    }
    ASSERT_EQ(places.size(), 3);
    EXPECT_NE(places[0], places[1]);
    EXPECT_NE(places[1], places[2]);
    EXPECT_NE(places[0], places[2]);

    ASSERT_TRUE(Run(CMainFrame::kCommandTile));
    // A child window's geometry is measured from the viewport's corner, as is the viewport's own
    // rectangle, so the two compare without any conversion.
    const QRect client = Area()->viewport()->rect();
    for (QMdiSubWindow* window : Area()->subWindowList()) {
        if (window->isVisible() && !window->isMinimized()) {
            EXPECT_TRUE(client.contains(window->geometry())) << window->windowTitle().toStdString();
        }
    }
}

// Under each spectrum the caption names the logger and, after the colon, a
// reading: the strongest frequency when the window opens, then the point
// under the cursor.
TEST_F(DemoJobWindows, AutoSpectrumCaptionsGiveAReadingAfterTheLoggersName)
{
    JobView()->OnTreeDblClk(JobView()->RecordingSetsItem()->child(0)->child(0));
    auto* frame = Newest<CCorrelationFrame>();
    ASSERT_NE(frame, nullptr);
    // The spectrum panes are checked as visible below, so the graph type has to be switched first.
    FindControl<QPushButton>(frame->GetGraphTypeBar(), kAutoSpectrumButtonId)->click();
    // Indexed by the pane number less that of the first spectrum pane, which needs the two pane
    // numbers to follow one another: 0 gives logger 101 and 1 gives logger 102.
    const char* loggers[] = {"101", "102"};
    for (int pane : {CCorrelationView::kSpectrumPane1, CCorrelationView::kSpectrumPane2}) {
        auto* spectrum = dynamic_cast<CCorrelationSpectrumPane*>(frame->GetView()->GetPane(pane));
        ASSERT_NE(spectrum, nullptr);
        ASSERT_TRUE(spectrum->isVisible());
        // Held by reference through both checks: the title is read again after the cursor call,
        // which is expected to change this same series in place.
        const ChartSeriesData& data = *spectrum->GetSeriesData();
        const int strongest = int(std::max_element(data.values.begin(), data.values.begin() + data.count) -
                                  data.values.begin());
        const QString name = QStringLiteral("Logger %1 : ").arg(loggers[pane - CCorrelationView::kSpectrumPane1]);
        // The frequency of a point is its index times 2400 / count. With 1200 values, the value at
        // index 100 lies at 2400 / 1200 * 100 = 200.0 Hz. Both numbers are written with one
        // decimal.
        EXPECT_EQ(data.title, name + QStringLiteral("Cursor: %1Hz (%2)")
                                         .arg(QString::number(2400.0 / data.count * strongest, 'f', 1),
                                              QString::number(data.values[std::size_t(strongest)], 'f', 1)));
        // Moves the cursor to point 100 without a mouse, which needs a series of more than 100
        // values. The value and text passed here are 0 and empty, yet the caption must show the
        // series' own value at that point.
        spectrum->OnCursorValue(spectrum->GetCurrentSeriesIndex(), 0.0f, QString(), true, &data, 100);
        EXPECT_EQ(data.title, name + QStringLiteral("Cursor: %1Hz (%2)")
                                         .arg(QString::number(2400.0 / data.count * 100, 'f', 1),
                                              QString::number(data.values[100], 'f', 1)));
    }
    tw::test::SavePicture(*frame, QStringLiteral("correlation-auto-spectrum"));
}

TEST_F(DemoJobWindows, TechnicalSupportShowsItsTextAndCloses)
{
    QString text;
    bool closed = false;
    // The timer is set before the command because the dialog is modal: Run returns only after it
    // closes, so the click has to come from the dialog's own event loop.
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<CTechSupportDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Read before the click, while the dialog is surely still there. If another dialog or none
        // is up, text and closed keep their starting values and the checks at the end fail.
        text = dialog->SupportText();
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == "Close") {
                button->click();
                closed = true;
            }
        }
    });
    ASSERT_TRUE(Run(CBellvaneApp::kCommandTechnicalSupport));
    EXPECT_TRUE(text.contains("help desk")) << text.toStdString();
    EXPECT_TRUE(closed);
}


// Without its pipe-materials database the program says so once, naming the
// file, and never makes an empty one in its place; a matrix run then skips
// its pairs without a box for each.
TEST_F(ShellTest, AMissingPipeMaterialsDatabaseIsReportedOnceByNameAndNeverMade)
{
    const QString missing = m_folder.filePath("PipeMaterials.db");
    // A fatal assertion inside a helper returns only from that helper; the wrapper ends the test
    // as well, so the program is not started on a job that was not written.
    ASSERT_NO_FATAL_FAILURE(WriteDemoWithDatabase(missing, 2.0));
    // Registered before the start, because the box comes up while the job is being opened.
    m_unexpectedBoxes.expectMessage(QStringLiteral("the database file \"%1\" does not exist").arg(missing));
    ASSERT_TRUE(Start({m_folder.filePath("demo.twd")}));
    ASSERT_TRUE(App().GetCommands().execute(CBellvaneDoc::kCommandLowResExhaustiveCorrelation));
    auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(
        CBellvaneJobView::Of(*GetCurrentDocument())->GetExhaustiveWindow());
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 60000));
    // Counted after the matrix run, so the single box is the one from the start and the run has
    // added none for the pairs it skipped.
    EXPECT_EQ(m_unexpectedBoxes.shown().size(), 1);
    EXPECT_FALSE(m_unexpectedBoxes.shown()[0].text.contains("unable to open")) << "no driver text";
    // Opening a database can create its file, so the path is looked at last, after both the start
    // and the matrix run have had occasion to open it.
    EXPECT_FALSE(QFile::exists(missing));
}

// Without its database a pair's correlation window does not open, and each
// road to it says why, though the start-up box told of the database once:
// the job's tree, the layout, a refused cell of the matrix and the velocity
// wizard each show the reason the matrix's cells give, the file named.
TEST_F(ShellTest, EveryRoadToAPairsCorrelationSaysWhyTheMissingDatabaseRefusesIt)
{
    const QString missing = m_folder.filePath("PipeMaterials.db");
    ASSERT_NO_FATAL_FAILURE(WriteDemoWithDatabase(missing, 1.0));
    m_unexpectedBoxes.expectMessage(missing);
    ASSERT_TRUE(Start({m_folder.filePath("demo.twd")}));
    CBellvaneDoc* job = GetCurrentDocument();
    CBellvaneJobView* jobView = CBellvaneJobView::Of(*job);
    QTreeWidgetItem* set = jobView->RecordingSetsItem()->child(0);
    ASSERT_NE(set, nullptr);
    const QByteArray key = jobView->FindRecordingSetByItem(set);
    // Taken from PairRefusal instead of being spelled out here, so that the boxes and the matrix
    // cell's tool tip are all held to one wording.
    const QString reason = PairRefusal::DatabaseUnreadable(missing, QStringLiteral("it does not exist")).full;
    const auto correlationWindows = [this] {
        int count = 0;
        for (QMdiSubWindow* window : App().GetMainFrame()->MdiArea()->subWindowList())
            count += qobject_cast<CCorrelationFrame*>(window) ? 1 : 0;
        return count;
    };
    // Runs one road and checks that it adds exactly one box, with the reason in it, and opens no
    // correlation window. Counting from the boxes already shown keeps the roads independent of
    // each other and of the start-up box. A failed ASSERT leaves only this lambda, so the
    // remaining roads are still tried, and the trace names the road that failed.
    const auto expectRefusal = [&](const char* road, const std::function<void()>& open) {
        SCOPED_TRACE(road);
        const qsizetype before = m_unexpectedBoxes.shown().size();
        m_unexpectedBoxes.expectMessage(reason);
        open();
        ASSERT_EQ(m_unexpectedBoxes.shown().size(), before + 1);
        const QString text = m_unexpectedBoxes.shown().last().text;
        // The box names the two loggers first, such as "Loggers 101 and 102 cannot be correlated:
        // ", and ends with the reason and a full stop. The pattern leaves the last digit open
        // because the roads need not reach the same pair.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Loggers 10\\d and 10\\d cannot be correlated: ")).match(text).hasMatch())
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(reason + QLatin1Char('.'))) << text.toStdString();
        EXPECT_EQ(correlationWindows(), 0);
    };

    expectRefusal("the job's tree", [&] { jobView->OnTreeDblClk(set->child(0)); });
    expectRefusal("the layout", [&] {
        // Calls the service for layout windows directly with the recording set's key and the pair,
        // so no layout has to be opened and clicked.
        layoutWindowServices().openPairCorrelation(*job, key, CLoggerPair{"101", "102", {}}, 0);
    });
    expectRefusal("the velocity wizard", [&] {
        // These assertions leave only the inner lambda. No box is shown then, so the count in
        // expectRefusal fails as well.
        ASSERT_TRUE(App().GetCommands().execute(CBellvaneDoc::kCommandVelocityWizard));
        auto* wizard = qobject_cast<CVelocityWizardFrame*>(jobView->GetVelocityWizard());
        ASSERT_NE(wizard, nullptr);
        wizard->OnNext();
        EXPECT_EQ(wizard->GetCurrentPage(), CVelocityWizardFrame::kPage1);
    });
    ASSERT_TRUE(App().GetCommands().execute(CBellvaneDoc::kCommandLowResExhaustiveCorrelation));
    auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(jobView->GetExhaustiveWindow());
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 60000));
    // Read only after the run has stopped. The cast gives null if the grid holds another kind of
    // cell at this place.
    auto* cell = dynamic_cast<CCorrelationGridCell*>(matrix->GetView()->GetGrid()->getCell(1, 0));
    ASSERT_NE(cell, nullptr);
    // The tool tip ends with the bare reason, without the full stop that closes the text in the
    // boxes.
    EXPECT_TRUE(cell->toolTip().endsWith(reason)) << cell->toolTip().toStdString();
    expectRefusal("a refused cell of the matrix", [&] { cell->onDblClick({}); });
}
}
}
