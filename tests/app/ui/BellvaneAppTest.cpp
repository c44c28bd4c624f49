/*
 * Starts the whole program in this process and checks what the command line, the configuration,
 * the recent-file list and the state of job files and folders make of its start-up. A test first
 * lays its inputs in its own folder, then calls Start, looks at the running program, and in loops
 * calls Stop before the next start. Boxes are answered by message services that stand in for the
 * user, so an expected box has to be scripted before the call that shows it. Unattended runs have
 * no box to answer and are judged by their exit code and by what they write to standard error.
 */
#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainMenu.h"
#include "app/ui/NoDocMenu.h"
#include "common/AppSettings.h"
#include "document/ChunkFile.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "platform/docview/DocManager.h"
#include "platform/ui/QtMessageService.h"
#include "tools/demojob/DemoJobMaker.h"

#include "fixtures/Picture.h"
#include "fixtures/ScriptedMessages.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace tw::test {
namespace {

const QByteArray kMarch = "Mar 05 2026, 02:00:00AM";

// Puts the job at the head of the recent-file list in the program's profile. QSettings writes to
// disk at the latest when it is destroyed, so the file is complete on return and can be read by a
// start that follows; a call after Start would come too late for that run.
void writeRecentFile(const QString& profile, const QString& job)
{
    QSettings settings(profile, QSettings::IniFormat);
    settings.setValue("Recent File List/File1", job);
}

TEST_F(ShellTest, FirstStartWritesTheConfigurationAndOpensANewJob)
{
    // Checked first, so that finding the file after Start proves that this start wrote it.
    ASSERT_FALSE(QFile::exists(m_folder.filePath("Tidewhirl.cfg")));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(QFile::exists(m_folder.filePath("Tidewhirl.cfg")));
    EXPECT_EQ(m_splashesShown, 1);
    CMainFrame* frame = App().GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized()) << "configuration field 0/68 is on by default";
    EXPECT_EQ(frame->windowTitle(), "Tarvek Tidewhirl");
    ASSERT_NE(GetCurrentDocument(), nullptr) << "no file named: a new job";
    EXPECT_TRUE(App().GetMainMenu()->IsInstalledIn(*frame->menuBar()));
    EXPECT_TRUE(frame->DeviceWatch().IsArmed());
    EXPECT_FALSE(App().HasEnded());
    QFile dataSources(DataSourceFile());
    ASSERT_TRUE(dataSources.open(QIODevice::ReadOnly)) << "the data source is registered at every start";
    EXPECT_TRUE(dataSources.readAll().contains("[Tidewhirl Pipe Materials]"));
}

TEST_F(ShellTest, SettingsOfTheConfigurationFileShapeTheMainWindow)
{
    WriteConfig([](CAppSettings& settings) {
        settings.startMaximised = 0;
        settings.displayHelpBar = 0;
    });
    ASSERT_TRUE(Start());
    CMainFrame* frame = App().GetMainFrame();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_FALSE(frame->IsHelpBarShown());
    QAction* helpBarItem = App().GetNoDocMenu()->FindCommand(CMainFrame::kCommandToggleHelpBar);
    ASSERT_NE(helpBarItem, nullptr);
    EXPECT_FALSE(helpBarItem->isChecked());
    // The wizard bar's item stays checked: the help bar's setting switches off that bar alone.
    EXPECT_TRUE(App().GetMainMenu()->FindCommand(CMainFrame::kCommandToggleWizardBar)->isChecked());
}

TEST_F(ShellTest, JobNamedOnTheCommandLineIsOpened)
{
    const QString job = MakeJob("Main Street.twd", {{"101", {kMarch}}, {"102", {kMarch}}});
    ASSERT_TRUE(Start({job}));
    CBellvaneDoc* document = GetCurrentDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPathName(), job);
    ASSERT_NE(CBellvaneJobView::Of(*document), nullptr);
    // Both loggers hold a set with the same start time, so two loggers make one item in the tree,
    // not two.
    EXPECT_EQ(CBellvaneJobView::Of(*document)->GetRecordingItemCount(), 1);
    EXPECT_EQ(App().GetDocManager().GetRecentFileList().Files().value(0), job);
}

