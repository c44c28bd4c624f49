/*
 * Drives the recording setup dialog, its edit dialog and its series dialog against simulated
 * loggers, and checks the command letters sent, the schedules stored in the loggers and the copies
 * kept in the current document. A dialog that opens inside a call is handled by a function given
 * to WhenShown beforehand, so the order is to register the handler, then open the dialog, then
 * check what remains. Handlers can be nested, since an entry is changed from a second dialog
 * opened by the first. Schedule indices count from zero, and a start time moves forward to the
 * next 4-second step.
 */
#include "app/ui/RecordingSetupDlg.h"
#include "fixtures/Picture.h"

#include "LoggerDialogFixture.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/EditRecordingSettingsDlg.h"
#include "app/ui/SetupRecordingSeriesDlg.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTimeEdit>
#include <QTreeWidget>

namespace tw::test {
namespace {

class RecordingSetup : public LoggerDialogTest
{
protected:
    // Edits row `row` of the open Recording Setup dialog with these values
    // and OK.
    void EditRow(CRecordingSetupDlg& dialog, int row, const QTime& time)
    {
        // The handler must be registered before OnEditEntry below, which opens the edit dialog. It
        // captures the time by value, so it does not depend on this function's parameter.
        WhenShown<CEditRecordingSettingsDlg>([time](CEditRecordingSettingsDlg& edit) {
            tw::test::SavePicture(edit, QStringLiteral("dlg-edit-recording-settings"));
            edit.DateEdit()->setDate(QDate(2027, 3, 14));
            edit.TimeEdit()->setTime(time);
            edit.SampleFrequencyEdit()->setText("4800");
            edit.SamplesEdit()->setText("40000");
            edit.NotchList()->setCurrentText("60Hz");
            edit.LowPassEdit()->setText("1000");
            edit.OnOK();
        });
        // OnEditEntry takes no row, so the entry to edit is chosen by making it the current item
        // first.
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(row));
        dialog.OnEditEntry();
    }

