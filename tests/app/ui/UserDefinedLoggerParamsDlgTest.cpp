/*
 * Runs the dialog that lists a job's loggers and edits their ID, site text and serial number, with
 * simulated loggers at the other end. Each test starts the loggers, registers with WhenShown what
 * to do once the dialog is up, and only then opens it, because the dialog is modal. Results are
 * compared in several places that must agree: the command letters the simulator received, the
 * simulated logger's header, the dialog's row, and the job's logger map, pipes, leak results and
 * slot names. Refused input and refused writes must leave these as they were.
 */
#include "app/ui/UserDefinedLoggerParamsDlg.h"
#include "fixtures/Picture.h"

#include "LoggerDialogFixture.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/EditLoggerPropertiesDlg.h"
#include "comms/SlotMap.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "document/ui/LoggerRenamesHint.h"
#include "platform/commands/CommandTable.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tw::test {
namespace {

// A window of the job that notes the renames it is told of.
class RenameListener : public tw::docview::View
{
public:
    // The cast gives null for any other hint object, and the loop condition then stops before the
    // first round, as it does for a different hint number. Each rename is noted as "old -> new".
    void OnUpdate(tw::docview::View*, qintptr hint, QObject* hintObject) override
    {
        const auto* renamed = dynamic_cast<const CLoggerRenamesHint*>(hintObject);
        for (qsizetype i = 0; renamed && hint == CBellvaneDoc::kHintLoggersChanged && i < renamed->GetRenames().size(); ++i)
            told << renamed->GetRenames()[i].oldName + " -> " + renamed->GetRenames()[i].newName;
    }

    QByteArrayList told;
};

// Adds a small job and dialog helpers to the logger dialog fixture. PrepareJob() reads the
// simulated loggers and the current document, so it has to follow StartWithLoggers().
class UserDefinedParams : public LoggerDialogTest
{
protected:
    // The job knows both loggers, with a pipe between them and a leak
    // result found with them.
    void PrepareJob()
    {
        m_id1 = SimulatedLogger(1).header.loggerId;
        m_id2 = SimulatedLogger(2).header.loggerId;
        CBellvaneDoc& document = *GetCurrentDocument();
        CLoggerData* logger = nullptr;
        document.GetLoggerMap().GetOrAddLogger(m_id1, logger);
        document.GetLoggerMap().GetOrAddLogger(m_id2, logger);
        PipeRecord pipe;
        // Logger 2 is end A of the pipe but logger B of the leak pair below, so a rename has to
        // match by ID and not by position.
        pipe.endA = PipeEnd(m_id2);
        pipe.endB = PipeEnd(m_id1);
        pipe.length = 100;
        document.GetPipeNetwork().pipes.append(pipe);
        LeakResult leak;
        leak.pair.loggerA = m_id1;
        leak.pair.loggerB = m_id2;
        // The leak result carries its own pipe record, which a rename must reach as well as the
        // one in the network.
        leak.pipe = pipe;
        document.GetPipeNetwork().leakResults.append(leak);
        // Cleared last, so that a modified document later on can only come from what the dialog
        // did.
        document.SetModifiedFlag(false);
    }

    // Answers the next Edit Logger Properties dialog with these values and OK.
    void AnswerEdit(const QString& id, const QString& site, const QString& serial = {})
    {
        // The values are captured by copy because the lambda runs only when EditRow() opens the
        // dialog, after this function has returned.
        WhenShown<CEditLoggerPropertiesDlg>([id, site, serial](CEditLoggerPropertiesDlg& edit) {
            tw::test::SavePicture(edit, QStringLiteral("dlg-edit-logger-properties"));
            edit.IdEdit()->setText(id);
            edit.SiteEdit()->setPlainText(site);
            // Without a serial number the field keeps what the dialog put there.
            if (!serial.isEmpty())
                edit.SerialEdit()->setText(serial);
            edit.OnOK();
            // A refused value leaves the dialog open after OnOK(). Rejecting it lets the EditRow()
            // call that opened it return.
            if (edit.isVisible())
                edit.reject();
        });
    }

    // Sensor type 0 has its names in the logger address table, the other types in the slot map, so
    // the lookup follows the type the test started with.
    QByteArray SlotName(int position) const
    {
        QByteArray name;
        if (m_sensorType == 0)
            name = GetBellvaneApp()->GetLoggerAddressTable().GetName(qint16(position));
        else
            GetBellvaneApp()->GetSlotMap().GetSlotName(1, position, name);
        return name;
    }