// A job opened while the program starts has its windows tiled once the main
// window shows, when configuration field 0/80 asks for the matrix at once;
// with 0/80 at 0 nothing runs and the job window keeps its own place.
TEST_F(ShellTest, JobOpenedAtStartIsTiledOnceTheMainWindowShows)
{
    struct Row {
        qint32 exhaustiveAtOnce;
        bool reloaded;
    };
    // The job reaches start-up by both ways in, the command line and the reload of the last
    // workspace, since each must lead to the tiling. The third row is the counter-check with the
    // field at 0.
    for (const Row& row : {Row{1, false}, Row{1, true}, Row{0, false}}) {
        SCOPED_TRACE(testing::Message() << "0/80 " << row.exhaustiveAtOnce << (row.reloaded ? ", reloaded" : ""));
        const QString job = MakeJob("tiled.twd", {{"101", {kMarch}}, {"102", {kMarch}}});
        WriteConfig([&row](CAppSettings& settings) {
            settings.automaticallyPerformExhaustiveCorrelation = row.exhaustiveAtOnce;
            settings.reloadWorkspaceAtStartup = row.reloaded ? 1 : 0;
        });
        writeRecentFile(ProfilePath(), job);
        // A reloaded row names no job, so the job can come only from the recent-file list written
        // just above.
        ASSERT_TRUE(Start(row.reloaded ? QStringList() : QStringList{job}));
        ASSERT_NE(GetCurrentDocument(), nullptr);
        CBellvaneJobView* view = CBellvaneJobView::Of(*GetCurrentDocument());
        QMdiArea* area = App().GetMainFrame()->MdiArea();
        QMdiSubWindow* jobWindow = area->subWindowList().value(0);
        ASSERT_NE(jobWindow, nullptr);
        if (row.exhaustiveAtOnce == 0) {
            // Lets queued work run first, so that a missing matrix window means none was asked for
            // and not that it had yet to open.
            QCoreApplication::processEvents();
            EXPECT_EQ(view->GetExhaustiveWindow(), nullptr);
            EXPECT_EQ(jobWindow->geometry(), QRect(0, 0, CBellvaneJobView::kFrameWidth, CBellvaneJobView::kFrameHeight));
        } else {
            auto* matrix = qobject_cast<QMdiSubWindow*>(view->GetExhaustiveWindow());
            ASSERT_NE(matrix, nullptr);
            // Two windows side by side over the whole area.
            const QRect client = area->viewport()->rect();
            // The tiling may come after Start has returned, so the job window's full height is
            // waited for before the two places are compared.
            EXPECT_TRUE(WaitFor([&] { return jobWindow->height() == client.height(); }));
            EXPECT_EQ(jobWindow->geometry().united(matrix->geometry()), client);
            EXPECT_FALSE(jobWindow->geometry().intersects(matrix->geometry()));
        }
        Stop();
    }
}

TEST_F(ShellTest, WorkspaceReloadOpensTheMostRecentJobUnlessOneIsNamed)
{
    const QString recent = MakeJob("recent.twd", {{"1", {kMarch}}});
    const QString named = MakeJob("named.twd", {{"2", {kMarch}}});
    WriteConfig([](CAppSettings& settings) { settings.reloadWorkspaceAtStartup = 1; });
    writeRecentFile(ProfilePath(), recent);

    ASSERT_TRUE(Start());
    ASSERT_NE(GetCurrentDocument(), nullptr);
    EXPECT_EQ(GetCurrentDocument()->GetPathName(), recent);
    Stop();

    // Written again because a run keeps its own list in the same profile. The second start must
    // once more find the other job as the most recent, or it would not show that a named job wins
    // over it.
    writeRecentFile(ProfilePath(), recent);
    ASSERT_TRUE(Start({named}));
    ASSERT_NE(GetCurrentDocument(), nullptr);
    EXPECT_EQ(GetCurrentDocument()->GetPathName(), named);
}

