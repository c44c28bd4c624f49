#include "ShellFixture.h"
#include "fixtures/Picture.h"

#include "app/ui/CountdownWnd.h"
#include "app/ui/DownloadWarningDlg.h"
#include "app/ui/MainFrame.h"
#include "common/AppSettings.h"
#include "comms/FrameCodec.h"
#include "comms/ui/ConfigureRecordingSetDnldDlg.h"
#include "comms/ui/DownloadRecordingSetsDlg.h"
#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/TextExports.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace tw::test {
namespace {

constexpr int kCommandDownloadAllRecordings = 290;

// The program with loggers behind COM1: the simulator on a pseudo-terminal
// that the settings' port map names.
class ShellWithRecordings : public ShellTest
{
protected:
    void StartLoggers(LinkMode mode, SimSuitcase suitcase, int sensorType)
    {
        SimOptions options;
        options.mode = mode;
        options.blockType = BlockType::Data16;
        options.blockSize = 4096;
        options.ackTimeoutMs = 300;
        m_simulator = std::make_unique<CLoggerSimulator>(options);
        m_simulator->AddSuitcase(std::move(suitcase));
        QString error;
        ASSERT_TRUE(m_terminal.Open(&error)) << error.toStdString();
        m_simulator->Start(m_terminal.MasterFd());
        m_registry.setValue("Tarvek Technologies", "Tidewhirl", "Comms Port Map", "COM1",
                            tw::settings::RegistryValue::string(QFile::encodeName(m_terminal.SlavePath())));
        ASSERT_TRUE(QDir(m_folder.path()).mkpath("jobs"));
        WriteConfig([&](CAppSettings& settings) {
            settings.sensorType = sensorType;
            settings.portNumber = 1;
            settings.baudRate = 115200;
            settings.defaultOpenPath = QFile::encodeName(m_folder.filePath("jobs"));
            settings.exportFolder = QFile::encodeName(m_folder.path());
            settings.automaticallyPerformExhaustiveCorrelation = 0;
        });
    }

    void TearDown() override
    {
        if (m_simulator)
            m_simulator->Stop();
    }

    // Every recording of the simulator's loggers (as recording set `set` of a
    // USB suitcase left them) is in the job, sample for sample.
    void ExpectSimulatorRecordings(const CLoggerMap& loggers, std::uint8_t suitcase, int positions, int set = 1)
    {
        for (int position = 1; position <= positions; ++position) {
            const SimLogger sim = *m_simulator->LoggerInSet(suitcase, position, set);
            const CLoggerData* logger = loggers.FindLogger(sim.header.loggerId);
            ASSERT_NE(logger, nullptr) << sim.header.loggerId.toStdString();
            ASSERT_EQ(logger->GetRecordingCount(), int(sim.recordings.size()));
            for (std::size_t k = 0; k < sim.recordings.size(); ++k) {
                const auto recording
                    = logger->GetRecording(CDataConvert::FormatDateText(sim.header.directory[k].softwareClockStart));
                ASSERT_NE(recording, nullptr);
                EXPECT_EQ(recording->GetSamples(), std::vector<qint16>(sim.recordings[k].begin(), sim.recordings[k].end()));
            }
        }
    }

    CPseudoTerminal m_terminal;
    std::unique_ptr<CLoggerSimulator> m_simulator;
};

// A suitcase whose loggers hold recordings of an even number of samples
// (the packing carries whole pairs), in `sets` recording sets a day apart.
SimSuitcase recordingSuitcase(int loggers, HeaderLayout layout, std::array<std::uint8_t, 4> version = {0, 1, 1, 3},
                              int sets = 1)
{
    SimSuitcase suitcase = SimSuitcase::Example(1, loggers, layout, version, sets);
    for (auto& [position, logger] : suitcase.loggers)
        logger = SimLogger::Example(logger.header.loggerId, layout, 16 + position, 2, 1200);
    return suitcase;
}

// A USB suitcase that recorded two sets a day apart.
SimSuitcase twoSetSuitcase(int loggers)
{
    return recordingSuitcase(loggers, HeaderLayout::StoredV3, {0, 1, 1, 3}, 2);
}

// Clicks a dialog's OK button.
void clickAccept(QDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return QTest::mouseClick(button, Qt::LeftButton);
    }
    ADD_FAILURE() << "no OK button";
}

// Accepts the recording sets dialog when it shows.
class AcceptSets
{
public:
    AcceptSets()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<CDownloadRecordingSetsDlg*>(QApplication::activeModalWidget())) {
                ++shown;
                dialog->OnOK();
            }
        });
        m_timer.start(20);
    }
    int shown = 0;

