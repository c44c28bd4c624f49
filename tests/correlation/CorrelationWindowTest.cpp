/*
 * Drives the correlation window from opening to printing and playback against a small job: two
 * loggers joined by one pipe, with a synthetic leak whose place is known in advance. The main
 * fixture installs global settings, a word table and a scripted message service, then builds the
 * document; a test usually alters settings or job data first, because the window reads them when
 * it opens. Opening runs a correlation, and the tests then compare what the panes, the bars, the
 * stored leak results and the message boxes say about the same pair. Global hooks a test replaces
 * are put back, since they refer to objects that live no longer than the test. The later tests
 * exercise the playback cursor, the curve arithmetic and the settings bar without a job.
 */
#include "correlation/CorrelationWorker.h"
#include "correlation/PairRefusal.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationGraphBuilder.h"
#include "correlation/ui/CorrelationPeakPane.h"
#include "correlation/ui/CorrelationProgressDlg.h"
#include "correlation/ui/CorrelationTemplate.h"
#include "correlation/ui/CorrelationToolBar.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/CorrelationWavePane.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/PairSampleRates.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/PipeDatabase.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/docview/DocTemplate.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/sound/SoundPlayer.h"

#include "../document/PipeDatabaseFixture.h"
#include "SyntheticPair.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QAction>
#include <QAudioDevice>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRectF>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace tw::correlation;

namespace {

// The key serves three purposes: each logger's recording is stored under it, the recording list
// shows it as its text, and a stored leak result carries it as its label. The tests compare all
// three with this one constant.
const QByteArray kKey = "Mar 05 2026, 02:00:00AM";
constexpr int kRate = 4800;
// 96000 samples at 4800 Hz are 20 seconds of sound per logger, so a delay of 96 samples is a
// thousandth of the recording.
constexpr int kSampleCount = 96000;
// 100 m at 1250 m/s: the pipe is 384 samples of travel long. Logger 2 hears
// the leak 96 samples (20 ms) after logger 1, so the leak lies
// (100 - 1250 * 0.02) / 2 = 37.5 m from logger 1.
constexpr float kPipeLength = 100.0f;
constexpr float kVelocity = 1250.0f;
constexpr int kDelay = 96;
constexpr float kLeakPosition = 37.5f;
// One curve element is 100 m / 768 = 0.13 m: the peak lies within one of it.
constexpr float kPositionTolerance = 0.14f;

// A second view of the job that records the messages the document sends.
class ListeningView : public tw::docview::View
{
public:
    // Message ids are kept in order of arrival. The list is never emptied, so a test for a missing
    // message has to run before the step that may send it.
    QList<int> messages;
    void OnViewMessage(const tw::docview::ViewMessage& message) override { messages.append(message.id); }
};

// Both lengths come from the same vector, so the usable length never exceeds the samples held. The
// rate is kRate for every recording made here; a test that needs another one sets it on the
// returned object before storing it.
std::shared_ptr<CRecording> MakeRecording(const std::vector<std::int16_t>& samples)
{
    auto recording = std::make_shared<CRecording>();
    recording->SetSamples(std::vector<qint16>(samples.begin(), samples.end()));
    recording->params.sampleFrequency = kRate;
    recording->commonUsableLength = quint32(samples.size());
    return recording;
}

// The text of a printed page, read back with pdftotext.
QString PdfText(const QString& path)
{
    // The argument "-" makes pdftotext write to standard output instead of a file. If the program
    // cannot start or fails, the result is simply an empty or partial string, so the tests that
    // use this function first look for the executable and skip themselves without it.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The part of the widget's picture that shows `part` of it: the picture
// holds device pixels, the part is given in the widget's own, which a
// screen's device pixel ratio makes fewer.
QImage PictureOf(QWidget& widget, const QRect& part)
{
    // The ratio is taken from the picture itself, so the cut fits whatever scale the grab was made
    // at. At a ratio of 1.5, a part at x = 10 and 5 wide spans 15 to 22.5 in the picture, which
    // toAlignedRect widens to whole pixels 15 to 23: a border pixel that is partly covered is
    // included, not lost.
    const QImage picture = widget.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    return picture.copy(QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio)
                            .toAlignedRect());
}

// How many pixels of two pictures of one size differ.
qsizetype DifferingPixels(const QImage& one, const QImage& other)
{
    // Each unequal pair adds 1 through the bool's conversion to a number. The loops run over the
    // first picture's size alone, so a caller must make sure that the second is as large, as the
    // strip test does with its assertion on the sizes.
    qsizetype differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x)
            differing += one.pixel(x, y) != other.pixel(x, y);
    }
    return differing;
}

// Gives each test a fresh job of loggers 1 and 2 and the pipe between them, with the settings,
// words and message service the window looks up globally. The smallest setup of one peak and one
// shown recording is the default, so that a test can expect exactly one marker and one series
// unless it asks for more.
class CorrelationWindowTest : public testing::Test
{
protected:
    // The order matters: settings and words are in place before the document is made, and the
    // document has its loggers before the pipe that names them. The template comes last; nothing
    // is opened here, so a test can still change the job first.
    void SetUp() override
    {
        m_settings.LoadDefaultsAndConfig();
        // These values override what the defaults or a configuration may hold, because the
        // expectations depend on them: one peak gives one marker, warnings are off so that no
        // unexpected box appears, and metric units make the formatted lengths agree with positions
        // in metres.
        m_settings.peakDetectionMethod = 1;
        m_settings.peakDetectionNumberOfPeaks = 1;
        m_settings.multiplePathWarnings = 0;
        m_settings.alwaysDisplayAllRecordings = 0;
        m_settings.jobMeasurementUnits = CAppSettings::kUnitsMetric;
        SetAppSettings(&m_settings);
        // The window takes its texts from this table by number. The refusal tests compare against
        // the words set here, so changing a text means changing the expected message with it.
        CWordTable& words = *m_settings.GetWordTable();
        words.SetString(232, "Correlation");
        words.SetString(374, "Pipe Layout");
        words.SetString(375, "No path between %s and %s");
        words.SetString(377, "The correlation failed");
        words.SetString(380, "Choose two different loggers");
        words.SetString(kWordMixedSampleRates,
                        "Loggers %s and %s cannot be correlated: logger %s recorded at %d Hz, logger %s at %d Hz.");
        words.SetString(88, "No pair of loggers shares this recording");
        words.SetString(244, "Low");
        words.SetString(245, "High");
        words.SetString(246, "None");
        words.SetString(494, "Cursor:");
        // The previous service is remembered because the replacement is a member of this fixture
        // and dies with it; TearDown hands the old one back.
        m_previousService = tw::ui::setMessageService(&m_messages);

        m_document = new CBellvaneDoc;
        m_document->AddView(&m_listener);
        // The last argument is the same seed wherever a test wants this very pair again, as the
        // tests for the worker handed over, the reload and the stereo file do.
        const SyntheticPair pair = MakeDelayedPair(kSampleCount, kDelay, 0.5, 7u);
        AddLogger("1", pair.recording1, 100);
        AddLogger("2", pair.recording2, 400);
        PipeRecord pipe;
        // The pipe's ends are the two logger ids themselves, so the only path on the layout is
        // this single pipe, with logger 1 at end A. Positions measured from logger 1 are therefore
        // also offsets along the pipe.
        pipe.endA = PipeEnd(QByteArray("1"));
        pipe.endB = PipeEnd(QByteArray("2"));
        pipe.length = kPipeLength;
        pipe.soundVelocity = kVelocity;
        pipe.materialId = 1;
        m_document->GetPipeNetwork().AddPipe(pipe);
        m_template = MakeCorrelationTemplate();
    }

    // The document is closed while the scripted messages and the settings are still installed, so
    // that whatever closing does finds the same surroundings as the test did. The global pointers
    // are reset only after that, before the members they point to are destroyed.
    void TearDown() override
    {
        // The QPointer is null if the document was destroyed during the test, in which case there
        // is nothing left to detach or close. Otherwise the listener is taken out first, because
        // it is a member of the fixture and not a view the document may dispose of on closing.
        if (m_document) {
            m_document->RemoveView(&m_listener);
            m_document->OnCloseDocument();
        }
        tw::ui::setMessageService(m_previousService);
        SetAppSettings(nullptr);
    }