TEST_F(ShellTest, WorkspaceReloadWithoutARecentJobMakesANewOne)
{
    WriteConfig([](CAppSettings& settings) { settings.reloadWorkspaceAtStartup = 1; });
    ASSERT_TRUE(Start());
    ASSERT_NE(GetCurrentDocument(), nullptr);
    // An empty path is how a new, never saved job is told from an opened one.
    EXPECT_TRUE(GetCurrentDocument()->GetPathName().isEmpty());
}

TEST_F(ShellTest, StoreLatchRunsWithoutAWindowAndEnds)
{
    ASSERT_TRUE(Start({"/StoreLatch"}));
    EXPECT_TRUE(App().GetCommandLineInfo().m_bSilent);
    EXPECT_TRUE(App().HasEnded());
    EXPECT_FALSE(App().GetMainFrame()->isVisible());
    EXPECT_EQ(m_splashesShown, 0);
    EXPECT_FALSE(QFile::exists(DataSourceFile())) << "no data source is registered";
    // The logger job's window paused the port watch while it had the port
    // and resumed it when it closed, as every comms window does; the watch
    // itself never starts in a run without a window.
    EXPECT_FALSE(App().GetMainFrame()->DeviceWatch().IsHeld());
    EXPECT_FALSE(App().GetMainFrame()->DeviceWatch().IsArmed());
    // No logger could be reached: the run did not do its job.
    EXPECT_EQ(App().ExitCode(), kExitRunFailed);
}

TEST_F(ShellTest, CorrelateExportCloseWithoutAJobEndsAtOnce)
{
    ASSERT_TRUE(Start({"CorrelateExportClose"}));
    EXPECT_EQ(m_splashesShown, 0);
    EXPECT_TRUE(App().GetMainFrame()->isMinimized());
    EXPECT_EQ(GetCurrentDocument(), nullptr) << "no empty job is made to correlate";
    // This run ends from the event loop, so its end is waited for; the exit code is read only
    // after that.
    ASSERT_TRUE(WaitFor([this] { return App().HasEnded(); }));
    EXPECT_EQ(App().ExitCode(), kExitNoJobFile);
    EXPECT_FALSE(App().GetMainFrame()->isVisible());
}

TEST_F(ShellTest, CorrelateExportCloseWithADamagedJobEndsQuietly)
{
    m_folder.write("damaged.twd", "not a job file");
    ::testing::internal::CaptureStderr();
    // The switch is taken with a leading dash here and without one in the test before. Standard
    // error is captured from before the start until the run has ended, so that a second line,
    // however late, would also be counted.
    ASSERT_TRUE(Start({"-CorrelateExportClose", m_folder.filePath("damaged.twd")}));
    ASSERT_TRUE(WaitFor([this] { return App().HasEnded(); }));
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(App().ExitCode(), kExitJobNotOpened);
    EXPECT_FALSE(QFile::exists(m_folder.filePath("damaged.twt")));
    const QStringList lines = errors.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << "the reason is the one line: " << errors.toStdString();
    EXPECT_TRUE(lines[0].contains("could not be opened or is damaged. " + m_folder.filePath("damaged.twd")))
        << errors.toStdString();
    EXPECT_TRUE(lines[0].contains("For support: chunk 1 at byte 0: its head is damaged")) << errors.toStdString();
}