private:
    QTimer m_timer;
};

TEST_F(ShellWithRecordings, TheDownloadCommandPutsTheLoggersRecordingsIntoTheJobWhichSavesAndReopensEqual)
{
    StartLoggers(LinkMode::Chained, recordingSuitcase(2, HeaderLayout::StoredLong), 2);
    ASSERT_TRUE(Start());
    ASSERT_NE(GetCurrentDocument(), nullptr);
    // The toolbar's button is there and usable while a job is open.
    App().GetCommands().updateAll();
    QAction* button = App().GetCommands().findAction(kCommandDownloadAllRecordings);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(App().GetMainFrame()->ToolBar()->actions().contains(button));
    button->trigger();
    CBellvaneDoc* job = GetCurrentDocument();
    ExpectSimulatorRecordings(job->GetLoggerMap(), 1, 2);
    EXPECT_TRUE(job->IsModified());

    const QString path = m_folder.filePath("downloaded.twd");
    ASSERT_TRUE(job->DoSave(path, true));
    ASSERT_NE(App().OpenDocumentFile(path), nullptr);
    ExpectSimulatorRecordings(GetCurrentDocument()->GetLoggerMap(), 1, 2);
}

// Two sets, the second given a file name of the user's in the configure
// dialog: each set's recordings land in their own job file.
TEST_F(ShellWithRecordings, EachRecordingSetOfAUsbSuitcaseBecomesAJobFile)
{
    StartLoggers(LinkMode::Usb, twoSetSuitcase(2), 3);
    ASSERT_TRUE(Start());
    // The user's hand: picks the second set, configures its file, looks at
    // the list and confirms it.
    int step = 0;
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* sets = qobject_cast<CDownloadRecordingSetsDlg*>(modal);
        auto* configure = qobject_cast<CConfigureRecordingSetDnldDlg*>(modal);
        if (step == 0 && sets) {
            ++step;
            ASSERT_EQ(sets->List()->topLevelItemCount(), 2);
            sets->List()->setCurrentItem(sets->List()->topLevelItem(1));
            // Clicked from the event loop: the configure dialog runs modal.
            QTimer::singleShot(0, sets, [sets] { QTest::mouseClick(sets->ConfigureButton(), Qt::LeftButton); });
        } else if (step == 1 && configure) {
            ++step;
            configure->FileEdit()->setText(QStringLiteral("Site B"));
            clickAccept(*configure);
        } else if (step == 2 && sets) {
            ++step;
            EXPECT_TRUE(sets->List()->topLevelItem(1)->text(2).endsWith(QLatin1String("/site b.twd")));
            EXPECT_TRUE(tw::test::SavePicture(*sets, QStringLiteral("download-recording-sets-run")));
            clickAccept(*sets);
        }
    });
    hand.start(20);
    EXPECT_TRUE(App().GetMainFrame()->DownloadAllRecordings());
    hand.stop();
    EXPECT_EQ(step, 3);
    const QStringList files = QDir(m_folder.filePath("jobs")).entryList({"*.twd"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files, (QStringList{"26_03_05_02_00_00.twd", "site b.twd"}));
    // The last set's job is the one left open, as saved.
    EXPECT_EQ(GetCurrentDocument()->GetPathName(), m_folder.filePath("jobs/site b.twd"));
    EXPECT_FALSE(GetCurrentDocument()->IsModified());
    for (int set = 1; set <= 2; ++set) {
        SCOPED_TRACE(set);
        ASSERT_NE(App().OpenDocumentFile(m_folder.filePath("jobs/" + files[set - 1])), nullptr);
        const CLoggerMap& loggers = GetCurrentDocument()->GetLoggerMap();
        ExpectSimulatorRecordings(loggers, 1, 2, set);
    }
}