    // The logger is created on first use or found again by its id, then put on the layout and
    // given a recording under kKey. No pipe is added, so a third logger made this way has a
    // recording and no path to the others, which is what the refusal tests rely on.
    void AddLogger(const QByteArray& id, const std::vector<std::int16_t>& samples, int x)
    {
        CLoggerData* logger = nullptr;
        m_document->GetLoggerMap().GetOrAddLogger(id, logger);
        logger->onLayout = 1;
        logger->x = x;
        logger->y = 100;
        logger->SetRecording(kKey, MakeRecording(samples));
    }

    // It is static because Open uses it in a default argument, where no object is available to
    // call a member on.
    static CLoggerPair Pair(const QByteArray& a, const QByteArray& b)
    {
        CLoggerPair pair;
        pair.loggerA = a;
        pair.loggerB = b;
        return pair;
    }

    // Returns null when the pair is refused, with the reason told through the message service; the
    // refusal tests read both. The frame is not owned by the caller, and no test deletes one.
    CCorrelationFrame* Open(const CLoggerPair& pair = Pair("1", "2"))
    {
        return OpenCorrelationWindow(*m_template, *m_document, kKey, pair);
    }

    // Compares the chosen marker of the distance curve with the known leak. The assertions leave
    // only this function when they fail, as googletest's ASSERT macros return from the enclosing
    // function; the calling test goes on.
    static void ExpectLeakMarker(CCorrelationView& view)
    {
        CPeakMarkerList* markers = view.GetCurvePane()->GetCurrentMarkers();
        ASSERT_NE(markers, nullptr);
        ASSERT_EQ(markers->GetCount(), 1);
        const PeakMarker& marker = *markers->GetCurrentMarker();
        EXPECT_NEAR(marker.position, kLeakPosition, kPositionTolerance);
        // The expected texts are formatted from the marker's own position, not from 37.5 m,
        // because the position is only known to within one curve element and the rounded text
        // could differ. The second distance is the rest of the pipe: for a marker at 37.5 m that
        // is 100 - 37.5 = 62.5 m.
        QByteArray fromLogger1;
        QByteArray fromLogger2;
        CDataConvert::FormatLength(marker.position, fromLogger1);
        CDataConvert::FormatLength(kPipeLength - marker.position, fromLogger2);
        EXPECT_EQ(markers->GetDistance1Text(), fromLogger1);
        EXPECT_EQ(markers->GetDistance2Text(), fromLogger2);
        EXPECT_EQ(markers->GetConfidenceText(), tw::document::FormatC("%.1f%%", double(marker.confidence)));
        EXPECT_GT(marker.confidence, 50.0f) << "a clean leak stands far above the floor";
    }

    // The declaration order is needed: the settings are constructed with a reference to this
    // registry, so it has to come before them, and members are destroyed in reverse order.
    tw::settings::MemoryRegistry m_registry;
    CAppSettings m_settings{m_registry};
    tw::test::ScopedPipeDatabase m_database;
    tw::test::ScriptedMessages m_messages;
    tw::ui::MessageService* m_previousService = nullptr;
    // A QPointer and not an owning pointer: the fixture creates the document with new but ends its
    // use through OnCloseDocument, and the pointer turns null by itself when the object goes.
    QPointer<CBellvaneDoc> m_document;
    ListeningView m_listener;
    std::unique_ptr<tw::docview::DocTemplate> m_template;
};

// Opening alone has to do the full round: correlate, draw the curve, fill the bar and store one
// leak result. Each of these is compared with the others, so a window that shows one pair and
// stores another would be noticed.
TEST_F(CorrelationWindowTest, OpensOnThePairWithThePeakAtTheLeakAndStoresTheLeakResult)
{
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationView* view = frame->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Correlation ( 1 -> 2 )");
    EXPECT_EQ(frame->size(), QSize(750, 400));
    EXPECT_EQ(view->GetCurvePane()->ShownSlots().size(), 1u);
    EXPECT_TRUE(view->GetCurvePane()->isVisibleTo(view)) << "the default graph type is the distance curve";
    ExpectLeakMarker(*view);

    // The bar shows the pair, the recording and the band that won.
    EXPECT_EQ(FindControl<QComboBox>(frame->GetSettingsBar(), kFirstLoggerListId)->currentText(), "1");
    EXPECT_EQ(FindControl<QComboBox>(frame->GetSettingsBar(), kSecondLoggerListId)->currentText(), "2");
    EXPECT_EQ(FindControl<QComboBox>(frame->GetSettingsBar(), kRecordingListId)->currentText(), QString(kKey));
    // The band is read from the result because the worker may choose it among candidates; the
    // bar's upper limit has to follow that choice and not the value it had before the run.
    const FrequencyBand band = view->GetProgressDialog()->GetWorker().GetResult()->GetBand();
    EXPECT_EQ(FindControl<QLineEdit>(frame->GetSettingsBar(), kUpperEditId)->text(), QString::number(band.high));

    const QList<LeakResult>& results = m_document->GetPipeNetwork().leakResults;
    ASSERT_EQ(results.size(), 1);
    EXPECT_NEAR(results[0].distanceFromA, kLeakPosition, kPositionTolerance);
    EXPECT_EQ(results[0].label, kKey);
    // The result carries the address of its window as a number. A rerun in the same window can
    // thus find and replace its own entry, while a result of another window stays apart from it.
    EXPECT_EQ(results[0].source, reinterpret_cast<qintptr>(frame));
    EXPECT_FALSE(m_listener.messages.contains(CBellvaneDoc::kLayoutRedrawMessage)) << "the redraw is posted";
    // The redraw message waits in the event queue, so it is absent before this call and present
    // after it. Any earlier processing of events in this test would make the expectation above
    // fail.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_listener.messages.contains(CBellvaneDoc::kLayoutRedrawMessage));
}

TEST_F(CorrelationWindowTest, MoreThanOnePathShowsTheLayoutWarningWhileItIsSwitchedOn)
{
    // A second pipe between the same two loggers: two paths.
    m_document->GetPipeNetwork().AddPipe(m_document->GetPipeNetwork().pipes[0]);
    int warnings = 0;
    CorrelationWindowServices& services = correlationWindowServices();
    // The services are shared by all windows, so the handler is saved and put back at the end: the
    // replacement holds a reference to the local counter and must not be called once the test has
    // returned.
    const auto previous = services.showMultiplePathWarning;
    services.showMultiplePathWarning = [&warnings](QWidget* parent) {
        EXPECT_NE(parent, nullptr);
        ++warnings;
    };
    m_settings.multiplePathWarnings = 1;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(warnings, 1);
    // The same two-path layout is opened again with the setting off. The count staying at 1 shows
    // that the setting alone decides, not the layout.
    m_settings.multiplePathWarnings = 0;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(warnings, 1);
    // The plain box of old is gone: nothing else was shown.
    EXPECT_TRUE(m_messages.shown().isEmpty());
    services.showMultiplePathWarning = previous;
}