// A job damaged part of the way through is refused wherever somebody is at
// the screen, a Silent session included, named on the command line or
// chosen from File Open: its box names the chunk and the byte where the
// damage is, and no job is opened.
TEST_F(ShellTest, AJobDamagedPartWayIsRefusedWithThePlaceOfItsDamageWhereAUserIsAtTheScreen)
{
    const QString job = m_folder.filePath("part.twd");
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(job, &error)) << error.toStdString();
    // The helper reports which chunk it damaged and where, and the expected text is built from
    // that. The test therefore does not depend on the layout of the demo job.
    const std::optional<DamagedChunk> damage = DamagePartWay(job);
    ASSERT_TRUE(damage);
    const QString place = QStringLiteral("For support: chunk %1 at byte %2: ").arg(damage->number).arg(damage->offset);
    struct Row {
        const char* name;
        QStringList switches;
        bool fromFileOpen;
    };
    const Row rows[] = {
        {"named", {}, false},
        {"Silent, named", {"Silent"}, false},
        {"Silent, File Open", {"Silent"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The order differs with the way in. A named job is refused during Start, so its box is
        // scripted before it. For File Open the start itself must pass without a box, and only
        // then are the file choice and the refusal scripted, in the order in which the command
        // asks for them.
        if (row.fromFileOpen) {
            ASSERT_TRUE(Start(row.switches));
            m_unexpectedBoxes.expectFileChoice(tw::ui::FileRequest::OpenFile, job).expectMessage(place);
            App().GetCommands().execute(CBellvaneApp::kCommandFileOpen);
        } else {
            m_unexpectedBoxes.expectMessage(place);
            ASSERT_TRUE(Start(row.switches + QStringList{job}));
        }
        EXPECT_TRUE(m_unexpectedBoxes.allShown());
        const CBellvaneDoc* document = GetCurrentDocument();
        // No document and a new, empty one are both accepted; only a document that carries the
        // damaged job's path counts as opened.
        EXPECT_TRUE(document == nullptr || document->GetPathName() != job) << "the damaged job was opened";
        Stop();
    }
}

// Whether the "Reading the job file..." box is on the screen.
bool ReadingBoxShown()
{
    // The box is not handed out to callers, so it is looked for by object name among the top-level
    // windows. One that still exists but is hidden does not count as shown.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->objectName() == QLatin1String("CSavingDataDlg") && window->isVisible();
    });
}

// The boxes a test expects, each noting whether the reading box was still
// on the screen when it showed.
class BoxesAfterReading : public ScriptedMessages
{
public:
    int message(const tw::ui::Message& message, QWidget* owner) override
    {
        // Noted before the scripted answer is given, while the screen is as the user would see it
        // behind the box. There is one entry for each message, so the list also tells how many
        // boxes came.
        readingBoxBehind << ReadingBoxShown();
        return ScriptedMessages::message(message, owner);
    }

    QList<bool> readingBoxBehind;
};

// The toolkit's own box, as the user sees it: grabbed when it shows, then
// answered OK.
class GrabbedBoxes : public tw::ui::QtMessageService
{
public:
    // Installs itself as the program's message service and keeps the one it replaces; the
    // destructor puts that one back. Such objects must therefore end in the reverse order of their
    // making, and one must be in place before the start whose box it is to catch.
    explicit GrabbedBoxes(QString name) : m_name(std::move(name)), m_previous(tw::ui::setMessageService(this)) {}
    ~GrabbedBoxes() override { tw::ui::setMessageService(m_previous); }

    int message(const tw::ui::Message& message, QWidget* owner) override
    {
        // Queued first, because the base class's call below stays in the box's modal loop until
        // the box is answered. The timer fires within that loop, takes the picture and clicks OK,
        // which lets the call return.
        QTimer::singleShot(0, [this] {
            // The box is made inside the base class's call, so it can be reached only as the
            // active modal widget.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            readingBoxBehind = ReadingBoxShown();
            picture = box->grab();
            tw::test::SavePicture(*box, m_name);
            box->button(QMessageBox::Ok)->click();
        });
        return QtMessageService::message(message, owner);
    }

    QPixmap picture;
    // Starts as true, so that a test which expects false fails when no box was ever grabbed.
    bool readingBoxBehind = true;

private:
    QString m_name;
    tw::ui::MessageService* m_previous;
};