    // A row that does not exist gives an empty list, so the comparison fails instead of reading
    // through a null item.
    QStringList Row(const CUserDefinedLoggerParamsDlg& dialog, int row) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = dialog.List()->topLevelItem(row);
        for (int column = 0; item && column < item->columnCount(); ++column)
            texts << item->text(column);
        return texts;
    }

    // The IDs as PrepareJob() found them. They are not updated by an edit, so after a rename m_id2
    // is the old ID.
    QByteArray m_id1;
    QByteArray m_id2;
};

// Each sensor type: the loggers read when the dialog opens; an edited ID and
// site text written to the row's logger, and the job following it: the
// logger filed under the new ID (typed with a leading zero, kept as the
// loggers keep it), its pipe end, its leak result and its table entry
// renamed, and the job's windows told of the rename.
TEST_F(UserDefinedParams, AnEditIsWrittenToTheRowsLoggerAndTheJobFollowsTheRename)
{
    // opening holds the command letters sent by the time the dialog shows, firstRow the texts of
    // its first row. Sensor type 0 has one number column before the ID, the others two.
    struct Case {
        int sensorType;
        QByteArray opening;
        QStringList firstRow;
    };
    const QList<Case> cases = {{0, "HH", {"1", "10001", "Hydrant 1"}},
                               {2, "IPHH", {"1", "1", "10017", "Hydrant 17"}},
                               {3, "IP", {"1", "1", "10017", ""}}};
    CloseEverySummary();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.sensorType);
        StartWithLoggers(row.sensorType);
        PrepareJob();
        RenameListener window;
        GetCurrentDocument()->AddView(&window);
        // The counter runs on through all the cases, so each one compares with its own starting
        // value.
        const int summaries = m_summariesShown;
        WhenShown<CUserDefinedLoggerParamsDlg>([&](CUserDefinedLoggerParamsDlg& dialog) {
            EXPECT_EQ(Letters(), row.opening);
            EXPECT_EQ(dialog.List()->topLevelItemCount(), 2);
            EXPECT_EQ(Row(dialog, 0), row.firstRow);
            EXPECT_EQ(dialog.CopySiteButton()->text(), "Copy Site to All");
            tw::test::SavePicture(dialog, QStringLiteral("dlg-user-defined-%1").arg(row.sensorType));
            // Letters(before) then covers only the commands sent from here on, without those of
            // the opening.
            const std::size_t before = CommandCount();
            AnswerEdit("0471", "Main St\nvalve 3");
            dialog.EditRow(1);
            // One W carries both the new ID and the new site text.
            EXPECT_EQ(Letters(before), "W");
            // Skips the number columns: one for sensor type 0, two for the others. What remains is
            // the ID, "0471" without its leading zero, and the site text.
            EXPECT_EQ(Row(dialog, 1).mid(row.sensorType == 0 ? 1 : 2),
                      (QStringList{"471", "Main St valve 3"})) << "the site's lines on one line";
            dialog.accept();
        });
        EXPECT_TRUE(App().GetCommands().execute(CDocumentCommands::kCommandUserDefinedParams));
        EXPECT_EQ(SimulatedLogger(2).header.loggerId, "471");
        // The line break typed as \n is kept as \r in the logger and in the job, while the list
        // shows a space in its place.
        EXPECT_EQ(SimulatedLogger(2).header.siteText, "Main St\rvalve 3");
        EXPECT_EQ(m_summariesShown, summaries + 1) << "the write ends with the configured loggers";
        EXPECT_EQ(SimulatedLogger(1).header.loggerId, m_id1);
        CBellvaneDoc& document = *GetCurrentDocument();
        // The logger is moved to the new ID, not filed a second time: the old ID finds nothing and
        // "471" finds the header with the new site text.
        EXPECT_EQ(document.GetLoggerMap().FindLogger(m_id2), nullptr);
        ASSERT_NE(document.GetLoggerMap().FindLogger("471"), nullptr);
        EXPECT_EQ(document.GetLoggerMap().FindLogger("471")->header.siteText, "Main St\rvalve 3");
        EXPECT_EQ(document.GetPipeNetwork().pipes[0].endA.loggerName, "471");
        EXPECT_EQ(document.GetPipeNetwork().pipes[0].endB.loggerName, m_id1);
        EXPECT_EQ(document.GetPipeNetwork().leakResults[0].pair.loggerB, "471");
        EXPECT_EQ(document.GetPipeNetwork().leakResults[0].pipe.endA.loggerName, "471");
        EXPECT_EQ(SlotName(2), "471");
        EXPECT_TRUE(document.IsModified());
        EXPECT_EQ(window.told, QByteArrayList({m_id2 + " -> 471"}));
        // The listener lives only for this round of the loop, so the document must let go of it
        // before it is destroyed.
        document.RemoveView(&window);
        // Application, simulator and terminal are shut down so that the next case can start with
        // another sensor type.
        Stop();
        m_simulator->Stop();
        m_terminal.Close();
    }
}