// Covers both halves of a cancel: the previous result, stored leak and series are still there
// afterwards, and the worker is able to run again. The second half guards against a cancel that
// leaves the worker in a stopped state.
TEST_F(CorrelationWindowTest, CancelLeavesEverythingAsItWasAndTheNextCorrelationRuns)
{
    // Recordings long enough that a run lasts far longer than the progress
    // dialog takes to show, so the cancel always meets a run in progress.
    const SyntheticPair pair = MakeDelayedPair(20 * kSampleCount, kDelay, 0.5, 11u);
    // Replacing the recordings before the window opens gives both loggers 1,920,000 samples, or
    // 400 seconds at 4800 Hz. Their lengths have to match, as the delay is measured between the
    // two.
    m_document->GetLoggerMap().FindLogger("1")->SetRecording(kKey, MakeRecording(pair.recording1));
    m_document->GetLoggerMap().FindLogger("2")->SetRecording(kKey, MakeRecording(pair.recording2));
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationView* view = frame->GetView();
    CCorrelationProgressDlg* dialog = view->GetProgressDialog();
    // Kept as the mark of the state before the cancel. A cancelled run must leave exactly this
    // result in the worker, and the completed one after it must put another in its place.
    const auto firstResult = dialog->GetWorker().GetResult();

    // Cancel as soon as the progress dialog shows.
    struct CancelOnShow : QObject
    {
        // The filter stays installed during the second run, so it disarms itself after the first
        // show event. Otherwise the Apply further down would be cancelled too.
        bool armed = true;
        // Returning false lets the show event go on to the dialog after the rejection, so the
        // dialog still handles its own showing. The cast relies on the filter being installed on
        // the progress dialog and nothing else.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (armed && event->type() == QEvent::Show) {
                armed = false;
                static_cast<QDialog*>(watched)->reject();
            }
            return false;
        }
    } cancel;
    dialog->installEventFilter(&cancel);
    EXPECT_FALSE(view->Recalculate()) << "cancelled, without a message";
    EXPECT_EQ(dialog->GetWorker().GetResult(), firstResult);
    EXPECT_EQ(m_document->GetPipeNetwork().leakResults.size(), 1);
    EXPECT_EQ(view->GetCurvePane()->ShownSlots().size(), 1u);

    // Apply goes the same way a user would, through the frame's command, while the cancelled run
    // called Recalculate directly to get at its return value.
    frame->ExecuteCommand(kApplyId);
    EXPECT_NE(dialog->GetWorker().GetResult(), firstResult);
    ASSERT_EQ(m_document->GetPipeNetwork().leakResults.size(), 1) << "the new run's peak stands for the old one";
    // The confidence is compared exactly, without tolerance: the stored value has to be the new
    // result's own number, which also proves that the entry was not left over from the first run.
    EXPECT_EQ(m_document->GetPipeNetwork().leakResults[0].confidence,
              dialog->GetWorker().GetResult()->GetFoundPeakConfidence(0));
    EXPECT_EQ(view->GetCurvePane()->ShownSlots().size(), 1u) << "the recording's series is replaced";
    ExpectLeakMarker(*view);
}