// A damaged demo job opened from the command line: the box says in plain
// words what happened to the file and that a copy should be opened, with
// the place of the damage after that for support, and the reading box is
// gone before it shows.
TEST_F(ShellTest, ADamagedJobsBoxSaysWhatHappenedAndWhatToDoInPlainWords)
{
    const QString demo = m_folder.filePath("demo.twd");
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(demo, &error)) << error.toStdString();
    QFile demoFile(demo);
    ASSERT_TRUE(demoFile.open(QIODevice::ReadOnly));
    const QByteArray good = demoFile.readAll();
    demoFile.close();
    // The demo job's chunks, framed by their heads.
    QList<qsizetype> heads;
    // Steps from head to head: a chunk is its head, its data and its sum, and the length of the
    // data is the little-endian 32-bit number at byte 8 of the head. A chunk with 100 bytes of
    // data puts the next head kHeadSize + 100 + kSumSize bytes further on. The walk stops when no
    // more than one sum's length is left, as the job ends with a sum of the whole file, which is
    // not a chunk.
    for (qsizetype head = 0; head + CChunkFile::kSumSize < good.size();) {
        heads << head;
        head += CChunkFile::kHeadSize + qFromLittleEndian<quint32>(good.constData() + head + 8) + CChunkFile::kSumSize;
    }
    // Guards the indexes used below: the fifth chunk exists and is not the last, and the middle
    // chunk lies well inside the file.
    ASSERT_GT(heads.size(), 5);
    const qsizetype fifth = heads[4];
    QByteArray typeChanged = good;
    // Flips one bit in the first byte of the type, so the value surely differs from the saved one:
    // 3 would become 19. The file keeps its length and the other chunks stay where they were.
    typeChanged[fifth] = char(typeChanged[fifth] ^ 0x10);
    QByteArray crLf = good;
    // Each line feed byte is replaced, those within binary data included, so everything after the
    // first one moves. If the first is at byte 40, the carriage return now stands at 40 and the
    // line feed at 41, which is why the expected text names the old position of the first line
    // feed.
    crLf.replace("\n", "\r\n");
    // Cuts 20 bytes into the data of the middle chunk, past its whole head. With 11 chunks the
    // index is 5, which is the sixth chunk, hence the + 1 in the text below. The chunk must hold
    // more than 20 bytes of data for the words "within its data" to be right.
    const qsizetype cut = heads[heads.size() / 2] + CChunkFile::kHeadSize + 20;
    const QString cutChunk = QStringLiteral("chunk %1 at byte %2").arg(heads.size() / 2 + 1).arg(heads[heads.size() / 2]);
    const QString changedWords = QStringLiteral("The file is damaged: some of its bytes were changed after it was saved.");
    const QString copy = QStringLiteral("Please open a copy of the job file instead");
    // One row for each kind of damage: the bytes of the file, the plain words for the user and the
    // place for support. The numbers in the expected texts are worked out from the demo job's own
    // bytes, so they follow it when it changes.
    const struct
    {
        const char* name;
        QByteArray file;
        QString happened;
        QString place;
    } rows[] = {
        {"damaged-job-cut-short", good.left(cut),
         QStringLiteral("The file is cut short: the end of the job is missing from it."),
         cutChunk + QStringLiteral(": the file ends within its data, at byte %1").arg(cut)},
        {"damaged-job-type-changed", typeChanged, changedWords,
         QStringLiteral("chunk 5 at byte %1: its head is damaged (no job holds a chunk of type %2, subtype %3)")
             .arg(fifth)
             .arg(int(uchar(typeChanged[fifth])))
             .arg(int(uchar(good[fifth + 4])))},
        {"damaged-job-bytes-after", good + "\r\n",
         QStringLiteral("The file is damaged: bytes that are no part of the job were added after its end."),
         QStringLiteral("the job ends at byte %1 with its byte sum, and 2 more bytes follow it").arg(good.size())},
        {"damaged-job-copied-as-text", crLf,
         QStringLiteral("The file was damaged when it was copied: it was copied as text, which changed its bytes."),
         QStringLiteral("from byte %1 on, a carriage return was put before every line feed").arg(good.indexOf('\n'))},
    };
    const QString job = m_folder.filePath("damaged.twd");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_folder.write("damaged.twd", row.file);
        {
            BoxesAfterReading boxes;
            boxes.expectMessage(row.happened);
            // Start succeeds although the job is refused: a damaged file costs the user the job,
            // not the program.
            ASSERT_TRUE(Start({job}));
            ASSERT_TRUE(boxes.allShown());
            const QString text = boxes.shown().last().text;
            // Comparing from the very start of the text fixes the order of its parts: the refusal
            // with the path, a blank line, what happened, and then the advice to open a copy.
            EXPECT_TRUE(text.startsWith("The job file could not be opened or is damaged. " + job + "\n\n" + row.happened
                                        + "\n" + copy))
                << text.toStdString();
            EXPECT_TRUE(text.contains("\n\nFor support: " + row.place)) << text.toStdString();
            EXPECT_EQ(boxes.shown().last().icon, tw::ui::MessageIcon::Warning);
            // A list of exactly one false says two things at once: there was a single box, and the
            // reading box was gone when it came.
            EXPECT_EQ(boxes.readingBoxBehind, QList<bool>{false}) << "the reading box closed first";
        }
        const CBellvaneDoc* document = GetCurrentDocument();
        EXPECT_TRUE(document == nullptr || document->GetPathName() != job) << "the damaged job was opened";
        Stop();
    }

    // The box itself, as the toolkit draws it.
    m_folder.write("damaged.twd", rows[0].file);
    // Made before Start, as the box shows and is answered within it. The cut-short file of the
    // first row serves as the example.
    GrabbedBoxes grabbed(QStringLiteral("damaged-job-box"));
    ASSERT_TRUE(Start({job}));
    EXPECT_FALSE(grabbed.picture.isNull()) << "the box showed";
    EXPECT_FALSE(grabbed.readingBoxBehind) << "the reading box closed first";
    Stop();
}

