/*
 * Runs the import and export commands through the program's command table and checks what reaches
 * the job, the disk and the message boxes. The fixture starts the program on a small job, writes
 * the input files into a folder of its own and scripts the file chooser. The two dialogs of a
 * data-file import are modal and hold up the command, so a polling timer answers them from a queue
 * while it runs. The answers must therefore be queued before the command is given, in the order
 * the dialogs will come, and the fixture's destructor fails the test if any are left over.
 */
#include "ShellFixture.h"

#include "app/ui/AssociateDataFileDlg.h"
#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainMenu.h"
#include "app/ui/RecordingDetailsDlg.h"
#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"
#include "document/Recording.h"
#include "document/RecordingTextFile.h"
#include "document/WaveFile.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <deque>

namespace tw::test {
namespace {

const QByteArray kMarch = "Mar 01 2004, 09:00:00AM";
// As text this key sorts before kMarch, as a date after it, so the export test that expects the
// oldest recording can tell the two orders apart.
const QByteArray kJune = "Jun 10 2005, 11:30:00PM";
// The start entered in Recording Details, and the key it makes.
const QDateTime kDataStart(QDate(2009, 3, 8), QTime(10, 15, 57), Qt::LocalTime);
const QByteArray kDataKey = "Mar 08 2009, 10:15:57AM";
// Both ends of the 16-bit range, negative values and a zero are here, so a lost sign, clipping or
// a stop at zero shows up when the samples are compared.
const std::vector<qint16> kSamples {5, -9, 300, -32768, 32767, 0, 12};

class ImportExportCommands : public ShellTest
{
protected:
    ImportExportCommands()
    {
        m_answerer.setInterval(5);
        // The timer is a member, so the connection goes with it and the captured fixture cannot be
        // gone when the function runs.
        QObject::connect(&m_answerer, &QTimer::timeout, [this] { AnswerShownDialog(); });
        m_answerer.start();
    }
    ~ImportExportCommands() override
    {
        // An answer leaves the queue only after it was given to a dialog of its type, so whatever
        // is still here was never asked for or met a different dialog.
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " dialog(s) expected but never shown";
    }

    // The job's loggers and recordings, its files in a folder of their own
    // that the settings name as the default job folder.
    void StartWithJob(const QList<JobLogger>& loggers, int softwareMode = 0)
    {
        // The job file lies beside this folder, not in it (the damaged-files test reaches it as
        // "../job.twd"). A listing of the folder therefore shows only what a test or a command put
        // there.
        QDir(m_folder.path()).mkdir("jobs");
        const QByteArray jobs = QFile::encodeName(JobsFolder());
        WriteConfig([&](CAppSettings& settings) {
            settings.defaultOpenPath = jobs;
            // With 0 the header export is not on the menu, with 1 it is; the two header tests
            // depend on this.
            settings.softwareMode = softwareMode;
        });
        // A job without recordings is a new one: opening a saved one would
        // start its exhaustive correlation, which says it has nothing to do.
        ASSERT_TRUE(Start(loggers.isEmpty() ? QStringList() : QStringList{MakeJob("job.twd", loggers)}));
        ASSERT_NE(GetCurrentDocument(), nullptr);
    }
    QString JobsFolder() const { return m_folder.filePath("jobs"); }
    QString JobFile(const QString& name) const { return JobsFolder() + '/' + name; }
    // Valid only once StartWithJob has found a current document, as there is no null check here.
    CBellvaneDoc& Job() { return *GetCurrentDocument(); }
    bool Run(int command) { return App().GetCommands().execute(command); }

    // Gives null for an unknown logger too, so a test can assert on the recording without looking
    // up its logger first.
    std::shared_ptr<const CRecording> Recording(const QByteArray& id, const QByteArray& key)
    {
        const CLoggerData* logger = Job().GetLoggerMap().FindLogger(id);
        return logger ? logger->GetRecording(key) : nullptr;
    }
    // The IDs come in the order the iterator walks the map, which is neither sorted nor the order
    // of arrival: after 7, 1001 and WavLog1 were added in turn, the first test expects WavLog1, 7,
    // 1001. Comparisons with this list depend on that order.
    static QStringList IdsOf(const CLoggerMap& loggers)
    {
        QStringList ids;
        CLoggerIterator iterator(loggers);
        QByteArray id;
        for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id))
            ids << QString::fromLatin1(id);
        return ids;
    }
    QStringList LoggerIds() { return IdsOf(Job().GetLoggerMap()); }