// The current marker is one choice shared by the distance curve and the two lag panes: a click in
// the first has to move it in the others as well.
TEST_F(CorrelationWindowTest, ClicksInTheCurveCycleThroughThePeaksAndTheLagPanesFollow)
{
    m_settings.peakDetectionNumberOfPeaks = 3;
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationView* view = frame->GetView();
    CCorrelationPeakPane* curve = view->GetCurvePane();
    // The plot's rectangle and the mouse click both depend on the pane being laid out on screen,
    // so the test waits for that before it reads the one and sends the other.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(curve));
    ASSERT_EQ(curve->GetCurrentMarkers()->GetCount(), 3);
    const ChartRect plot = curve->GetPlotRect();
    const QPoint inPlot((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    // Opening leaves marker 0 chosen, so the first click goes to 1, the second to 2 and the third
    // wraps round to 0. The point clicked stays the same, which shows that the click steps through
    // the peaks and does not pick the nearest.
    for (int expected : {1, 2, 0}) {
        QTest::mouseClick(curve, Qt::LeftButton, Qt::NoModifier, inPlot);
        EXPECT_EQ(curve->GetCurrentMarkers()->GetCurrent(), expected);
        for (int lag : {CCorrelationView::kSignedPane, CCorrelationView::kMagnitudePane}) {
            // The cast holds for these two indices only: the signed and the magnitude pane show
            // peaks, while GetPane returns the common chart pane type.
            auto* pane = static_cast<CCorrelationPeakPane*>(view->GetPane(lag));
            EXPECT_EQ(pane->GetCurrentMarkers()->GetCurrent(), expected) << "lag pane " << lag;
        }
    }
}

TEST_F(CorrelationWindowTest, PeakSuppressionQuartersTheStrongestPeakUntilItIsSwitchedOff)
{
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationView* view = frame->GetView();
    // The result is fetched again on every call, since an attenuation command may put a new one in
    // the worker. A reference kept from before the command would show the old curve.
    auto peakValue = [view](int index) {
        return view->GetProgressDialog()->GetWorker().GetResult()->GetCorrelationCurve()[std::size_t(index)];
    };
    // The index is noted before the suppression, because the quartered peak may no longer be the
    // strongest and would then not be first in the list. The height is read at this same point
    // each time.
    const int peak = view->GetProgressDialog()->GetWorker().GetResult()->GetPeaks()[0].index;
    const float plain = peakValue(peak);

    frame->ExecuteCommand(kAttenuateMoreCommand);
    EXPECT_EQ(view->GetAttenuationCount(), 1);
    // A peak of 0.8 has to become 0.2, with 1 % of the original height, 0.008, as the tolerance.
    EXPECT_NEAR(peakValue(peak), plain / 4.0f, plain * 0.01f) << "the strongest peak is quartered";
    frame->ExecuteCommand(kAttenuateNoneCommand);
    EXPECT_EQ(view->GetAttenuationCount(), 0);
    EXPECT_NEAR(peakValue(peak), plain, plain * 0.01f);
}

TEST_F(CorrelationWindowTest, CopiesThePairNamesToTheClipboard)
{
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Mode 0 copies the first logger's name, 1 the second's, and 2 both, joined as in the window's
    // title.
    const std::pair<int, QString> modes[] = {{0, "1"}, {1, "2"}, {2, "1 -> 2"}};
    for (const auto& [mode, text] : modes) {
        frame->GetView()->CopyPairNamesToClipboard(mode);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << mode;
    }
}

TEST_F(CorrelationWindowTest, PairsThatCannotBeCorrelatedAreRefusedWithTheirReason)
{
    struct Row
    {
        const char* name;
        CLoggerPair pair;
        QString message;
    };
    const Row rows[] = {
        {"the same logger twice", Pair("1", "1"), "Choose two different loggers"},
        {"no path on the layout", Pair("1", "3"), "No path between 1 and 3"},
    };
    // The rows hold only ids, so logger 3 can be added after them, but it must exist before the
    // loop. It has a recording of the same length and rate and no pipe, which leaves the missing
    // path as the only ground for refusal.
    AddLogger("3", std::vector<std::int16_t>(kSampleCount, 0), 700);
    for (const Row& row : rows) {
        m_messages.expectMessage(row.message);
        EXPECT_EQ(Open(row.pair), nullptr) << row.name;
        EXPECT_TRUE(m_document->GetPipeNetwork().leakResults.isEmpty()) << row.name;
    }
}

// The database's trouble was told once, at start-up; a window opened later
// for a pair still says why it does not open, with the reason the matrix's
// cell of the pair gives, the database's file named as the system names it.
TEST_F(CorrelationWindowTest, APairTheDatabaseCannotServeIsRefusedNamingTheDatabaseFile)
{
    // The boxes are compared in full below and use sentences the fixture does not set, so the
    // program's own word file is read in. The return value says that no language was chosen.
    CWordTable& words = *m_settings.GetWordTable();
    ASSERT_EQ(words.ReadWordFile(QStringLiteral(TW_PROGRAM_DIR), QStringLiteral("twhlword"), 0, words.GetCount()),
              CWordTable::kNoLanguageSelected);
    tw::test::TempFolder folder;
    const QString programs = folder.filePath(QStringLiteral("Программы"));
    // Creates a folder that bears the database's name, so the path exists and is still no file.
    // The other name in this folder is never created and stands for the missing file. The Cyrillic
    // letters and the space show whether the path survives into the message unchanged.
    ASSERT_TRUE(QDir().mkpath(programs + QStringLiteral("/PipeMaterials.db")));
    struct Row
    {
        const char* name;
        QString database;
        CLoggerPair pair;
        const char* why;
    };
    const Row rows[] = {
        {"the file is missing", programs + QStringLiteral("/Pipe data.db"), Pair("1", "2"), "it does not exist"},
        {"a folder stands in its place", programs + QStringLiteral("/PipeMaterials.db"), Pair("2", "1"),
         "not a regular file"},
        {"the pair is found for the recording", programs + QStringLiteral("/Pipe data.db"), CLoggerPair(),
         "it does not exist"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString startUpText;
        EXPECT_FALSE(tw::document::RegisterPipeMaterialsDataSource(row.database, &startUpText));
        EXPECT_TRUE(startUpText.contains(row.database)) << "told at start-up: " << startUpText.toStdString();
        // The message service keeps earlier boxes from row to row, so the count is taken before
        // each opening and compared with one more.
        const qsizetype before = m_messages.shown().size();
        m_messages.expectMessage(row.database);
        EXPECT_EQ(Open(row.pair), nullptr);
        ASSERT_EQ(m_messages.shown().size(), before + 1) << "one box";
        const tw::ui::Message box = m_messages.shown().last();
        // The third row gives no loggers at all; the window then finds the pair itself, and the
        // box has to name 1 and 2 as if they had been given. Only the second row turns the order
        // round.
        const QByteArray loggers = row.pair.loggerA == "2" ? "2 and 1" : "1 and 2";
        EXPECT_EQ(box.text, QStringLiteral("Loggers %1 cannot be correlated: %2.")
                                .arg(QString::fromLatin1(loggers), PairRefusal::DatabaseUnreadable(row.database, QString::fromLatin1(row.why)).full));
        EXPECT_EQ(box.icon, tw::ui::MessageIcon::Error);
        EXPECT_TRUE(m_document->GetPipeNetwork().leakResults.isEmpty());
    }
    QString error;
    // The loop leaves a source registered that cannot be read. Registering the default file again
    // gives whatever runs afterwards a database that works.
    EXPECT_TRUE(tw::document::RegisterPipeMaterialsDataSource(tw::test::ScopedPipeDatabase::DefaultDatabaseFile(), &error))
        << error.toStdString();
}

// A band row the pair's material may have was refused: the window opened on
// the layout's path does not open, and one opened on a pipe of the worker's
// own correlates no more; each says why in a box, after the box that told of
// the row, and places no leak. A row whose material is no number may be
// any material's.
TEST_F(CorrelationWindowTest, APairWhoseBandRowWasRefusedIsNotCorrelatedOnAnyRoad)
{
    CWordTable& words = *m_settings.GetWordTable();
    ASSERT_EQ(words.ReadWordFile(QStringLiteral(TW_PROGRAM_DIR), QStringLiteral("twhlword"), 0, words.GetCount()),
              CWordTable::kNoLanguageSelected);
    // The window is opened while the fixture's database is still the one in use, so its own
    // correlation succeeds and stores a leak. The damaged database is installed only after that.
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationWorker& worker = frame->GetView()->GetProgressDialog()->GetWorker();
    // Giving the worker its length and velocity directly makes the next run independent of the
    // layout's path. The material stays 1, the one the accepted band rows belong to, so the third
    // row alone stands in the way.
    worker.SetPipe(kPipeLength, kVelocity, false, 1);
    // Opening has stored one leak result. With the list emptied here, the expectation at the end
    // shows that neither refused attempt added one.
    m_document->GetPipeNetwork().leakResults.clear();

    tw::test::TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("bands.db"));
    tw::test::MakeDatabase(file, tw::test::kEmptyPipeTables + QStringList {
        "INSERT INTO [Band Pass Filters] VALUES (1, 200, 800), (1, 400, 1500), ('copper', 200, 800)"});
    // Declared after the folder and therefore destroyed before it, so the database is released
    // before the folder that holds its file goes. The numbering in the expected reason counts from
    // 1: 'copper' is the third row inserted.
    const tw::test::ScopedPipeDatabase refusing(file);
    const QString why = QStringLiteral("table [Band Pass Filters] holds \"copper\" in column [Material] of row 3, "
                                       "which is not a number");
    const QString box = QStringLiteral("Loggers 1 and 2 cannot be correlated: %1.")
                            .arg(PairRefusal::DatabaseIncomplete(file, why).full);
    // Two boxes are expected from the first attempt, in this order: the one that tells of the row
    // and the one that refuses the pair. The second attempt expects the refusal alone, so the row
    // is told of once only.
    m_messages.expectMessage(QStringLiteral("[Band Pass Filters]"));
    m_messages.expectMessage(box);
    EXPECT_FALSE(frame->GetView()->Correlate(true)) << "on the worker's own pipe";
    frame->close();
    QCoreApplication::processEvents();
    m_messages.expectMessage(box);
    EXPECT_EQ(Open(), nullptr) << "on the layout's path";
    EXPECT_TRUE(m_document->GetPipeNetwork().leakResults.isEmpty());
    ASSERT_GE(m_messages.shown().size(), 3);
    EXPECT_EQ(m_messages.shown().last().text, box);
}

// The job's loggers change while the window is open (a rename, a download):
// its logger lists offer them as they are, the shown pair still chosen.
TEST_F(CorrelationWindowTest, TheLoggerListsFollowTheJobsLoggersKeepingThePair)
{
    // Opening on 2 -> 1 makes a list that keeps its index instead of its text show up. Before the
    // change "2" is at index 1; once "0" is put in front, index 1 is "1" and "2" has moved to 2.
    CCorrelationFrame* frame = Open(Pair("2", "1"));
    ASSERT_NE(frame, nullptr);
    AddLogger("0", std::vector<std::int16_t>(kSampleCount, 0), 700);
    // Adding a logger to the map tells nobody by itself here; the hint is what makes the open
    // window fill its lists again.
    m_document->UpdateAllViews(nullptr, CBellvaneDoc::kHintLoggersChanged);
    for (const auto& [list, chosen] : {std::pair{kFirstLoggerListId, "2"}, std::pair{kSecondLoggerListId, "1"}}) {
        const auto* combo = FindControl<QComboBox>(frame->GetSettingsBar(), list);
        QStringList offered;
        for (int index = 0; index < combo->count(); ++index)
            offered << combo->itemText(index);
        EXPECT_EQ(offered, QStringList({"0", "1", "2"})) << list;
        EXPECT_EQ(combo->currentText(), chosen) << list;
    }
    EXPECT_EQ(FindControl<QComboBox>(frame->GetSettingsBar(), kRecordingListId)->currentText(), QString(kKey));
}

// A pair chosen on the bar that cannot be correlated is refused with its
// reason, on Apply or on measuring the velocity, whatever recording was
// chosen with it; the lists then show again the pair and the recording the
// window shows, and Apply correlates that pair's recording once more.
TEST_F(CorrelationWindowTest, ARefusedPairChangeLeavesTheListsOnTheShownPair)
{
    // Logger 3 has to exist before the window opens, because setCurrentText on a list that is not
    // editable chooses an entry only if it is already offered.
    AddLogger("3", std::vector<std::int16_t>(kSampleCount, 0), 700);
    const QByteArray laterKey = "Mar 06 2026, 02:00:00AM";
    const SyntheticPair later = MakeDelayedPair(kSampleCount, kDelay, 0.5, 9u);
    m_document->GetLoggerMap().FindLogger("1")->SetRecording(laterKey, MakeRecording(later.recording1));
    m_document->GetLoggerMap().FindLogger("2")->SetRecording(laterKey, MakeRecording(later.recording2));
    // Opens on the later recording and not through Open, which uses kKey. The rows then choose
    // kKey on the bar, so a refused change has a recording to put back as well as a pair.
    CCorrelationFrame* frame = OpenCorrelationWindow(*m_template, *m_document, laterKey, Pair("1", "2"));
    ASSERT_NE(frame, nullptr);
    auto* first = FindControl<QComboBox>(frame->GetSettingsBar(), kFirstLoggerListId);
    auto* second = FindControl<QComboBox>(frame->GetSettingsBar(), kSecondLoggerListId);
    auto* recordings = FindControl<QComboBox>(frame->GetSettingsBar(), kRecordingListId);
    const auto listed = [recordings] {
        QStringList texts;
        for (int index = 0; index < recordings->count(); ++index)
            texts << recordings->itemText(index);
        return texts;
    };
    const QStringList bothRecordings{QString(kKey), QString(laterKey)};
    ASSERT_EQ(listed(), bothRecordings);
    ASSERT_EQ(recordings->currentText(), QString(laterKey));
    struct Row
    {
        const char* name;
        const char* first;
        const char* second;
        QString message;
        int command;
    };
    const Row rows[] = {
        {"no path on the layout", "1", "3", "No path between 1 and 3", kApplyId},
        {"the same logger twice", "2", "2", "Choose two different loggers", kApplyId},
        {"measured on no path", "3", "2", "No path between 3 and 2", kVelocityMeasureCommand},
    };
    // The rows share one window, so each starts from what the last refusal left behind. Lists that
    // were not put back would make the next row fail too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        first->setCurrentText(row.first);
        second->setCurrentText(row.second);
        recordings->setCurrentText(QString(kKey));
        m_messages.expectMessage(row.message);
        frame->ExecuteCommand(row.command);
        EXPECT_EQ(first->currentText().toStdString(), "1");
        EXPECT_EQ(second->currentText().toStdString(), "2");
        EXPECT_EQ(recordings->currentText().toStdString(), laterKey.toStdString());
        // The recordings offered may depend on the chosen pair, and logger 3 has only the earlier
        // one. After the refusal both have to be offered again, not just the right one chosen.
        EXPECT_EQ(listed(), bothRecordings);
        EXPECT_EQ(frame->GetView()->GetPair().loggerA.toStdString(), "1");
        EXPECT_EQ(frame->GetView()->GetPair().loggerB.toStdString(), "2");
        EXPECT_EQ(frame->GetView()->GetRecordingKey().toStdString(), laterKey.toStdString());
        EXPECT_EQ(frame->windowTitle().toStdString(), "Correlation ( 1 -> 2 )");
    }
    // The leak stored on opening carries the same label, so it is removed first; the entry found
    // afterwards can only come from this run.
    m_document->GetPipeNetwork().leakResults.clear();
    EXPECT_TRUE(frame->GetView()->Recalculate());
    ASSERT_EQ(m_document->GetPipeNetwork().leakResults.size(), 1);
    EXPECT_EQ(m_document->GetPipeNetwork().leakResults[0].label, laterKey);
}

// The velocity read-out's commands offer "Measure Velocity" once, on the
// toolbar and so in its overflow menu: before a measurement the read-out's
// button measures, after it the button shows the velocity and the other
// measures again.
TEST_F(CorrelationWindowTest, TheToolbarOffersMeasureVelocityOnce)
{
    CWordTable& words = *m_settings.GetWordTable();
    words.SetString(75, "Measure Velocity");
    words.SetString(76, "Velocity %.1f m/s");
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Hidden actions and those without a text, such as separators, are left out, so the list is
    // what a user can read on the toolbar. It is built anew on each call because texts and
    // visibility change with a measurement.
    const auto shownTexts = [frame] {
        QStringList texts;
        for (const QAction* action : frame->GetToolBar()->actions()) {
            if (action->isVisible() && !action->text().isEmpty())
                texts << action->text();
        }
        return texts;
    };
    EXPECT_EQ(shownTexts().count("Measure Velocity"), 1) << shownTexts().join(", ").toStdString();
    // The command measures first when no velocity is known yet, so the read-out is no longer 0
    // afterwards. The expected text has one decimal, as the pattern set for word 76 prescribes.
    ASSERT_TRUE(frame->ExecuteCommand(kVelocityShowCommand));
    ASSERT_NE(frame->GetMeasuredVelocity(), 0.0f);
    const QStringList measured = shownTexts();
    EXPECT_EQ(measured.count("Measure Velocity"), 1) << measured.join(", ").toStdString();
    EXPECT_TRUE(measured.contains(QStringLiteral("Velocity %1 m/s").arg(double(frame->GetMeasuredVelocity()), 0, 'f', 1)))
        << measured.join(", ").toStdString();
}

// After another pair is applied, the texts under the curve (the loggers,
// the length, the chosen peak's distances) stand on a clean background: the
// pane shows what it shows once drawn afresh, as after a resize, at every
// device pixel ratio of the screen.
TEST_F(CorrelationWindowTest, AfterAnotherPairIsAppliedTheStripUnderTheCurveShowsOnlyItsTexts)
{
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationPeakPane* pane = frame->GetView()->GetCurvePane();
    // The pane has shown the first pair's texts.
    pane->grab();
    // The reversed pair has the same pipe but other texts: the logger names and the peak's two
    // distances change places. Remains of the first drawing would therefore lie in the strip next
    // to the new texts.
    FindControl<QComboBox>(frame->GetSettingsBar(), kFirstLoggerListId)->setCurrentText("2");
    FindControl<QComboBox>(frame->GetSettingsBar(), kSecondLoggerListId)->setCurrentText("1");
    frame->ExecuteCommand(kApplyId);
    ASSERT_EQ(frame->GetView()->GetPair().loggerA, "2");
    const ChartRect band = pane->GetBottomBand();
    const QRect strip(band.left, band.top, band.Width(), band.Height());
    ASSERT_FALSE(strip.isEmpty());
    const QImage applied = PictureOf(*pane, strip);
    const QSize size = pane->size();
    // One pixel more in height forces a new drawing, and the grab in between makes sure it really
    // takes place at that size. The old size is restored before the comparison, since otherwise
    // the strip would lie elsewhere.
    pane->resize(size + QSize(0, 1));
    pane->grab();
    pane->resize(size);
    const QImage afresh = PictureOf(*pane, strip);
    ASSERT_EQ(applied.size(), afresh.size());
    EXPECT_EQ(DifferingPixels(applied, afresh), 0) << "of " << afresh.width() * afresh.height();
}

TEST_F(CorrelationWindowTest, EmptyPairTakesTheFirstPairWithTheRecordingAndAPath)
{
    // An empty pair leaves the choice to the window, and only 1 and 2 have both the recording and
    // a pipe between them.
    CCorrelationFrame* frame = Open(CLoggerPair());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetView()->GetPair().loggerA, "1");
    EXPECT_EQ(frame->GetView()->GetPair().loggerB, "2");
}