// IDs the job cannot file are refused in the edit dialog, before anything
// is written: another logger's ID, and one that is empty once its leading
// zeros are gone. Serial numbers beyond 16 bits are refused too.
TEST_F(UserDefinedParams, RenamesTheJobCannotFileAndOversizedSerialNumbersAreRefused)
{
    StartWithLoggers(2, 2, [](CAppSettings& settings) { settings.softwareMode = 1; });
    PrepareJob();
    CloseEverySummary();
    CUserDefinedLoggerParamsDlg dialog(GetCurrentDocument());
    WhenShown<CUserDefinedLoggerParamsDlg>([&](CUserDefinedLoggerParamsDlg& shown) {
        const std::size_t before = CommandCount();
        struct Refusal {
            QString id;
            QString serial;
            QString message;
        };
        // Row 1, the second logger, is edited each time. In the first four entries the serial
        // number 7 is valid, so only the ID can be refused: "0010017" loses its zeros and becomes
        // 10017, the first logger's ID, and "000" becomes empty. In the last entry the ID is fine
        // and 65536 is one more than 16 bits can hold.
        const QList<Refusal> refusals = {{QString::fromLatin1(m_id1), "7", "already has the ID 10017"},
                                         {"00" + QString::fromLatin1(m_id1), "7", "already has the ID 10017"},
                                         {"000", "7", "Enter a logger ID."},
                                         {"", "7", "Enter a logger ID."},
                                         {"5", "65536", "between 0 and 65535"}};
        for (const Refusal& refusal : refusals) {
            // The expected message is set up before EditRow(), because the box appears while that
            // call is still running.
            m_unexpectedBoxes.expectMessage(refusal.message);
            AnswerEdit(refusal.id, "x", refusal.serial);
            shown.EditRow(1);
        }
        EXPECT_EQ(CommandCount(), before) << "nothing was written";
        // A serial number that fits goes out with the identity.
        AnswerEdit("5", "x", "65535");
        shown.EditRow(1);
        // With a serial number the edit takes two writes, where ID and site text alone take one.
        EXPECT_EQ(Letters(before), "WW");
        shown.reject();
    });
    // Cancelling the list does not undo an edit: each one is written when its own dialog is
    // confirmed, so the logger and the job keep ID 5 and serial number 65535.
    EXPECT_EQ(dialog.DoModal(), tw::ui::IDCANCEL);
    EXPECT_EQ(m_summariesShown, 1) << "only the write that went out";
    EXPECT_EQ(SimulatedLogger(2).header.headerWordA, 65535);
    EXPECT_EQ(SimulatedLogger(2).header.loggerId, "5");
    ASSERT_NE(GetCurrentDocument()->GetLoggerMap().FindLogger("5"), nullptr);
    EXPECT_EQ(GetCurrentDocument()->GetLoggerMap().FindLogger("5")->header.headerWordA, 65535);
    // The first logger is still filed under its ID, so the refused attempts to take it changed
    // nothing.
    EXPECT_NE(GetCurrentDocument()->GetLoggerMap().FindLogger(m_id1), nullptr);
}

