#include "app/ui/RecordingDownloadDlg.h"
#include "fixtures/Picture.h"

#include "LoggerDialogFixture.h"
#include "app/ui/MainFrame.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>

namespace tw::test {
namespace {

constexpr char kReadDone[] = "The loggers were read successfully.";

class RecordingDownload : public LoggerDialogTest
{
protected:
    // The loggers of the sensor type, each holding `recordings` recordings
    // of 600 samples.
    void StartWithRecordings(int sensorType, int recordings)
    {
        StartWithLoggers(sensorType);
        for (int position = 1; position <= 2; ++position) {
            m_simulator->ChangeLogger(SuitcaseOf(sensorType), position, [&](SimLogger& logger) {
                logger = SimLogger::Example(logger.header.loggerId, LayoutOf(sensorType), 16 + position, recordings,
                                            600);
            });
        }
    }

    static QStringList TabTexts(const CRecordingDownloadDlg& dialog)
    {
        QStringList texts;
        for (int k = 0; k < dialog.Tabs()->count(); ++k)
            texts << dialog.Tabs()->tabText(k);
        return texts;
    }

    static QStringList RowTexts(const CRecordingDownloadDlg& dialog, int row)
    {
        QStringList texts;
        const QTreeWidgetItem* item = dialog.List()->topLevelItem(row);
        for (int column = 0; item && column < dialog.List()->columnCount(); ++column)
            texts << item->text(column);
        return texts;
    }

    // The recording numbers the loggers were asked for with 'U', from `from` on.
    QList<int> DownloadedNumbers(std::size_t from) const
    {
        QList<int> numbers;
        const std::vector<SimCommand> commands = m_simulator->Commands();
        for (std::size_t k = from; k < commands.size(); ++k) {
            if (commands[k].letter == 'U')
                numbers << (commands[k].parameters.isEmpty() ? -1 : int(std::uint8_t(commands[k].parameters[0])));
        }
        return numbers;
    }

    const CLoggerData* JobLogger(int position) const
    {
        return GetCurrentDocument()->GetLoggerMap().FindLogger(SimulatedLogger(position).header.loggerId);
    }

    // Runs the dialog on the current job; `act` while it shows.
    int RunDialog(const std::function<void(CRecordingDownloadDlg&)>& act)
    {
        WhenShown<CRecordingDownloadDlg>([act](CRecordingDownloadDlg& dialog) {
            act(dialog);
            dialog.accept();
        });
        CRecordingDownloadDlg dialog(GetCurrentDocument());
        return dialog.DoModal();
    }
};

// Each sensor type reads the loggers' lists of recordings when the dialog
// opens; a tab per logger whose list it read lists its recordings, one row
// per parameter record. Suitcases on USB keep their lists inside their memory images,
// so there the read ends in the job's error and the dialog never shows.
TEST_F(RecordingDownload, ReadsEachLoggersListOfRecordingsWhenItOpens)
{
    struct Case {
        int sensorType;
        QByteArray opening;  // the commands the loggers saw
    };
    const QList<Case> cases = {{0, "RHHhh"}, {2, "RIPHHhh"}, {3, "RIPm"}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.sensorType);
        StartWithRecordings(row.sensorType, 3);
        // A list a job read before, from a logger that may be gone, is not
        // this job's.
        CLoggerData* earlier = nullptr;
        GetCurrentDocument()->GetLoggerMap().GetOrAddLogger("777", earlier);
        earlier->jobFlag1 = 1;
        bool shown = false;
        if (row.sensorType == 3) {
            m_unexpectedBoxes.expectMessage("read with a download");
        } else {
            m_unexpectedBoxes.expectMessage(kReadDone);
        }
        const int result = RunDialog([&](CRecordingDownloadDlg& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), "Recording Download");
            EXPECT_EQ(TabTexts(dialog),
                      (QStringList{SimulatedLogger(1).header.loggerId, SimulatedLogger(2).header.loggerId}));
            EXPECT_EQ(dialog.List()->topLevelItemCount(), 3);
            EXPECT_EQ(dialog.List()->headerItem()->text(2), "Sample frequency (Hz)");
            const CRecordingParams& second = SimulatedLogger(1).header.directory[1];
            EXPECT_EQ(RowTexts(dialog, 1), (QStringList{"2", CDataConvert::FormatDateText(second.softwareClockStart),
                                                        "4800Hz", "600",
                                                        QStringLiteral("%1Hz").arg(CDataConvert::NotchCodeToHz(252)),
                                                        "2048Hz"}));
            dialog.Tabs()->setCurrentIndex(1);
            const CRecordingParams& other = SimulatedLogger(2).header.directory[2];
            EXPECT_EQ(RowTexts(dialog, 2).value(1), CDataConvert::FormatDateText(other.softwareClockStart));
            tw::test::SavePicture(dialog, QStringLiteral("dlg-recording-download-%1").arg(row.sensorType));
        });
        EXPECT_EQ(Letters(), row.opening);
        EXPECT_EQ(shown, row.sensorType != 3);
        EXPECT_EQ(result, row.sensorType == 3 ? 0 : tw::ui::IDOK);
        EXPECT_FALSE(GetCurrentDocument()->IsModified()) << "reading the lists downloads nothing";
        Stop();
        m_simulator->Stop();
        m_terminal.Close();
    }
}