TEST_F(CorrelationWindowTest, RecordingsOfDifferentSampleRatesAreRefusedNamingBothRates)
{
    auto fast = MakeRecording(std::vector<std::int16_t>(kSampleCount, 1));
    // The rate is doubled to 9600 Hz before the recording is stored. Logger 3 also has no path to
    // logger 1, so the expected message shows that the differing rates are reported and not the
    // missing path.
    fast->params.sampleFrequency = 2 * kRate;
    CLoggerData* logger = nullptr;
    m_document->GetLoggerMap().GetOrAddLogger("3", logger);
    logger->SetRecording(kKey, fast);
    m_messages.expectMessage("logger 1 recorded at 4800 Hz, logger 3 at 9600 Hz");
    EXPECT_EQ(Open(Pair("1", "3")), nullptr);
    EXPECT_TRUE(m_document->GetPipeNetwork().leakResults.isEmpty());
}

TEST_F(CorrelationWindowTest, AMeasuredVelocityOnTheToolbarReplacesTheLayoutsUntilItIsHidden)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed page back";
    // The pipe as the layout has it is 20 % slower than the sound runs: the
    // velocity measured on the pair (length over the peak's delay) is the
    // one the leak is then placed with.
    m_document->GetPipeNetwork().pipes[0].soundVelocity = kVelocity * 0.8f;
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const CCorrelationWorker& worker = frame->GetView()->GetProgressDialog()->GetWorker();
    EXPECT_FLOAT_EQ(worker.GetSoundVelocity(), kVelocity * 0.8f);

    ASSERT_TRUE(frame->ExecuteCommand(kVelocityShowCommand));
    const float measured = frame->GetMeasuredVelocity();
    EXPECT_NEAR(measured, kPipeLength / (kDelay / float(kRate)), 1.0f);
    // Measuring alone does not place the leak anew; the velocity reaches the worker with the next
    // calculation. The same holds for hiding it again at the end.
    ASSERT_TRUE(frame->GetView()->Recalculate());
    EXPECT_FLOAT_EQ(worker.GetSoundVelocity(), measured);
    const auto result = worker.GetResult();
    ASSERT_TRUE(result && !result->GetPeaks().empty());
    // The position is taken from the result and not from a constant, because the test is about
    // agreement: the stored leak and the printed text have to show this same number.
    const float placed = result->GetPeaks().front().position;
    const QList<LeakResult>& stored = m_document->GetPipeNetwork().leakResults;
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FLOAT_EQ(stored.last().distanceFromA, placed) << "the job keeps what the window shows";
    tw::test::TempFolder folder;
    const QString pdf = folder.filePath("measured.pdf");
    ASSERT_TRUE(frame->GetView()->PrintToPdf(pdf));
    QByteArray placedText;
    CDataConvert::FormatLength(placed, placedText);
    EXPECT_TRUE(PdfText(pdf).contains(QString::fromLatin1(placedText))) << "the print-out lists the same leak";

    // The return to the layout's velocity is seen after a further calculation, when the worker is
    // given its pipe again.
    ASSERT_TRUE(frame->ExecuteCommand(kVelocityHideCommand));
    ASSERT_TRUE(frame->GetView()->Recalculate());
    EXPECT_FLOAT_EQ(worker.GetSoundVelocity(), kVelocity * 0.8f) << "hidden, the layout's velocity counts again";
}