TEST_F(UserDefinedParams, AWriteTheLoggerRefusedLeavesTheJobAndTheListAsTheyWere)
{
    StartWithLoggers(2);
    PrepareJob();
    CUserDefinedLoggerParamsDlg dialog(GetCurrentDocument());
    WhenShown<CUserDefinedLoggerParamsDlg>([&](CUserDefinedLoggerParamsDlg& shown) {
        const QStringList rowBefore = Row(shown, 1);
        const QByteArray siteBefore = GetCurrentDocument()->GetLoggerMap().FindLogger(m_id2)->header.siteText;
        // The simulator answers the coming write with a refusal. The edit itself is valid, so it
        // passes the dialog's checks and fails only at the logger.
        m_simulator->InjectFault(SimFault::Nak);
        m_unexpectedBoxes.expectMessage("could not be programmed");
        AnswerEdit("999", "Elsewhere");
        const std::size_t before = CommandCount();
        shown.EditRow(1);
        // The write did go out, once, and was not repeated after the refusal.
        EXPECT_EQ(Letters(before), "W");
        EXPECT_EQ(Row(shown, 1), rowBefore);
        // The job may change only after the logger has accepted the write, so the map, the pipe
        // end, the slot name and the modified flag must all still be as PrepareJob() left them.
        CLoggerMap& loggers = GetCurrentDocument()->GetLoggerMap();
        EXPECT_EQ(loggers.FindLogger("999"), nullptr);
        ASSERT_NE(loggers.FindLogger(m_id2), nullptr);
        EXPECT_EQ(loggers.FindLogger(m_id2)->header.siteText, siteBefore);
        EXPECT_EQ(GetCurrentDocument()->GetPipeNetwork().pipes[0].endA.loggerName, m_id2);
        EXPECT_EQ(SlotName(2), m_id2);
        EXPECT_FALSE(GetCurrentDocument()->IsModified());
        shown.reject();
    });
    CloseEverySummary();
    dialog.DoModal();
    EXPECT_EQ(m_summariesShown, 0) << "a failed write shows no summary";
}

// The first row's site text goes to every other listed logger, each in a
// job of its own (on a bus at each row's own address): a logger that
// refused it keeps its text in the job.
TEST_F(UserDefinedParams, CopyingTheSiteFollowsExactlyTheLoggersThatTookIt)
{
    CloseEverySummary();
    for (const int sensorType : {0, 2}) {
        SCOPED_TRACE(sensorType);
        StartWithLoggers(sensorType, 3);
        const int summaries = m_summariesShown;
        // The texts are copied before anything is sent, so they still hold the old values when the
        // loggers are compared at the end.
        const QByteArray source = SimulatedLogger(1).header.siteText;
        const QByteArray second = SimulatedLogger(2).header.siteText;
        WhenShown<CUserDefinedLoggerParamsDlg>([&](CUserDefinedLoggerParamsDlg& shown) {
            const std::size_t before = CommandCount();
            // The refusal hits the first write, the one for logger 2. The copy must carry on to
            // logger 3 all the same.
            m_simulator->InjectFault(SimFault::Nak);
            m_unexpectedBoxes.expectMessage("could not be programmed");
            shown.CopySite();
            const std::vector<SimCommand> commands = m_simulator->Commands();
            // Stops here if the count is wrong, since the lines below index both commands. Logger
            // 1 is the source and gets no write, which leaves two for three loggers.
            ASSERT_EQ(commands.size(), before + 2);
            EXPECT_EQ(commands[before].letter, 'W');
            EXPECT_EQ(commands[before].address & 0xFF, 2u);
            EXPECT_EQ(commands[before + 1].address & 0xFF, 3u);
            // The low byte of the address is the logger's position, the part above it is 0 for
            // sensor type 0 and 1 on the bus. Logger 3 is therefore reached at 3 or at 0x103.
            EXPECT_EQ(commands[before + 1].address >> 8, sensorType == 0 ? 0u : 1u);
            // The site text is the last column for both sensor types, whatever the number of
            // columns before it.
            EXPECT_EQ(Row(shown, 2).last(), QString::fromLatin1(source));
            EXPECT_EQ(Row(shown, 1).last(), QString::fromLatin1(second));
            shown.accept();
        });
        EXPECT_TRUE(App().GetCommands().execute(CDocumentCommands::kCommandUserDefinedParams));
        EXPECT_EQ(m_summariesShown, summaries + 1) << "one summary for the whole copy";
        CLoggerMap& loggers = GetCurrentDocument()->GetLoggerMap();
        // Logger and job are checked in pairs: logger 3 has the source's text in both, and logger
        // 2 has its old text in both.
        EXPECT_EQ(SimulatedLogger(3).header.siteText, source);
        EXPECT_EQ(loggers.FindLogger(SimulatedLogger(3).header.loggerId)->header.siteText, source);
        EXPECT_EQ(SimulatedLogger(2).header.siteText, second);
        EXPECT_EQ(loggers.FindLogger(SimulatedLogger(2).header.loggerId)->header.siteText, second);
        Stop();
        m_simulator->Stop();
        m_terminal.Close();
    }
}

}
}