    // The files the tests import.
    void WriteRecordingTextFile(const QString& name)
    {
        // A map apart from the job's, so preparing the file leaves the job untouched and logger
        // 1001 can only get there by the import.
        CLoggerMap loggers;
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger("1001", logger);
        CRecordingParams params;
        // The parameters carry their own sample count beside the vector, so it is set to match, 7
        // here.
        params.recordingSamples = quint32(kSamples.size());
        params.sampleFrequency = 4800;
        logger->SetRecording(kJune, std::make_shared<CRecording>(kSamples, params, CClockSyncRecord()));
        ASSERT_TRUE(tw::document::WriteRecordingFile(loggers, kJune, JobFile(name)));
    }
    void WriteWave(const QString& name)
    {
        // Seven mono samples of two bytes each: 14 bytes of data, 7 samples.
        ASSERT_TRUE(WriteWaveFile(JobFile(name), quint32(kSamples.size() * 2), quint32(kSamples.size()),
                                  WaveFormat::Pcm16(1, 4800), kSamples.data()));
    }
    void WriteDataFile(const QString& name, const std::vector<qint16>& samples = kSamples)
    {
        // Two heading lines, then one row per sample. All rows carry the same date in 2001, far
        // from the start entered in the dialog, so a recording found under kDataKey got its start
        // from the dialog and not from the file. An empty sample list leaves just the headings,
        // which the damaged-files test uses.
        QByteArray text = "Logger readings\r\nDate       Time     Value\r\n";
        for (qint16 sample : samples)
            text += "01/01/2001 00:00:00 " + QByteArray::number(sample) + "\r\n";
        QFile file(JobFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The modal dialogs of the data-file import, answered in the order
    // expected. A dialog shown when another was expected is cancelled and
    // fails the test.
    template <typename Dialog>
    void Expect(std::function<void(Dialog&)> act)
    {
        // The stored function reports whether the dialog was of the expected type and acts only if
        // it was; AnswerShownDialog turns a false into a failure and a cancel.
        m_answers.push_back([act](QDialog& shown) {
            auto* dialog = qobject_cast<Dialog*>(&shown);
            if (dialog)
                act(*dialog);
            return dialog != nullptr;
        });
    }
    void ExpectDetails(int frequency, const QDateTime& start = kDataStart)
    {
        // The values are captured by copy because the answer runs long after this function has
        // returned.
        Expect<CRecordingDetailsDlg>([frequency, start](CRecordingDetailsDlg& details) {
            details.DateEdit()->setDate(start.date());
            details.TimeEdit()->setTime(start.time());
            details.FrequencyEdit()->setText(QString::number(frequency));
            details.OkButton()->click();
        });
    }
    void ExpectAssociate(const QString& file, const QString& id)
    {
        Expect<CAssociateDataFileDlg>([this, file, id](CAssociateDataFileDlg& associate) {
            // Checks that the dialog is asking about the file whose turn it is. A mismatch is
            // recorded but the dialog is still answered, so the command can finish.
            EXPECT_EQ(associate.FileEdit()->text(), JobFile(file));
            associate.IdEdit()->setText(id);
            associate.OkButton()->click();
        });
    }
    template <typename Dialog>
    void ExpectCancel()
    {
        Expect<Dialog>([](Dialog& dialog) { dialog.reject(); });
    }

    // Runs the import command on the chosen files.
    void Import(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << JobFile(name);
        ScriptedMessages chooser;
        chooser.expectFileChoices(paths);
        ASSERT_TRUE(Run(CDocumentCommands::kCommandImportRecordings));
        // Kept in the fixture because the chooser ends with this function; without any request it
        // is a default one.
        m_importRequest = chooser.fileRequests().value(0);
    }

    tw::ui::FileRequest m_importRequest;

private:
    void AnswerShownDialog()
    {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks with no dialog up, and modal windows of other types, are passed over.
        if (!shown || (!qobject_cast<CRecordingDetailsDlg*>(shown) && !qobject_cast<CAssociateDataFileDlg*>(shown)))
            return;
        // The dialog is cancelled after the failure is noted, since the command would otherwise
        // wait in it for good. The answer that did not fit stays in the queue.
        if (m_answers.empty() || !m_answers.front()(*shown)) {
            ADD_FAILURE() << "unexpected dialog " << shown->windowTitle().toStdString();
            shown->reject();
            return;
        }
        // Removed only after the call, because the function being run lives in the queue.
        m_answers.pop_front();
        // If OK was refused the dialog is still up. Left open, it would meet the next tick and use
        // up the answer meant for the dialog after it.
        if (shown->isVisible()) {
            ADD_FAILURE() << "the answer did not close " << shown->windowTitle().toStdString();
            shown->reject();
        }
    }

    QTimer m_answerer;
    std::deque<std::function<bool(QDialog&)>> m_answers;
};

TEST_F(ImportExportCommands, ImportGoesByEachFilesExtensionAndTellsTheViews)
{
    StartWithJob({{"7", {kMarch}}});
    // The odd capitals here and in "south.Wav" check that the case of an extension does not
    // matter.
    WriteRecordingTextFile("north.TWR");
    WriteWave("south.Wav");
    WriteDataFile("hydrant.dat");

    Import({"north.TWR"});
    EXPECT_EQ(m_importRequest.kind, tw::ui::FileRequest::OpenFiles);
    EXPECT_EQ(m_importRequest.folder, JobsFolder() + "/*.twr");
    EXPECT_EQ(m_importRequest.filter,
              "Tidewhirl Recording File (*.twr);;Tidewhirl Recording File (All) (*.*);;Text File (*.txt);;"
              "Wave File (*.wav)");
    ASSERT_NE(Recording("1001", kJune), nullptr);
    EXPECT_EQ(Recording("1001", kJune)->GetSamples(), kSamples);
    // Hint 1 rebuilt the job view's tree.
    EXPECT_EQ(CBellvaneJobView::Of(Job())->GetRecordingItemCount(), 2);

    Import({"south.Wav"});
    // The wave file was written without an ID or a start, so the import has to make up the
    // logger's name, and only the number of its keys is checked.
    EXPECT_EQ(LoggerIds(), (QStringList{"WavLog1", "7", "1001"}));
    ASSERT_EQ(Job().GetLoggerMap().FindLogger("WavLog1")->GetRecordingKeys().size(), 1);

    // 2400 differs from the 4800 of the other two files, so it can only come from the dialog.
    ExpectDetails(2400);
    // The leading zeros are dropped on the way into the job: "0042" is stored as logger 42.
    ExpectAssociate("hydrant.dat", "0042");
    Import({"hydrant.dat"});
    ASSERT_NE(Recording("42", kDataKey), nullptr) << "the ID as loggers give it, the key from the start entered";
    EXPECT_EQ(Recording("42", kDataKey)->GetSamples(), kSamples);
    EXPECT_EQ(Recording("42", kDataKey)->params.sampleFrequency, 2400);
    EXPECT_EQ(Recording("42", kDataKey)->params.rtcStart, kDataStart);
    // Four recordings: kMarch of logger 7, kJune of 1001, the wave file and the data file.
    EXPECT_EQ(CBellvaneJobView::Of(Job())->GetRecordingItemCount(), 4);
    EXPECT_TRUE(Job().IsModified());
    Job().SetModifiedFlag(false);
}

TEST_F(ImportExportCommands, SeveralChosenFilesAreEachImportedAndEachDataFileAskedFor)
{
    StartWithJob({{"7", {kMarch}}});
    WriteRecordingTextFile("north.twr");
    WriteDataFile("first.dat");
    // Other samples than the first file's, so data filed under the wrong logger would be noticed.
    WriteDataFile("second.txt", {1, 2, 3});
    // One start and frequency for all the data files, then one logger each.
    ExpectDetails(4800);
    ExpectAssociate("first.dat", "7");
    ExpectAssociate("second.txt", "12");
    Import({"first.dat", "north.twr", "second.txt"});
    // Both data files share kDataKey because they share one start; the logger IDs keep them apart.
    EXPECT_EQ(Recording("7", kDataKey)->GetSamples(), kSamples);
    EXPECT_NE(Recording("7", kMarch), nullptr) << "the logger keeps its other recordings";
    EXPECT_EQ(Recording("12", kDataKey)->GetSamples(), (std::vector<qint16>{1, 2, 3}));
    EXPECT_NE(Recording("1001", kJune), nullptr);
    Job().SetModifiedFlag(false);
}

TEST_F(ImportExportCommands, CancelInEitherDialogImportsNothingOfThatFile)
{
    StartWithJob({{"7", {kMarch}}});
    WriteDataFile("first.dat");
    WriteDataFile("second.dat");

    // One answer for two files: cancelling the details ends the import of both, and an associate
    // dialog after it would fail as unexpected.
    ExpectCancel<CRecordingDetailsDlg>();
    Import({"first.dat", "second.dat"});
    EXPECT_EQ(LoggerIds(), (QStringList{"7"}));
    EXPECT_FALSE(Job().IsModified());

    ExpectDetails(4800);
    // Cancelling here drops one file only, so the second file still asks and needs a cancel of its
    // own.
    ExpectCancel<CAssociateDataFileDlg>();
    ExpectCancel<CAssociateDataFileDlg>();
    Import({"first.dat", "second.dat"});
    EXPECT_EQ(LoggerIds(), (QStringList{"7"}));
    EXPECT_FALSE(Job().IsModified());

    ExpectDetails(4800);
    ExpectCancel<CAssociateDataFileDlg>();
    ExpectAssociate("second.dat", "9");
    Import({"first.dat", "second.dat"});
    EXPECT_EQ(LoggerIds(), (QStringList{"7", "9"}));
    Job().SetModifiedFlag(false);

    // Cancelling the chooser asks nothing more.
    ScriptedMessages chooser;
    // An empty choice stands for a cancelled chooser. No answers are queued, so an import dialog
    // now would fail the test.
    chooser.expectFileChoices({});
    ASSERT_TRUE(Run(CDocumentCommands::kCommandImportRecordings));
}

TEST_F(ImportExportCommands, DamagedFilesAreReportedAndLeaveTheJobAsItWas)
{
    StartWithJob({{"7", {kMarch}}});
    // A saved job under a recording's extension: the name picks the reader, and the contents then
    // have to be refused.
    QFile::copy(JobFile("../job.twd"), JobFile("job copy.twr"));
    QFile wave(JobFile("noise.wav"));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    // The length is given because the text holds zero bytes and would otherwise end after five
    // characters. The file stops right behind the "fmt " name, before the length the reader looks
    // for.
    wave.write("RIFF\x10\0\0\0WAVEfmt ", 16);
    wave.close();
    WriteDataFile("empty.dat", {});
    struct Row {
        const char* file;
        const char* message;
        // True for the data files, which go through both dialogs before the file is read; even the
        // missing one is asked about first.
        bool asksForDetails;
    };
    const Row rows[] = {
        {"job copy.twr", "The file is not a valid recording file.", false},
        {"noise.wav", "Length of 'WAVEfmt ' must be 16!", false},
        {"missing.twr", "The file could not be opened for reading.", false},
        {"empty.dat", "The file is not a valid recording file.", true},
        {"missing.dat", "The file could not be opened for reading.", true},
    };
    for (const Row& row : rows) {
        if (row.asksForDetails) {
            ExpectDetails(4800);
            ExpectAssociate(row.file, "7");
        }
        ScriptedMessages messages;
        messages.expectFileChoices({JobFile(row.file)});
        messages.expectMessage(row.message);
        // The WAV reader says what it found wrong, then the import says
        // the file could not be read.
        if (QString(row.file).endsWith(".wav"))
            messages.expectMessage("The file could not be opened for reading.");
        ASSERT_TRUE(Run(CDocumentCommands::kCommandImportRecordings));
        EXPECT_EQ(messages.shown().last().caption, "Tidewhirl Error") << row.file;
        EXPECT_EQ(LoggerIds(), (QStringList{"7"})) << row.file;
        // The data files were to go to logger 7, which exists already, so the list of IDs alone
        // would not show a recording added by mistake.
        EXPECT_EQ(Job().GetLoggerMap().FindLogger("7")->GetRecordingKeys(), (QList<QByteArray>{kMarch})) << row.file;
        EXPECT_FALSE(Job().IsModified()) << row.file;
    }
}

TEST_F(ImportExportCommands, ExportWritesTheChosenRecordingAsATextFileThatReadsBackEqual)
{
    StartWithJob({{"7", {kMarch, kJune}}, {"12", {kJune}}});
    // The tests count on the recording chooser being accepted with what it offers.
    m_acceptRecordingChoice = true;
    {
        // The block ends this script before the next one is set up below.
        ScriptedMessages messages;
        // A name without an extension gets ".twr".
        messages.expectFileChoice(tw::ui::FileRequest::SaveFile, JobFile("exported"));
        ASSERT_TRUE(Run(CDocumentCommands::kCommandExportRecording));
        EXPECT_EQ(messages.fileRequests().value(0).filter,
                  "Tidewhirl Recording File (*.twr);;Text File (*.txt);;All Files (*)");
    }
    CLoggerMap readBack;
    ASSERT_EQ(tw::document::ReadRecordingFile(readBack, JobFile("exported.twr")),
              tw::document::RecordingImport::Imported);
    // The chooser offers the oldest recording first.
    EXPECT_EQ(IdsOf(readBack), (QStringList{"7"}));
    EXPECT_EQ(readBack.FindLogger("7")->GetRecording(kMarch)->GetSamples(), Recording("7", kMarch)->GetSamples());
    EXPECT_EQ(readBack.FindLogger("7")->GetRecording(kMarch)->params.sampleFrequency, 4800);
    EXPECT_FALSE(Job().IsModified()) << "an export changes nothing in the job";

    // A cancelled Save As writes nothing.
    ScriptedMessages messages;
    // An empty name stands for a cancelled Save As.
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, QString());
    ASSERT_TRUE(Run(CDocumentCommands::kCommandExportRecording));
    EXPECT_EQ(QDir(JobsFolder()).entryList(QDir::Files), (QStringList{"exported.twr"}));
}

TEST_F(ImportExportCommands, ExportOfAJobWithoutRecordingsOnlySaysSo)
{
    StartWithJob({});
    m_acceptRecordingChoice = true;
    for (int command : {CDocumentCommands::kCommandExportRecording, CDocumentCommands::kCommandExportRecordingHeaders}) {
        ScriptedMessages messages;
        messages.expectMessage("There are no recordings in this job.");
        ASSERT_TRUE(Run(command));
    }
}

TEST_F(ImportExportCommands, HeaderExportIsOfferedOnlyInTheAdvancedMode)
{
    StartWithJob({{"7", {kMarch}}});
    // The command has to be both missing from the menu and disabled in the router; import and
    // export are checked beside it to show that the job itself does not disable them.
    EXPECT_EQ(App().GetMainMenu()->FindCommand(CDocumentCommands::kCommandExportRecordingHeaders), nullptr);
    EXPECT_FALSE(App().GetCommands().router().update(CDocumentCommands::kCommandExportRecordingHeaders).enabled());
    EXPECT_TRUE(App().GetCommands().router().update(CDocumentCommands::kCommandImportRecordings).enabled());
    EXPECT_TRUE(App().GetCommands().router().update(CDocumentCommands::kCommandExportRecording).enabled());
}

TEST_F(ImportExportCommands, HeaderExportWritesOneRowPerLoggerOfTheChosenRecording)
{
    // Logger 30 holds no recording and gets no row.
    StartWithJob({{"7", {kMarch}}, {"12", {kMarch}}, {"30", {}}}, 1);
    QAction* item = App().GetMainMenu()->FindCommand(CDocumentCommands::kCommandExportRecordingHeaders);
    ASSERT_NE(item, nullptr);
    // Brings the menu items' state up to date before it is looked at.
    App().GetCommands().updateAll();
    EXPECT_TRUE(item->isEnabled());
    m_acceptRecordingChoice = true;
    ScriptedMessages messages;
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, JobFile("headers"));
    ASSERT_TRUE(Run(CDocumentCommands::kCommandExportRecordingHeaders));
    QFile file(JobFile("headers.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each row ends in "\r\n" and a blank row closes the file, so the split gives the names, two
    // loggers, a lone "\r" and an empty piece after the last newline: five.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5) << "a row of names, two loggers, the empty line";
    EXPECT_TRUE(lines[0].startsWith("Logger ")) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains("Recording_Number"));
    EXPECT_TRUE(lines[1].startsWith("7 "));
    EXPECT_TRUE(lines[2].startsWith("12 "));
    // The spaces of the key are written as underscores, so it stays one word in a row whose
    // columns are parted by spaces.
    EXPECT_TRUE(lines[1].contains("Mar_01_2004,_09:00:00AM"));
    EXPECT_EQ(lines[3], "\r");
}

}
}