TEST_F(CorrelationWindowTest, PanesCarryTheThresholdLineTheLagWindowAndCursorTexts)
{
    // Both settings are made before the window opens: one switches the line on, the other gives
    // its height in percent.
    m_settings.displayThresholdOnGraph = 1;
    m_settings.leakLocationRangeFrom = 60;
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationView* view = frame->GetView();
    const auto result = view->GetProgressDialog()->GetWorker().GetResult();
    ASSERT_NE(result, nullptr);

    const ChartYReferenceLine& line = view->GetCurvePane()->GetSeriesData()->yLines[0];
    EXPECT_TRUE(line.enabled);
    EXPECT_EQ(line.label, "60%");
    // The curve is drawn squared; the line stands where a 60 % peak would.
    const float level = result->GetThresholdLevel(60.0f);
    // Multiplying by the absolute value squares the level and keeps its sign, as a plain square
    // would turn a negative level positive. A level of 0.6 stands at 0.36.
    EXPECT_FLOAT_EQ(line.value, level * std::fabs(level));

    // The lag panes mark the lags the pipe cannot give: beyond the 80 ms the
    // sound takes from one logger to the other.
    const double pipeDelayMs = kPipeLength / kVelocity * 1000.0;
    // The lags the pipe can give run from -80 to +80 ms, so the unmarked stretch has to be 160 ms
    // wide. Points within three steps of either edge are not judged one by one, because the edge
    // falls between points; the total width below allows four steps for the same reason.
    for (int pane : {CCorrelationView::kSignedPane, CCorrelationView::kMagnitudePane}) {
        const ChartSeriesData* data = view->GetPane(pane)->GetSeriesData();
        ASSERT_NE(data, nullptr);
        // A series of count points has count - 1 steps between its first and last value; dividing
        // by count would shift the lag worked out for the far points.
        const double msPerPoint = (data->lastValue - data->firstValue) / (data->count - 1);
        int unmarked = 0;
        for (int point = 1; point < data->count; ++point) {
            const bool marked = data->flagWords[std::size_t(point)] & (1U << CCorrelationGraphBuilder::kMarkedFlagBit);
            const double lagMs = data->firstValue + point * msPerPoint;
            if (std::fabs(lagMs) < pipeDelayMs - 3 * msPerPoint)
                EXPECT_FALSE(marked) << pane << " lag " << lagMs;
            else if (std::fabs(lagMs) > pipeDelayMs + 3 * msPerPoint)
                EXPECT_TRUE(marked) << pane << " lag " << lagMs;
            unmarked += marked ? 0 : 1;
        }
        EXPECT_NEAR(unmarked * msPerPoint, 2 * pipeDelayMs, 4 * msPerPoint) << pane;
    }

    // Cursor texts: the delay of the point and, inside the pipe, its place.
    CCorrelationChartPane* lag = view->GetPane(CCorrelationView::kSignedPane);
    // At lag 0 the sound arrives at both loggers together, which puts the leak at (100 - 0) / 2 =
    // 50 m. The middle point may lie a step beside lag 0, so a text of 49 m and a fraction is
    // accepted as well.
    const int middle = lag->GetSeriesData()->count / 2;
    EXPECT_TRUE(lag->CursorText(middle).startsWith("Cursor: ")) << lag->CursorText(middle).toStdString();
    // Lag 0 is the middle of the pipe, give or take a point.
    const QString middleText = lag->CursorText(middle);
    EXPECT_TRUE(middleText.contains(" (49.") || middleText.contains(" (50.")) << middleText.toStdString();
    EXPECT_FALSE(lag->CursorText(1).contains("(")) << "the first lag lies beyond it";
    EXPECT_FALSE(view->GetCurvePane()->CursorText(10).isEmpty());
}

TEST_F(CorrelationWindowTest, ClosingTheWindowKeepsTheJob)
{
    // The frame is held by a QPointer because it may be destroyed during the test; the events are
    // processed so that a deletion put off by close takes place before the document is looked at.
    QPointer<CCorrelationFrame> frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_document);
    EXPECT_TRUE(m_document->HasView(&m_listener));
}

// The default correlation graph style (3-D filled line, 10) is the curve
// pane's graph type; choosing Points (8) in the options changes the next
// window's curve and leaves the open one as it is. The other panes keep the
// line their own data calls for.
TEST_F(CorrelationWindowTest, ANewWindowsCurveTakesTheDefaultGraphStyle)
{
    CCorrelationFrame* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetView()->GetCurvePane()->GetGraphType(), 10);

    m_settings.correlationGraphStyle = 8;
    CCorrelationFrame* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetView()->GetCurvePane()->GetGraphType(), 8);
    EXPECT_EQ(first->GetView()->GetCurvePane()->GetGraphType(), 10) << "an open window keeps its style";
    // The style applies to the distance curve alone: the signed, magnitude and coherence panes
    // stay at graph type 0 although the setting is 8.
    for (int pane : {CCorrelationView::kSignedPane, CCorrelationView::kMagnitudePane, CCorrelationView::kCoherencePane})
        EXPECT_EQ(second->GetView()->GetPane(pane)->GetGraphType(), 0) << pane;
}

TEST_F(CorrelationWindowTest, GraphTypeButtonsShowTheirPaneAndKeepBothBarsInStep)
{
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationView* view = frame->GetView();
    // The click goes to one bar and the state is read from the other, so the test fails if only
    // the clicked bar is updated. Auto Spectrum shows two panes at once, one for each logger, in
    // place of the curve.
    FindControl<QPushButton>(frame->GetGraphTypeBar(), kAutoSpectrumButtonId)->click();
    EXPECT_TRUE(FindControl<QPushButton>(frame->GetSettingsBar(), kAutoSpectrumButtonId)->isChecked());
    EXPECT_FALSE(FindControl<QPushButton>(frame->GetSettingsBar(), kDistanceButtonId)->isChecked());
    EXPECT_TRUE(view->GetPane(CCorrelationView::kSpectrumPane1)->isVisibleTo(view));
    EXPECT_TRUE(view->GetPane(CCorrelationView::kSpectrumPane2)->isVisibleTo(view));
    EXPECT_FALSE(view->GetCurvePane()->isVisibleTo(view));

    // Reading the bar keeps Auto Spectrum, which it does not read.
    int graphType = frame->GetGraphType();
    frame->ExchangeGraphType(true, graphType);
    EXPECT_EQ(graphType, kGraphAutoSpectrum);
}