TEST_F(ShellTest, StartUpMakesTheDefaultJobFolderWhenItIsMissing)
{
    const QString folder = HomeFolder() + "/Tidewhirl";
    ASSERT_FALSE(QFile::exists(folder));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The setting holds the path as bytes in the file system's encoding, so it is decoded before
    // it is compared with a QString.
    EXPECT_EQ(QFile::decodeName(GetAppSettings()->defaultOpenPath), folder);
}

TEST_F(ShellTest, AJobFolderTheUserChoseIsNeverMade)
{
    const QString chosen = m_folder.filePath("chosen");
    WriteConfig([&chosen](CAppSettings& settings) { settings.defaultOpenPath = QFile::encodeName(chosen); });
    ASSERT_TRUE(Start());
    // Neither folder may appear: the chosen one is left to the user, and the default one is not
    // made in its stead.
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(HomeFolder() + "/Tidewhirl"));
}

TEST_F(ShellTest, ADefaultJobFolderThatCannotBeMadeDoesNotStopStartUp)
{
    // A plain file under the folder's name makes creating the folder fail whatever the user's
    // rights are, root's included. It must still be a file afterwards.
    m_folder.write("home/Tidewhirl", "a file in the folder's place");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(QFileInfo(HomeFolder() + "/Tidewhirl").isFile());
    EXPECT_TRUE(App().GetMainFrame()->isVisible());
    EXPECT_NE(GetCurrentDocument(), nullptr);
}

TEST_F(ShellTest, UnattendedRunWritesItsBoxesToStandardErrorAndGoesOn)
{
    const QString job = MakeJob("job.twd", {{"101", {kMarch}}, {"102", {kMarch}}});
    // A data-source file that cannot be written makes the registration fail.
    qputenv("ODBCINI", m_folder.filePath("missing/odbc.ini").toLocal8Bit());
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Start({"CorrelateExportClose", job}));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Tidewhirl: Unable to setup ODBC Data Source ( "), std::string::npos) << errors;
    // The message text may itself begin with the program's name; the line must not then carry it
    // twice.
    EXPECT_EQ(errors.find("Tidewhirl: Tidewhirl:"), std::string::npos) << "the program's name once: " << errors;
    // Start-up went on: the job opened and its correlation ran to its end.
    ASSERT_TRUE(WaitFor([this] { return App().HasEnded(); }));
    // Going on past the failed registration does not make the run a success: the exit code still
    // reports a failure to whatever started it.
    EXPECT_EQ(App().ExitCode(), kExitRunFailed);
}