    QStringList TabTexts(const CRecordingSetupDlg& dialog) const
    {
        // The texts are collected from left to right, so comparing the list checks the order of
        // the tabs as well as their number.
        QStringList texts;
        for (int k = 0; k < dialog.Tabs()->count(); ++k)
            texts << dialog.Tabs()->tabText(k);
        return texts;
    }
};

// Each sensor type: the clocks set and the loggers read when the dialog
// opens, one tab per logger with its 32 entries, and an edited entry
// programmed into every connected logger, which closes the dialog and lands
// in the job's headers.
TEST_F(RecordingSetup, ReadsTheLoggersAndProgramsAnEditedEntryIntoEveryLogger)
{
    struct Case {
        int sensorType;
        QByteArray opening;  // commands while the dialog opens
        QByteArray change;   // commands for the change
    };
    // The letters are compared as one string, so order and count both matter. Sensor type 3
    // expects a single W where the others expect two, yet the checks below still require the entry
    // in both loggers.
    const QList<Case> cases = {{0, "SHH", "WW"}, {2, "SIPHH", "WW"}, {3, "SIP", "W"}};
    CloseEverySummary();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.sensorType);
        StartWithLoggers(row.sensorType);
        // The summary counter is compared with its value at the start of this case, because it is
        // not reset here between sensor types.
        const int summaries = m_summariesShown;
        // Stays -1 if the handler never runs, so the IDOK check also proves that the dialog was
        // shown.
        int result = -1;
        // Start times of the neighbouring entry before the change, added in the order of positions
        // 1 and 2. Position p is therefore found at index p - 1 later on.
        QList<QDateTime> entry30;
        WhenShown<CRecordingSetupDlg>([&](CRecordingSetupDlg& dialog) {
            for (int position = 1; position <= 2; ++position) {
                const QByteArray id = SimulatedLogger(position).header.loggerId;
                entry30 << GetCurrentDocument()->GetLoggerMap().FindLogger(id)->header.schedule[30].startTime;
            }
            EXPECT_EQ(dialog.windowTitle(), "Recording Setup");
            const QByteArray id1 = SimulatedLogger(1).header.loggerId;
            const QByteArray id2 = SimulatedLogger(2).header.loggerId;
            EXPECT_EQ(TabTexts(dialog), (QStringList{id1, id2}));
            EXPECT_EQ(dialog.List()->topLevelItemCount(), 32);
            EXPECT_EQ(dialog.List()->headerItem()->text(4), "Notch filter");
            EXPECT_EQ(Letters(), row.opening);
            tw::test::SavePicture(dialog, QStringLiteral("dlg-recording-setup-%1").arg(row.sensorType));
            // Marks where the opening commands end, so that Letters(before) returns only those
            // caused by the edit.
            const std::size_t before = CommandCount();
            // The last entry; 10:15:56 is sent as 10:16:00, the next whole 4 s.
            EditRow(dialog, 31, QTime(10, 15, 56));
            EXPECT_EQ(Letters(before), row.change);
            // Read inside the handler because the dialog is created by the command and cannot be
            // reached from the test afterwards.
            result = dialog.result();
        });
        EXPECT_TRUE(App().GetCommands().execute(CDocumentCommands::kCommandRecordingSetup));
        EXPECT_EQ(result, tw::ui::IDOK);
        // Reading the loggers shows none; the programmed schedule does.
        EXPECT_EQ(m_summariesShown, summaries + 1);
        EXPECT_EQ(m_lastSummary, row.sensorType == 0 ? "0/2" : "1/2");
        // 10:15:56 already lies on the 4-second grid, as 56 is 14 times 4. The start still moves a
        // full step, which carries it into the next minute.
        const QDateTime sent = CDataConvert::MakeLocalTime(2027, 3, 14, 10, 16, 0);
        for (int position = 1; position <= 2; ++position) {
            // A copy of the simulated logger taken after programming; the entry reference below
            // points into it and is valid for this pass only.
            const SimLogger sim = SimulatedLogger(position);
            const ScheduleEntry& entry = sim.header.schedule[31];
            EXPECT_EQ(entry.startTime, sent);
            EXPECT_EQ(entry.divisor, 384);
            EXPECT_EQ(entry.samples, 40000u);
            // The logger holds codes rather than frequencies, so the expected values go through
            // the same conversions.
            EXPECT_EQ(entry.lowPassCode, CDataConvert::CodeToRate8(1000));
            EXPECT_EQ(entry.notchCode, CDataConvert::NotchHzToCode(60));
            const CLoggerData* logger = GetCurrentDocument()->GetLoggerMap().FindLogger(sim.header.loggerId);
            // Ends the whole test if the logger is not in the document, before the pointer is
            // used.
            ASSERT_NE(logger, nullptr);
            EXPECT_EQ(logger->header.schedule[31].startTime, sent);
            EXPECT_EQ(logger->header.schedule[30].startTime, entry30.value(position - 1)) << "only the edited entry";
        }
        EXPECT_TRUE(GetCurrentDocument()->IsModified());
        // Takes down the connection and the simulator so that the next sensor type starts afresh.
        Stop();
        m_simulator->Stop();
        m_terminal.Close();
    }
}

TEST_F(RecordingSetup, AskedAboutTheClocksAndAnsweredNoOnlyReadsTheLoggers)
{
    // With this setting at 1 the dialog asks before it sets the clocks. Answering No drops the
    // leading S from the SIPHH that sensor type 2 sends otherwise, and the reading commands
    // remain.
    StartWithLoggers(2, 2, [](CAppSettings& settings) { settings.confirmSynchronisationDetailedSetup = 1; });
    m_unexpectedBoxes.expectMessage("Set the logger clocks", tw::ui::IDNO);
    WhenShown<CRecordingSetupDlg>([](CRecordingSetupDlg& dialog) { dialog.reject(); });
    CRecordingSetupDlg dialog(GetCurrentDocument());
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDCANCEL);
    EXPECT_EQ(Letters(), "IPHH");
}