TEST_F(CorrelationWindowTest, PrintsTheCorrelationPageLandscape)
{
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    tw::test::TempFolder folder;
    const QString pdf = folder.filePath("correlation.pdf");
    ASSERT_TRUE(frame->GetView()->PrintToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A landscape page is wider than high: its media box says so.
    const qsizetype box = bytes.indexOf("/MediaBox");
    ASSERT_GE(box, 0);
    // From a text such as "/MediaBox [0 0 842 595]" this cuts out what lies between the brackets
    // and splits it into four numbers, the third being the right edge and the fourth the top. If
    // the brackets are missing, value() gives an empty array and the count of four below is not
    // met.
    const QList<QByteArray> numbers = bytes.mid(box, 60).split('[').value(1).split(']').value(0).simplified().split(' ');
    ASSERT_EQ(numbers.size(), 4);
    EXPECT_GT(numbers[2].toDouble(), numbers[3].toDouble());
    EXPECT_TRUE(bytes.contains("/Subtype /Image")) << "the footer carries the logo";
    // Setting TW_KEEP_PRINT to a file path keeps a copy of the page for looking at. QFile::copy
    // does not overwrite, so a copy from an earlier run has to be removed first.
    if (qEnvironmentVariableIsSet("TW_KEEP_PRINT"))
        QFile::copy(pdf, qEnvironmentVariable("TW_KEEP_PRINT"));
}

TEST_F(CorrelationWindowTest, AWorkerMeasuredOffTheLayoutStillPrintsAndStoresOnThePairsPath)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed page back";
    // As the velocity wizard hands one over: its own length and velocity,
    // not the layout's, and already run.
    const SyntheticPair pair = MakeDelayedPair(kSampleCount, kDelay, 0.5, 7u);
    CCorrelationWorker worker(1, 0, 0, 3, false);
    worker.SetRecordings(std::make_shared<const std::vector<std::int16_t>>(pair.recording1),
                         std::make_shared<const std::vector<std::int16_t>>(pair.recording2), kSampleCount, kRate);
    worker.SetPipe(kPipeLength, kVelocity, false, 1);
    worker.SetBand(FrequencyBand(200, 1200));
    worker.StartWork();
    // The wait runs the event loop, through which the worker can report its end, for up to 60
    // seconds. The window must be given a finished worker, as the next expectation depends on no
    // new run being started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.GetResult() != nullptr; }, 60000));

    // With a worker passed in, the window shows that worker's result and does not correlate on
    // opening, so no leak is stored until Recalculate is called.
    CCorrelationFrame* frame = OpenCorrelationWindow(*m_template, *m_document, kKey, Pair("1", "2"), 1, &worker);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(m_document->GetPipeNetwork().leakResults.isEmpty()) << "a finished result is shown as it is";
    tw::test::TempFolder folder;
    const QString pdf = folder.filePath("pair.pdf");
    ASSERT_TRUE(frame->GetView()->PrintToPdf(pdf));
    EXPECT_TRUE(PdfText(pdf).contains("P1")) << "the pair's pipe is in the printed report";

    ASSERT_TRUE(frame->GetView()->Recalculate());
    ASSERT_FALSE(m_document->GetPipeNetwork().leakResults.isEmpty()) << "a rerun stores its leak on the path";
    // The offset is measured along the pipe the leak lies on. As the path is one pipe that starts
    // at logger 1, it equals the distance of 37.5 m from that logger.
    EXPECT_NEAR(m_document->GetPipeNetwork().leakResults.front().offset, kLeakPosition, kPositionTolerance);
}

TEST_F(CorrelationWindowTest, ReloadAfterAnOptionsChangeRecalculatesHiddenSeriesToo)
{
    const QByteArray later = "Mar 05 2026, 03:00:00AM";
    // The later recording holds the same samples as the first, so both series have their leak at
    // the same place and one expected position serves for both.
    const SyntheticPair pair = MakeDelayedPair(kSampleCount, kDelay, 0.5, 7u);
    m_document->GetLoggerMap().FindLogger("1")->SetRecording(later, MakeRecording(pair.recording1));
    m_document->GetLoggerMap().FindLogger("2")->SetRecording(later, MakeRecording(pair.recording2));
    m_settings.alwaysDisplayAllRecordings = 1;
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationPeakPane* pane = frame->GetView()->GetCurvePane();
    ASSERT_EQ(pane->SeriesSlots().size(), 2u);
    // Hides one of the two series without removing it: both slots remain and one is shown. This is
    // the state in which a reload of only the shown series would go unnoticed on the screen.
    frame->SetGraphCount(0);
    ASSERT_EQ(pane->ShownSlots().size(), 1u) << "one series shown, the other hidden";

    // Slower sound moves the leak: (100 m - 1000 m/s x 20 ms) / 2.
    m_document->GetPipeNetwork().pipes[0].soundVelocity = 1000.0f;
    m_document->SendViewMessage({CBellvaneDoc::kReloadCorrelationGraphsMessage, 0, 0});
    // The loop runs over SeriesSlots, which includes the hidden series, and not over ShownSlots. A
    // series left out of the reload would still have its marker at 37.5 m, well outside the
    // tolerance around 40 m.
    for (int slot : pane->SeriesSlots()) {
        CPeakMarkerList* markers = pane->GetMarkers(pane->GetSeries(slot));
        ASSERT_NE(markers, nullptr);
        ASSERT_GT(markers->GetCount(), 0);
        EXPECT_NEAR(markers->GetCurrentMarker()->position, 40.0f, kPositionTolerance) << "slot " << slot;
    }
}

TEST_F(CorrelationWindowTest, StereoPlaybackFileStopsAtTheShorterRecording)
{
    // Logger 2's recording is a second shorter than logger 1's.
    const SyntheticPair pair = MakeDelayedPair(kSampleCount, kDelay, 0.5, 7u);
    // Cuts 4800 samples, one second, off the end. The beginning is untouched, so the delay between
    // the two recordings stays 96 samples and the window still opens.
    const std::vector<std::int16_t> shorter(pair.recording2.begin(), pair.recording2.end() - kRate);
    m_document->GetLoggerMap().FindLogger("2")->SetRecording(kKey, MakeRecording(shorter));
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    tw::test::TempFolder folder;
    const QString path = folder.filePath("tidewhirl.wav");
    ASSERT_TRUE(frame->GetView()->WritePlaybackFile(CCorrelationView::kPlayBoth, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Skips the four letters of the chunk's name and its four-byte size to reach the format
    // fields. From there the channel count lies at 2, the sample rate at 4 and the byte rate at 8;
    // two channels of two bytes at 4801 samples give 19204 bytes per second.
    const qsizetype format = bytes.indexOf("fmt ") + 8;
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + format + 2), 2) << "channels";
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + format + 4), 4801u) << "samples per second";
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + format + 8), 19204u) << "bytes per second";
    // The chunk's size follows directly after its name. Four bytes for each moment in both
    // channels, times 96000 - 4800 = 91200, make 364800 bytes: the longer recording's last second
    // is left out and not filled up with silence.
    const qsizetype data = bytes.indexOf("data") + 4;
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + data), quint32(4 * (kSampleCount - kRate)));
}

// Stands in for a sound card: remembers what it was asked to play.
class FakePlayer : public tw::sound::SoundPlayer
{
public:
    // The flag decides whether play reports success, which lets a test take the road of a device
    // that does not start. The base class gets an empty audio device, as no real one is used.
    explicit FakePlayer(bool starts) : SoundPlayer(QAudioDevice()), m_starts(starts) {}
    // The request is recorded even when the start is refused, while playing turns true only on
    // success.
    bool play(const QByteArray& pcm, int channels, int samplesPerSecond) override
    {
        played = pcm.size();
        playedChannels = channels;
        rate = samplesPerSecond;
        playing = m_starts;
        return m_starts;
    }
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }

    qsizetype played = 0;
    int playedChannels = 0;
    int rate = 0;
    bool playing = false;

private:
    bool m_starts;
};