// A download that fails part way keeps what arrived before the failure: the
// job is marked, so that closing it asks, its windows are told and the
// recordings' levels are checked; no survey sweep is built and the task
// sequence stops.
TEST_F(ShellWithRecordings, ADownloadThatFailsPartWayKeepsWhatArrivedInTheMarkedJob)
{
    SimSuitcase suitcase = recordingSuitcase(2, HeaderLayout::StoredV3);
    // The level check reports the first logger's flat first recording.
    std::vector<std::uint16_t>& flat = suitcase.Logger(1)->recordings[0];
    std::fill(flat.begin(), flat.end(), std::uint16_t(2048));
    StartLoggers(LinkMode::Usb, suitcase, 3);
    WriteConfig([](CAppSettings& settings) { settings.autoGenerateSurveySweepWhenNoLayout = 1; });
    // The second logger's memory image arrives a byte short.
    m_simulator->InjectFault(SimFault::ShortImage, 1);
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    UpdateRecorder views;
    job->AddView(&views);
    m_unexpectedBoxes.expectMessage("The memory of suitcase 1, position 2 could not be read")
        .expectMessage("The recording of logger 10017 at Mar 05 2026, 02:00:00AM is flat");
    CMainFrame& frame = *App().GetMainFrame();
    EXPECT_FALSE(frame.RunTaskStep(CMainFrame::kTaskDownloadRecordings));
    EXPECT_EQ(views.hints, QList<qintptr>{1});
    job->RemoveView(&views);
    EXPECT_TRUE(job->IsModified());
    ExpectSimulatorRecordings(job->GetLoggerMap(), 1, 1);
    EXPECT_EQ(job->GetLoggerMap().FindLogger("10018")->GetRecordingCount(), 0);
    EXPECT_FALSE(job->GetPipeNetwork().HasPipes());
    m_unexpectedBoxes.expectMessage("Save changes", tw::ui::IDCANCEL);
    EXPECT_FALSE(App().CloseAllJobs());
    job->SetModifiedFlag(false);
}

// On a chained suitcase the headers, recording lists and temperature logs
// read before a temperature log that cannot be read stay in the job.
TEST_F(ShellWithRecordings, HeadersAndTemperatureLogsReadBeforeAFailureStayInTheMarkedJob)
{
    SimSuitcase suitcase = recordingSuitcase(2, HeaderLayout::StoredLong);
    suitcase.Logger(2)->temperatureRing.resize(6000);
    StartLoggers(LinkMode::Chained, suitcase, 2);
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    m_unexpectedBoxes.expectMessage("The temperatures of suitcase 1, position 2, logger 10018 could not be read");
    EXPECT_FALSE(App().GetMainFrame()->DownloadAllRecordings());
    EXPECT_TRUE(job->IsModified());
    const CLoggerData* first = job->GetLoggerMap().FindLogger("10017");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->header.siteText, m_simulator->Logger(1, 1)->header.siteText);
    EXPECT_EQ(first->jobFlag1, 1);
    EXPECT_EQ(first->temperatureLog.endTime, m_simulator->Logger(1, 1)->header.headerTime);
    EXPECT_EQ(first->GetRecordingCount(), 0);
    job->SetModifiedFlag(false);
}

// A recording set whose download fails part way keeps the job file chosen
// for it: automatic saving writes what arrived there, otherwise the job
// stays open under that name, marked, and is written only when saved.
TEST_F(ShellWithRecordings, ASetThatFailsPartWayKeepsItsJobFileName)
{
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave);
        StartLoggers(LinkMode::Usb, twoSetSuitcase(2), 3);
        WriteConfig([autoSave](CAppSettings& settings) { settings.automaticallySaveAfterMajorOperations = autoSave; });
        // Images 0 and 1 are the first set's, 2 and 3 the second's.
        m_simulator->InjectFault(SimFault::ShortImage, 3);
        ASSERT_TRUE(Start());
        AcceptSets accept;
        m_unexpectedBoxes.expectMessage("The memory of suitcase 1, position 2 could not be read");
        EXPECT_FALSE(App().GetMainFrame()->DownloadAllRecordings());
        const QString first = m_folder.filePath("jobs/26_03_05_02_00_00.twd");
        const QString second = m_folder.filePath("jobs/26_03_06_02_00_00.twd");
        CBellvaneDoc* job = GetCurrentDocument();
        EXPECT_EQ(job->GetPathName(), second);
        EXPECT_EQ(job->IsModified(), !autoSave);
        ExpectSimulatorRecordings(job->GetLoggerMap(), 1, 1, 2);
        EXPECT_TRUE(QFile::exists(first));
        EXPECT_EQ(QFile::exists(second), autoSave);
        if (!autoSave) {
            m_unexpectedBoxes.expectMessage("Save changes", tw::ui::IDYES);
            EXPECT_TRUE(App().CloseAllJobs());
        }
        ASSERT_NE(App().OpenDocumentFile(second), nullptr);
        ExpectSimulatorRecordings(GetCurrentDocument()->GetLoggerMap(), 1, 1, 2);
        EXPECT_EQ(GetCurrentDocument()->GetLoggerMap().FindLogger("10018"), nullptr) << "its memory never arrived";
        Stop();
        m_simulator->Stop();
        m_terminal.Close();
        QDir(m_folder.filePath("jobs")).removeRecursively();
    }
}