// A change the loggers did not take leaves the job and the dialog as they
// were; a failed read when it opens closes it at once.
TEST_F(RecordingSetup, AFailedJobChangesNothing)
{
    StartWithLoggers(2);
    WhenShown<CRecordingSetupDlg>([&](CRecordingSetupDlg& dialog) {
        CLoggerMap& loggers = GetCurrentDocument()->GetLoggerMap();
        const QByteArray id = SimulatedLogger(1).header.loggerId;
        // A copy, not a reference, so that it keeps the old values if the failed change were to
        // alter the document.
        const ScheduleEntry before = loggers.FindLogger(id)->header.schedule[0];
        // A logger the job no longer counts as read cannot be programmed.
        for (const QByteArray& stored : loggers.GetStoredIds())
            loggers.FindLogger(stored)->jobFlag0 = 0;
        m_unexpectedBoxes.expectMessage("could not be programmed");
        // An unchanged count shows that the change was refused before any command went out.
        const std::size_t commands = CommandCount();
        EditRow(dialog, 0, QTime(9, 0, 0));
        EXPECT_EQ(CommandCount(), commands);
        EXPECT_TRUE(dialog.isVisible()) << "a failed change leaves the dialog open";
        EXPECT_EQ(loggers.FindLogger(id)->header.schedule[0].startTime, before.startTime);
        EXPECT_EQ(loggers.FindLogger(id)->header.schedule[0].samples, before.samples);
        // The failed change leaves the dialog open, so it must be closed here for DoModal to
        // return.
        dialog.reject();
    });
    CRecordingSetupDlg dialog(GetCurrentDocument());
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDCANCEL);

    // The port gone: the job says so (when it opens the port, and in its
    // log) and the dialog never shows.
    m_simulator->Stop();
    m_terminal.Close();
    // One expectation for each of the two messages. No WhenShown handler is registered for this
    // second dialog, as it is not expected to appear.
    m_unexpectedBoxes.expectMessage("could not be opened").expectMessage("could not be opened");
    CRecordingSetupDlg unread(GetCurrentDocument());
    EXPECT_EQ(unread.DoModal(), 0);
}

TEST_F(RecordingSetup, TheEditDialogChecksEveryValueAndShowsTheDuration)
{
    ASSERT_TRUE(Start());
    RecordingSettings settings;
    settings.startTime = CDataConvert::MakeLocalTime(2027, 1, 2, 3, 4, 5);
    settings.sampleFrequency = 4800;
    settings.samples = 40000;
    settings.notchFrequency = 50;
    settings.lowPassFrequency = 1000;
    // The index 6 counts from zero and appears as recording 7 in the group title. The duration is
    // samples divided by frequency: 40000 / 4800 gives 8.33 s.
    CEditRecordingSettingsDlg edit(GetCurrentDocument(), "4711", 6, nullptr, settings);
    EXPECT_EQ(edit.windowTitle(), "Edit Recording Settings");
    EXPECT_EQ(edit.Group()->title(), "Logger 4711, recording 7");
    EXPECT_EQ(edit.Duration()->text(), "= 8.33 s");
    EXPECT_EQ(edit.NotchList()->currentText(), "50Hz");
    struct Field {
        QLineEdit* edit;
        QString refused;
        QString message;
    };
    // Each range is tried one step outside both ends, for example 719 and 5501 for 720 to 5500.
    // The last row covers text that is not a number at all.
    const QList<Field> refused = {
        {edit.SampleFrequencyEdit(), "719", "between 720 and 5500"},
        {edit.SampleFrequencyEdit(), "5501", "between 720 and 5500"},
        {edit.SamplesEdit(), "0", "between 1 and 1354410"},
        {edit.SamplesEdit(), "1354411", "between 1 and 1354410"},
        {edit.LowPassEdit(), "299", "between 300 and 2300"},
        {edit.LowPassEdit(), "2301", "between 300 and 2300"},
        {edit.SamplesEdit(), "many", "Please enter an integer."},
    };
    for (const Field& field : refused) {
        SCOPED_TRACE(field.refused.toStdString());
        // The accepted text is put back at the end of each pass, so only one field is wrong at a
        // time and the message must come from that field.
        const QString kept = field.edit->text();
        field.edit->setText(field.refused);
        // The low-pass frequency plays no part in the duration, so a bad value there does not
        // blank the readout.
        if (field.edit != edit.LowPassEdit())
            EXPECT_EQ(edit.Duration()->text(), "") << "the readout goes blank outside the ranges";
        m_unexpectedBoxes.expectMessage(field.message);
        edit.OnOK();
        EXPECT_EQ(edit.result(), 0) << "the dialog stays open";
        field.edit->setText(kept);
    }
    // A start already on the 4-second grid moves on to the next step.
    edit.TimeEdit()->setTime(QTime(10, 15, 0));
    // All fields hold accepted values again, so this OK succeeds. Only the time was replaced; the
    // date is still the one from the initial settings.
    edit.OnOK();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.GetSettings().startTime, CDataConvert::MakeLocalTime(2027, 1, 2, 10, 15, 4));
    EXPECT_EQ(edit.GetSettings().sampleFrequency, 4800);
}