// Rows 2 and 5 chosen: the temperature logs, then parameter records 1 and 4
// of every connected logger; the recordings land in the job, which is
// marked changed, and the dialog stays open for more.
TEST_F(RecordingDownload, TheSelectedRowsAreDownloadedFromEveryLoggerIntoTheJob)
{
    StartWithRecordings(2, 6);
    m_unexpectedBoxes.expectMessage(kReadDone).expectMessage(kReadDone);
    RunDialog([&](CRecordingDownloadDlg& dialog) {
        QAction* download = dialog.ContextMenu()->actions().value(0);
        ASSERT_NE(download, nullptr);
        EXPECT_EQ(download->text(), "Recording Download");
        EXPECT_EQ(download->data().toInt(), CRecordingDownloadDlg::kCommandDownloadSelected);
        emit dialog.ContextMenu()->aboutToShow();
        EXPECT_FALSE(download->isEnabled()) << "no row chosen";
        // Chosen from the bottom up: the records still go in ascending order.
        dialog.List()->topLevelItem(4)->setSelected(true);
        dialog.List()->topLevelItem(1)->setSelected(true);
        emit dialog.ContextMenu()->aboutToShow();
        EXPECT_TRUE(download->isEnabled());
        const std::size_t before = CommandCount();
        download->trigger();
        EXPECT_EQ(Letters(before), "TTUUUU");
        EXPECT_EQ(DownloadedNumbers(before), (QList<int>{1, 4, 1, 4}));
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
    for (int position = 1; position <= 2; ++position) {
        const SimLogger sim = SimulatedLogger(position);
        const CLoggerData* logger = JobLogger(position);
        ASSERT_NE(logger, nullptr);
        EXPECT_EQ(logger->GetRecordingCount(), 2);
        for (const int k : {1, 4}) {
            const auto recording = logger->GetRecording(CDataConvert::FormatDateText(sim.header.directory[k].softwareClockStart));
            ASSERT_NE(recording, nullptr);
            EXPECT_EQ(recording->GetSamples(),
                      std::vector<qint16>(sim.recordings[std::size_t(k)].begin(), sim.recordings[std::size_t(k)].end()));
        }
    }
}

// A double click downloads the row it lands on: row k is record k - 1.
TEST_F(RecordingDownload, ADoubleClickDownloadsItsRow)
{
    StartWithRecordings(0, 3);
    m_unexpectedBoxes.expectMessage(kReadDone).expectMessage(kReadDone);
    RunDialog([&](CRecordingDownloadDlg& dialog) {
        const std::size_t before = CommandCount();
        QTreeWidgetItem* third = dialog.List()->topLevelItem(2);
        dialog.List()->setCurrentItem(third);
        emit dialog.List()->itemDoubleClicked(third, 0);
        EXPECT_EQ(DownloadedNumbers(before), (QList<int>{2, 2}));
    });
    const QByteArray key = CDataConvert::FormatDateText(SimulatedLogger(1).header.directory[2].softwareClockStart);
    EXPECT_NE(JobLogger(1)->GetRecording(key), nullptr);
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
}

// A download the loggers did not complete keeps what arrived in the job and
// marks it, so that closing it asks; one that brought nothing leaves the
// job unmarked.
TEST_F(RecordingDownload, AFailedDownloadMarksTheJobOnlyWhenSomethingArrived)
{
    for (const int shortLogs : {1, 2}) {
        SCOPED_TRACE(shortLogs);
        StartWithRecordings(2, 3);
        m_unexpectedBoxes.expectMessage(kReadDone).expectMessage("These errors occurred");
        RunDialog([&](CRecordingDownloadDlg& dialog) {
            // The first temperature logs arrive a byte short.
            for (int log = 0; log < shortLogs; ++log)
                m_simulator->InjectFault(SimFault::ShortReply);
            dialog.List()->topLevelItem(0)->setSelected(true);
            dialog.OnDownloadSelected();
            EXPECT_TRUE(dialog.isVisible());
        });
        const bool arrived = shortLogs == 1;
        EXPECT_EQ(GetCurrentDocument()->IsModified(), arrived);
        EXPECT_EQ(JobLogger(2)->temperatureLog.endTime == SimulatedLogger(2).header.headerTime, arrived);
        EXPECT_EQ(JobLogger(1)->GetRecordingCount(), 0);
        GetCurrentDocument()->SetModifiedFlag(false);
        Stop();
        m_simulator->Stop();
        m_terminal.Close();
    }
}

// A logger that holds no recording gets an empty tab; a header that counts
// more recordings than its 32 parameter records describe shows 32 rows.
TEST_F(RecordingDownload, RowsFollowTheHeadersCountUpToThe32ParameterRecords)
{
    StartWithRecordings(2, 2);
    m_simulator->ChangeLogger(1, 1, [](SimLogger& logger) {
        logger.header.recordingsHeld = 0;
        logger.recordings.clear();
    });
    m_simulator->ChangeLogger(1, 2, [](SimLogger& logger) { logger.header.recordingsHeld = 40; });
    m_unexpectedBoxes.expectMessage(kReadDone);
    RunDialog([&](CRecordingDownloadDlg& dialog) {
        ASSERT_EQ(dialog.Tabs()->count(), 2);
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
        dialog.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 32);
        EXPECT_EQ(RowTexts(dialog, 31).value(0), "32");
    });

    struct Count {
        int held;
        int rows;
    };
    for (const Count& count : {Count{0, 0}, Count{5, 5}, Count{32, 32}, Count{33, 32}, Count{255, 32}}) {
        CLoggerHeader header;
        header.recordingsHeld = quint8(count.held);
        EXPECT_EQ(CRecordingDownloadDlg::RecordingRows(header), count.rows) << count.held;
    }
}

// Command 278: suitcases on USB download everything at once; other loggers
// open the dialog. It is there while a job is open.
TEST_F(RecordingDownload, TheDownloadCommandOpensTheDialogOrDownloadsEverythingFromUsbSuitcases)
{
    for (const int sensorType : {0, 3}) {
        SCOPED_TRACE(sensorType);
        StartWithRecordings(sensorType, 2);
        App().GetCommands().updateAll();
        QAction* command = App().GetCommands().findAction(CMainFrame::kCommandDownloadRecordings);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->isEnabled());
        UpdateRecorder views;
        GetCurrentDocument()->AddView(&views);
        bool shown = false;
        if (sensorType != 3) {
            m_unexpectedBoxes.expectMessage(kReadDone);
            WhenShown<CRecordingDownloadDlg>([&](CRecordingDownloadDlg& dialog) {
                shown = true;
                dialog.accept();
            });
        }
        command->trigger();
        EXPECT_EQ(shown, sensorType != 3);
        EXPECT_EQ(views.hints, QList<qintptr>{1}) << "the job's windows show what came";
        GetCurrentDocument()->RemoveView(&views);
        const CLoggerData* first = JobLogger(1);
        if (sensorType == 3) {
            EXPECT_TRUE(Letters().contains('D'));
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->GetRecordingCount(), 2);
            EXPECT_TRUE(GetCurrentDocument()->IsModified());
        } else {
            EXPECT_FALSE(Letters().contains('U')) << "nothing chosen, nothing downloaded";
        }
        GetCurrentDocument()->SetModifiedFlag(false);
        GetCurrentDocument()->OnCloseDocument();
        App().GetCommands().updateAll();
        EXPECT_FALSE(command->isEnabled()) << "no job";
        Stop();
        m_simulator->Stop();
        m_terminal.Close();
    }
}

}
}
