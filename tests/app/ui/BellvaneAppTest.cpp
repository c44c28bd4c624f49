#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainMenu.h"
#include "app/ui/NoDocMenu.h"
#include "common/AppSettings.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "platform/docview/DocManager.h"
#include "tools/demojob/DemoJobMaker.h"

#include "fixtures/ScriptedMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSettings>

namespace tw::test {
namespace {

const QByteArray kMarch = "Mar 05 2026, 02:00:00AM";

void writeRecentFile(const QString& profile, const QString& job)
{
    QSettings settings(profile, QSettings::IniFormat);
    settings.setValue("Recent File List/File1", job);
}

TEST_F(ShellTest, FirstStartWritesTheConfigurationAndOpensANewJob)
{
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
    for (const Row& row : {Row{1, false}, Row{1, true}, Row{0, false}}) {
        SCOPED_TRACE(testing::Message() << "0/80 " << row.exhaustiveAtOnce << (row.reloaded ? ", reloaded" : ""));
        const QString job = MakeJob("tiled.twd", {{"101", {kMarch}}, {"102", {kMarch}}});
        WriteConfig([&row](CAppSettings& settings) {
            settings.automaticallyPerformExhaustiveCorrelation = row.exhaustiveAtOnce;
            settings.reloadWorkspaceAtStartup = row.reloaded ? 1 : 0;
        });
        writeRecentFile(ProfilePath(), job);
        ASSERT_TRUE(Start(row.reloaded ? QStringList() : QStringList{job}));
        ASSERT_NE(GetCurrentDocument(), nullptr);
        CBellvaneJobView* view = CBellvaneJobView::Of(*GetCurrentDocument());
        QMdiArea* area = App().GetMainFrame()->MdiArea();
        QMdiSubWindow* jobWindow = area->subWindowList().value(0);
        ASSERT_NE(jobWindow, nullptr);
        if (row.exhaustiveAtOnce == 0) {
            QCoreApplication::processEvents();
            EXPECT_EQ(view->GetExhaustiveWindow(), nullptr);
            EXPECT_EQ(jobWindow->geometry(), QRect(0, 0, CBellvaneJobView::kFrameWidth, CBellvaneJobView::kFrameHeight));
        } else {
            auto* matrix = qobject_cast<QMdiSubWindow*>(view->GetExhaustiveWindow());
            ASSERT_NE(matrix, nullptr);
            // Two windows side by side over the whole area.
            const QRect client = area->viewport()->rect();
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
    ASSERT_TRUE(WaitFor([this] { return App().HasEnded(); }));
    EXPECT_EQ(App().ExitCode(), kExitNoJobFile);
    EXPECT_FALSE(App().GetMainFrame()->isVisible());
}

TEST_F(ShellTest, CorrelateExportCloseWithADamagedJobEndsQuietly)
{
    m_folder.write("damaged.twd", "not a job file");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Start({"-CorrelateExportClose", m_folder.filePath("damaged.twd")}));
    ASSERT_TRUE(WaitFor([this] { return App().HasEnded(); }));
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(App().ExitCode(), kExitJobNotOpened);
    EXPECT_FALSE(QFile::exists(m_folder.filePath("damaged.twt")));
    const QStringList lines = errors.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << "the reason is the one line: " << errors.toStdString();
    EXPECT_TRUE(lines[0].contains("The job file " + m_folder.filePath("damaged.twd")
                                  + " is damaged at byte 0 (chunk 1) and was not opened."))
        << errors.toStdString();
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
    const std::optional<DamagedChunk> damage = DamagePartWay(job);
    ASSERT_TRUE(damage);
    const QString place =
        QStringLiteral("%1 is damaged at byte %2 (chunk %3) and was not opened. The chunk runs past the end of the file.")
            .arg(job)
            .arg(damage->offset)
            .arg(damage->number);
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
        EXPECT_TRUE(document == nullptr || document->GetPathName() != job) << "the damaged job was opened";
        Stop();
    }
}

TEST_F(ShellTest, StartUpMakesTheDefaultJobFolderWhenItIsMissing)
{
    const QString folder = HomeFolder() + "/Tidewhirl";
    ASSERT_FALSE(QFile::exists(folder));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFile::decodeName(GetAppSettings()->defaultOpenPath), folder);
}

TEST_F(ShellTest, AJobFolderTheUserChoseIsNeverMade)
{
    const QString chosen = m_folder.filePath("chosen");
    WriteConfig([&chosen](CAppSettings& settings) { settings.defaultOpenPath = QFile::encodeName(chosen); });
    ASSERT_TRUE(Start());
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(HomeFolder() + "/Tidewhirl"));
}

TEST_F(ShellTest, ADefaultJobFolderThatCannotBeMadeDoesNotStopStartUp)
{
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
    EXPECT_EQ(errors.find("Tidewhirl: Tidewhirl:"), std::string::npos) << "the program's name once: " << errors;
    // Start-up went on: the job opened and its correlation ran to its end.
    ASSERT_TRUE(WaitFor([this] { return App().HasEnded(); }));
    EXPECT_EQ(App().ExitCode(), kExitRunFailed);
}

TEST_F(ShellTest, OneJobAtATime)
{
    const QString first = MakeJob("first.twd", {{"1", {kMarch}}});
    const QString second = MakeJob("second.twd", {{"2", {kMarch}}});
    ASSERT_TRUE(Start({first}));
    ASSERT_NE(App().OpenDocumentFile(second), nullptr);
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1);
    EXPECT_EQ(GetCurrentDocument()->GetPathName(), second);
    App().OnFileNew();
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1);
    EXPECT_TRUE(GetCurrentDocument()->GetPathName().isEmpty());
    EXPECT_EQ(App().GetDocManager().GetRecentFileList().Files(), (QStringList{second, first}));
}

TEST_F(ShellTest, CancelledSaveQuestionKeepsTheOpenJob)
{
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    job->SetModifiedFlag(true);
    ScriptedMessages messages;
    messages.expectMessage("Save changes", tw::ui::IDCANCEL);
    App().OnFileNew();
    EXPECT_EQ(GetCurrentDocument(), job);
    EXPECT_EQ(App().GetDocManager().GetDocuments().size(), 1);
    job->SetModifiedFlag(false);
}

TEST_F(ShellTest, RecentFilesAreKeptForTheNextStart)
{
    const QString job = MakeJob("kept.twd", {{"1", {kMarch}}});
    ASSERT_TRUE(Start({job}));
    Stop();
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    EXPECT_EQ(profile.value("Recent File List/File1").toString(), job);
}

}
}