// The context menu's series: entries 3 to 5 of every logger receive the
// dialog's recording, half an hour apart, and the entries around them stay.
TEST_F(RecordingSetup, ASeriesFromTheContextMenuFillsItsEntriesHalfAnHourApart)
{
    StartWithLoggers(0);
    CloseEverySummary();
    const QDateTime first = CDataConvert::MakeLocalTime(2027, 3, 14, 10, 0, 0);
    QList<QDateTime> entry6;
    int result = -1;
    WhenShown<CRecordingSetupDlg>([&](CRecordingSetupDlg& dialog) {
        for (int position = 1; position <= 2; ++position)
            entry6 << SimulatedLogger(position).header.schedule[5].startTime;
        // Registered inside the outer handler, before OnSetupSeries opens the series dialog.
        // Capturing the start by reference works because it outlives the command that runs both
        // handlers.
        WhenShown<CSetupRecordingSeriesDlg>([&first](CSetupRecordingSeriesDlg& series) {
            tw::test::SavePicture(series, QStringLiteral("dlg-setup-series"));
            series.StartDate()->setDate(first.date());
            series.StartTimeEdit()->setTime(first.time());
            series.Edit(CSetupRecordingSeriesDlg::kRecordingsEdit)->setText("3");
            series.Edit(CSetupRecordingSeriesDlg::kIntervalEdit)->setText("30");
            series.Edit(CSetupRecordingSeriesDlg::kFrequencyEdit)->setText("4800");
            series.Edit(CSetupRecordingSeriesDlg::kSamplesEdit)->setText("40000");
            series.Edit(CSetupRecordingSeriesDlg::kLowPassEdit)->setText("1000");
            series.OnOK();
        });
        // The current row decides where the series begins: row 2 is entry 3, and three recordings
        // fill indices 2 to 4.
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(2));
        dialog.OnSetupSeries();
        result = dialog.result();
    });
    EXPECT_TRUE(App().GetCommands().execute(CDocumentCommands::kCommandRecordingSetup));
    EXPECT_EQ(result, tw::ui::IDOK);
    for (int position = 1; position <= 2; ++position) {
        const SimLogger sim = SimulatedLogger(position);
        // The offsets are 4, 1804 and 3604 seconds, giving 10:00:04, 10:30:04 and 11:00:04. The
        // 4-second shift is applied once and does not add up along the series.
        for (int entry = 2; entry <= 4; ++entry) {
            // 10:00:00 is sent as 10:00:04, the next whole 4 s, as an edit is.
            EXPECT_EQ(sim.header.schedule[std::size_t(entry)].startTime, first.addSecs(4 + 30 * 60 * (entry - 2)))
                << entry;
            EXPECT_EQ(sim.header.schedule[std::size_t(entry)].samples, 40000u);
        }
        // Index 5 is the first one past the series, so a series that ran one entry too long would
        // show here.
        EXPECT_EQ(sim.header.schedule[5].startTime, entry6.value(position - 1)) << "the entry after the series";
    }
}

}
}