TEST_F(ShellWithRecordings, CancelAtTheSaveQuestionOfTheUsersJobClosesNothing)
{
    StartLoggers(LinkMode::Usb, twoSetSuitcase(1), 3);
    ASSERT_TRUE(Start());
    CBellvaneDoc* own = GetCurrentDocument();
    own->SetModifiedFlag(true);
    AcceptSets accept;
    m_unexpectedBoxes.expectMessage("Save changes", tw::ui::IDCANCEL);
    EXPECT_FALSE(App().GetMainFrame()->DownloadAllRecordings());
    EXPECT_EQ(GetCurrentDocument(), own);
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1);
    EXPECT_TRUE(QDir(m_folder.filePath("jobs")).entryList({"*.twd"}).isEmpty());
    own->SetModifiedFlag(false);
}

TEST_F(ShellWithRecordings, StoreLatchWritesTheCounterFilesOnceWithTheirHeadingThenAppends)
{
    StartLoggers(LinkMode::Chained, recordingSuitcase(2, HeaderLayout::StoredLong), 2);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(Start({"StoreLatch"}));
        EXPECT_TRUE(App().HasEnded());
        EXPECT_EQ(App().ExitCode(), kExitDone);
        Stop();
    }
    const QList<QByteArray> lines = m_folder.read(tw::document::kLoggerCounterFileName).split('\n');
    ASSERT_EQ(lines.size(), 4);  // the heading, a line per run, the end
    EXPECT_TRUE(lines[0].startsWith("Logger_ID;Sync_Counter;"));
    EXPECT_TRUE(lines[1].startsWith("10017;"));
    EXPECT_TRUE(lines[2].startsWith("10017;"));
    EXPECT_EQ(m_folder.read(tw::document::kCounterReportFileName).count("Logger ID: 10018"), 2);
    // Each run's temperature table lies beside them, no name asked for.
    EXPECT_GE(QDir(m_folder.path()).entryList({"Tidewhirl Temperatures *.txt"}).size(), 1);
}

// USB suitcases cannot answer the read-back of a store-latch run: it fails
// with a line saying so, writes no counters and exits with a failure.
TEST_F(ShellWithRecordings, StoreLatchOnUsbSuitcasesFailsWithoutWritingStamps)
{
    StartLoggers(LinkMode::Usb, recordingSuitcase(2, HeaderLayout::StoredV3), 3);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Start({"StoreLatch"}));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(App().HasEnded());
    EXPECT_NE(App().ExitCode(), kExitDone);
    EXPECT_NE(errors.find("Suitcases on USB are read with a download"), std::string::npos) << errors;
    EXPECT_FALSE(QFile::exists(m_folder.filePath(tw::document::kLoggerCounterFileName)));
    EXPECT_FALSE(QFile::exists(m_folder.filePath(tw::document::kCounterReportFileName)));
}


TEST_F(ShellWithRecordings, TheDownloadTaskWarnsWhileARecordingIsScheduledAndDownloadsOnlyWhenTold)
{
    StartLoggers(LinkMode::Chained, recordingSuitcase(2, HeaderLayout::StoredLong), 2);
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    CLoggerData* scheduled = nullptr;
    job->GetLoggerMap().GetOrAddLogger("900", scheduled);
    scheduled->header.schedule[0] = {4800 * 8, 252, 9, 384, QDateTime::currentDateTime().addDays(1)};
    CMainFrame& frame = *App().GetMainFrame();
    frame.Countdown()->Refresh();

    for (const bool download : {false, true}) {
        int warnings = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* warning = qobject_cast<CDownloadWarningDlg*>(QApplication::activeModalWidget())) {
                ++warnings;
                download ? warning->accept() : warning->reject();
            }
        });
        answer.start(20);
        // Downloaded, the sequence goes on to correlate, which first offers
        // a layout for loggers that have none.
        ScriptedMessages messages;
        if (download)
            messages.expectMessage("There is no pipe layout", tw::ui::IDNO);
        EXPECT_EQ(frame.RunTaskStep(CMainFrame::kTaskDownloadRecordings), download);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(frame.GetCurrentTaskStep(), CMainFrame::kTaskDownloadRecordings);
        const CLoggerData* first = job->GetLoggerMap().FindLogger(m_simulator->Logger(1, 1)->header.loggerId);
        if (download)
            ExpectSimulatorRecordings(job->GetLoggerMap(), 1, 2);
        else
            EXPECT_TRUE(first == nullptr || first->GetRecordingCount() == 0) << "cancelled, nothing is downloaded";
    }
}

}
}