TEST_F(ShellTest, OneJobAtATime)
{
    const QString first = MakeJob("first.twd", {{"1", {kMarch}}});
    const QString second = MakeJob("second.twd", {{"2", {kMarch}}});
    ASSERT_TRUE(Start({first}));
    // Opening the second job has to close the first, which it can do without a question because
    // the first is unchanged.
    ASSERT_NE(App().OpenDocumentFile(second), nullptr);
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1);
    EXPECT_EQ(GetCurrentDocument()->GetPathName(), second);
    App().OnFileNew();
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1);
    EXPECT_TRUE(GetCurrentDocument()->GetPathName().isEmpty());
    // Newest first. The new job made in between has no path and so adds no entry.
    EXPECT_EQ(App().GetDocManager().GetRecentFileList().Files(), (QStringList{second, first}));
}

TEST_F(ShellTest, CancelledSaveQuestionKeepsTheOpenJob)
{
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    // Set by hand in place of a real edit; the flag is what brings up the question when the job is
    // to be closed.
    job->SetModifiedFlag(true);
    ScriptedMessages messages;
    messages.expectMessage("Save changes", tw::ui::IDCANCEL);
    App().OnFileNew();
    EXPECT_EQ(GetCurrentDocument(), job);
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1);
    // Cleared so that closing the job at the end of the test asks nothing.
    job->SetModifiedFlag(false);
}

TEST_F(ShellTest, RecentFilesAreKeptForTheNextStart)
{
    const QString job = MakeJob("kept.twd", {{"1", {kMarch}}});
    ASSERT_TRUE(Start({job}));
    // The run is ended before the profile is read, so the test sees what the next start would
    // find.
    Stop();
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    EXPECT_EQ(profile.value("Recent File List/File1").toString(), job);
}

}
}

namespace tw::test {

// A pipe-materials database the program cannot read is one box at start-up
// and as the job opens, for each cause: the box names the file and why, and
// nothing of the job's opening (its velocities from the tables) tells it
// again.
TEST_F(ShellTest, ADatabaseThatCannotBeReadIsOneBoxNamingTheFileAndWhy)
{
    const QString job = MakeJob("job.twd", {{"101", {kMarch}}, {"102", {kMarch}}});
    const QString noDatabase = m_folder.filePath("no database.db");
    // A regular, readable file, so it passes the checks on the file itself and is refused only
    // once its content is read as a database.
    m_folder.write("no database.db", QByteArray(4096, 'x'));
    const QString unreadable = m_folder.filePath("unreadable.db");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_PROGRAM_DIR "/PipeMaterials.db"), unreadable));
    // The copy is a good database that its owner may write but not read, so the permission is the
    // only thing wrong with it.
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    const QString fifo = m_folder.filePath("fifo.db");
    // Opening a FIFO for reading normally blocks until something opens it for writing. If the
    // program simply opened what it was given, this row would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = m_folder.filePath("folder.db");
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct
    {
        const char* cause;
        QString file;
        const char* why;
    } causes[] = {
        {"missing", m_folder.filePath("gone.db"), "does not exist"},
        {"a FIFO", fifo, "not a regular file"},
        {"a folder", folder, "not a regular file"},
        {"no read permission", unreadable, "Permission denied"},
        {"no database", noDatabase, "file is not a database"},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.cause);
        // Root reads a file whatever its permissions say.
        if (cause.file == unreadable && ::geteuid() == 0)
            continue;
        WriteConfig([&cause](CAppSettings& settings) {
            settings.pipeMaterialsDatabaseFilename = QFile::encodeName(cause.file);
        });
        // The list of boxes grows over all the rows, so the count before the start marks where
        // this row's boxes begin. With two boxes from earlier rows, mid(2) leaves only the new
        // ones, and their number must be 1.
        const qsizetype before = m_unexpectedBoxes.shown().size();
        m_unexpectedBoxes.expectMessage(QDir::toNativeSeparators(cause.file));
        ASSERT_TRUE(Start({job}));
        // The job opens all the same, so the single box covers both the start and the opening of
        // the job.
        ASSERT_NE(GetCurrentDocument(), nullptr);
        const QList<tw::ui::Message> shown = m_unexpectedBoxes.shown().mid(before);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.contains(QLatin1String(cause.why))) << shown[0].text.toStdString();
        Stop();
    }
}

}