TEST_F(CorrelationWindowTest, PlaybackRunsTheCursorsAndRestsTheDeviceWatchWhileItPlays)
{
    CCorrelationFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CCorrelationView* view = frame->GetView();
    int suspended = 0;
    int resumed = 0;
    // The hooks are global and count in local variables by reference, so the previous ones are put
    // back on the last line before those variables go.
    const tw::sound::DeviceWatchHooks previous =
        tw::sound::SetDeviceWatchHooks({[&](const void*) { ++suspended; }, [&](const void*) { ++resumed; }});
    tw::test::TempFolder folder(true);

    // First the failing case: no cursor may run and the watch must not be suspended, because no
    // end of playback would come to resume it.
    auto silent = std::make_unique<FakePlayer>(false);
    view->SetSoundPlayer(std::move(silent));
    view->Play(CCorrelationView::kPlayBoth);
    EXPECT_FALSE(view->IsPlaybackTimerActive()) << "a sound that does not start moves nothing";
    EXPECT_EQ(suspended, 0);

    auto player = std::make_unique<FakePlayer>(true);
    // The view takes ownership of the player, so a plain pointer is kept to look at what it was
    // asked. It is valid as long as the view is not given another player.
    FakePlayer* sound = player.get();
    view->SetSoundPlayer(std::move(player));
    view->Play(CCorrelationView::kPlayBoth);
    EXPECT_TRUE(QFile::exists(folder.filePath("tidewhirl.wav")));
    EXPECT_EQ(sound->playedChannels, 2);
    EXPECT_EQ(sound->rate, 4801);
    // Two channels of two bytes over 96000 samples are 384000 bytes; here both recordings have
    // full length.
    EXPECT_EQ(sound->played, 4 * kSampleCount);
    EXPECT_TRUE(view->IsPlaybackTimerActive());
    EXPECT_TRUE(view->GetWavePane(1)->IsPlaying());
    EXPECT_TRUE(view->GetWavePane(2)->IsPlaying());
    EXPECT_EQ(suspended, 1);

    frame->ExecuteCommand(kStopPlaybackCommand);
    EXPECT_FALSE(view->IsPlaybackTimerActive());
    EXPECT_FALSE(sound->playing);
    EXPECT_FALSE(view->GetWavePane(1)->IsPlaying());
    EXPECT_EQ(resumed, 1);
    // Stopping when nothing plays must not resume the watch again, or suspensions and resumptions
    // would no longer balance.
    view->StopPlayback();
    EXPECT_EQ(resumed, 1) << "the watch resumes once";
    tw::sound::SetDeviceWatchHooks(previous);
}

TEST(CorrelationWavePane, CursorStopsPastTheLastSample)
{
    CCorrelationWavePane pane(nullptr);
    pane.resize(400, 200);
    int slot = -1;
    pane.AddSeries(CCorrelationGraphBuilder::MakeWaveformSeries(std::vector<qint16>(4801, 2047)), slot);
    pane.RebuildSeries(slot, true, true);
    // The clock reads its time in nanoseconds from this variable, so the test moves time by
    // assignment and needs no waiting. The clock is started while it stands at 0, and later values
    // count as time elapsed since then.
    qint64 now = 0;
    pane.SetPlaybackClock(tw::sound::PlaybackClock([&now] { return now; }));
    pane.StartPlaybackClock();
    now = 500'000'000; // half a second: sample 2400 of 4801
    EXPECT_TRUE(pane.UpdatePlaybackCursor());
    now = 1'000'000'000;
    // After a full second the cursor would be at sample 4801, one past the last index of 4801
    // samples. The call answers false and ends the playing state by itself, without a separate
    // stop.
    EXPECT_FALSE(pane.UpdatePlaybackCursor()) << "the second's last sample is 4800";
    EXPECT_FALSE(pane.IsPlaying());
}

TEST(CorrelationGraphBuilder, OutOfBracketsPointsLieWithinThePercentOfEitherLogger)
{
    // Five percent of 768 points is 38.4. That flags points 1 to 38 at one end and 730 to 767 at
    // the other, 38 on each side; point 0 is left unflagged.
    const std::vector<bool> flagged = CCorrelationGraphBuilder::OutOfBracketsPoints(768, 5.0f);
    for (int point = 0; point < 768; ++point) {
        const bool expected = (point >= 1 && point <= 38) || point >= 730;
        EXPECT_EQ(flagged[std::size_t(point)], expected) << point;
    }
}

TEST(PeakMarkerList, LagPlotPointIsRoundedAwayFromTheCentre)
{
    // With lags of -100 to 100 across 100 pixels, lag 0 lies at 50 and -10.2 at 44.9, which
    // becomes 44; +10.2 lies at 55.1 and becomes 56. Rounding both outwards keeps them 6 pixels
    // from the centre on either side, and the 1 added is the same for both.
    EXPECT_EQ(CPeakMarkerList::LagPlotPoint(-10.2, 100, 100.0), 44 + 1);
    EXPECT_EQ(CPeakMarkerList::LagPlotPoint(10.2, 100, 100.0), 56 + 1);
}

// Tests the frame's settings bar alone, without a document or a correlation. The frame is a member
// and so is constructed before SetUp installs the settings, which is why its choices are filled
// there, after the words they show are set. It is declared last and is destroyed before the
// settings.
class SettingsBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.LoadDefaultsAndConfig();
        SetAppSettings(&m_settings);
        m_settings.GetWordTable()->SetString(246, "None");
        m_settings.GetWordTable()->SetString(245, "High");
        m_frame.FillChoices();
    }
    void TearDown() override { SetAppSettings(nullptr); }

    QComboBox* List(int id) { return FindControl<QComboBox>(m_frame.GetSettingsBar(), id); }
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(m_frame.GetSettingsBar(), id); }

    tw::settings::MemoryRegistry m_registry;
    CAppSettings m_settings{m_registry};
    CCorrelationFrame m_frame;
};

TEST_F(SettingsBarTest, ExchangesItsChoicesBothWays)
{
    qint16 overlap = 25;
    // Index -1 means no entry is chosen. Reading then has to answer false and leave the caller's
    // value alone, so the 25 is still there afterwards.
    List(kOverlapListId)->setCurrentIndex(-1);
    EXPECT_FALSE(m_frame.ExchangeOverlap(true, kOverlapListId, overlap)) << "no entry chosen";
    EXPECT_EQ(overlap, 25);
    Edit(kUpperEditId)->setText("1234");
    // One unreadable field makes the whole exchange answer false, but does not stop it: the upper
    // limit of 1234 still arrives in the band.
    EXPECT_FALSE(m_frame.ExchangeSettings(true)) << "the overlap failed, the rest was read";
    EXPECT_EQ(m_frame.GetBand().high, 1234);

    List(kOverlapListId)->setCurrentIndex(2);
    // The list has no entry for 30, so writing fails and the earlier choice, index 2, stays.
    // Reading it back then gives that entry's value, 50, and replaces the 30.
    overlap = 30;
    EXPECT_FALSE(m_frame.ExchangeOverlap(false, kOverlapListId, overlap));
    EXPECT_EQ(List(kOverlapListId)->currentIndex(), 2);
    EXPECT_TRUE(m_frame.ExchangeOverlap(true, kOverlapListId, overlap));
    EXPECT_EQ(overlap, 50);

    Edit(kUpperEditId)->setText("no number");
    // Unlike an unchosen overlap, a text that is no number does not count as a failure: the
    // exchange answers true and the limit keeps its last valid value.
    EXPECT_TRUE(m_frame.ExchangeSettings(true));
    EXPECT_EQ(m_frame.GetBand().high, 1234) << "text that is no number leaves the limit";

    // Values set on the frame reach the lists only with the exchange in the writing direction,
    // which is what false asks for.
    m_frame.SetWindowType(0);
    m_frame.SetResolution(1);
    m_frame.ExchangeSettings(false);
    EXPECT_EQ(List(kWindowTypeListId)->currentText(), "None");
    EXPECT_EQ(List(kResolutionListId)->currentText(), "High");
    EXPECT_EQ(List(kActiveFilterListId)->count(), 6);
}

TEST_F(SettingsBarTest, ToolTipsComeFromTheWordTableCutTo79Characters)
{
    // The word is 100 characters long, so 21 are cut off. A command without a tool tip, such as
    // 12345, is answered with false.
    m_settings.GetWordTable()->SetString(324, QByteArray(100, 'x'));
    QString text;
    ASSERT_TRUE(m_frame.OnToolTipText(kZoomXCommand, text));
    EXPECT_EQ(text.size(), 79);
    EXPECT_FALSE(m_frame.OnToolTipText(12345, text));
}

}
