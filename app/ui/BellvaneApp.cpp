#include "app/ui/BellvaneApp.h"

#include "app/DefaultFolderFilter.h"
#include "app/ui/AppWords.h"
#include "app/ui/BellvaneJobView.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/ConfiguredLoggersDlg.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/LoggerPropertiesDlg.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainMenu.h"
#include "app/ui/NoDocMenu.h"
#include "app/ui/SelectRecordingDlg.h"
#include "common/AppSettings.h"
#include "common/ResourceIcon.h"
#include "comms/CommsSettings.h"
#include "comms/PortScanner.h"
#include "comms/ui/LoggerJobDlg.h"
#include "common/ui/SplashLogonDlg.h"
#include "common/ui/TechSupportDlg.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationTemplate.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/VelocityWizardFrame.h"
#include "document/PipeDatabase.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/LayoutWindowServices.h"
#include "layout/ui/PipeLayoutView.h"
#include "layout/ui/PipeLayoutWarningDlg.h"
#include "platform/commands/CommandTable.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Frame.h"
#include "platform/odbc/ReasonTexts.h"
#include "platform/settings/PathBytes.h"
#include "platform/settings/SettingsFile.h"
#include "platform/text/GuardedFile.h"
#include "platform/text/WriteTarget.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/HeadlessMessageService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>

namespace {

CBellvaneApp* g_application = nullptr;

// Words of the start-up dialog: its second and third line, its notice and
// the logon messages it would show with a logon user store.
constexpr int kWordSplashSecondLine = 225;
constexpr int kWordSplashThirdLine = 449;
constexpr int kWordNotice = 208;
constexpr int kWordWrongPassword = 213;
constexpr int kWordUserNotFound = 214;
constexpr int kWordPasswordFileOpenError = 215;
constexpr int kWordPasswordFileShort = 216;
constexpr int kWordPasswordFileHeaderError = 217;
constexpr int kWordNoPasswordFile = 218;
constexpr int kWordJobNameUndecodable = 722;
constexpr int kWordTopographyOverJob = 723;
// The data source could not be set up; the database's path is no text.
constexpr int kWordNoDataSource = 889;
constexpr int kWordUnnamedDatabase = 890;
// Words of the technical-support dialog, in its constructor's order.
constexpr int kSupportWords[] = {207, 434, 435, 436, 437, 438, 439};

QString productName()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? QString::fromLatin1(settings->GetProductName()) : QStringLiteral("Tidewhirl");
}

std::unique_ptr<CSplashLogonDlg> makeSplash()
{
    auto splash = std::make_unique<CSplashLogonDlg>(productName(), AppWord(kWordSplashSecondLine),
                                                    AppWord(kWordSplashThirdLine));
    splash->SetNoticeText(AppWord(kWordNotice));
    splash->SetWrongPasswordText(AppWord(kWordWrongPassword));
    splash->SetUserNotFoundText(AppWord(kWordUserNotFound));
    splash->SetPasswordFileOpenErrorText(AppWord(kWordPasswordFileOpenError));
    splash->SetPasswordFileShortText(AppWord(kWordPasswordFileShort));
    splash->SetPasswordFileHeaderErrorText(AppWord(kWordPasswordFileHeaderError));
    splash->SetNoPasswordFileText(AppWord(kWordNoPasswordFile));
    return splash;
}

}

CBellvaneApp* GetBellvaneApp()
{
    return g_application;
}

void RefreshMainMenu()
{
    if (g_application)
        g_application->RefreshMainMenu();
}

CBellvaneApp::CBellvaneApp(tw::settings::Registry& registry, const QString& profilePath)
    : m_registry(registry), m_profilePath(profilePath), m_commands(std::make_unique<tw::commands::CommandTable>())
{
    g_application = this;
    onCommand(kCommandFileNew, [this] { OnFileNew(); });
    onCommand(kCommandFileOpen, [this] { OnFileOpen(); });
    onCommand(kCommandPrintSetup, [this] { OnFilePrintSetup(); });
    onCommand(kCommandAbout, [this] { OnAppAbout(); });
    onCommand(kCommandTechnicalSupport, [this] { OnTechnicalSupport(); });
    onCommandRange(kCommandFirstRecentFile, kCommandLastRecentFile,
                   [this](int id) { OpenRecentFile(id - kCommandFirstRecentFile); });
    onUpdateCommand(kCommandFirstRecentFile, [this](tw::commands::CommandState& state) {
        state.enable(m_docManager.GetRecentFileList().GetSize() > 0);
    });
}

CBellvaneApp::~CBellvaneApp()
{
    m_docManager.GetRecentFileList().SetChangeHandler({});
    SetLoggerJobMaker({});
    m_commands->router().setApplication(nullptr);
    m_commands->router().setMainFrame(nullptr);
    m_commands->router().setActiveTargets({});
    // The jobs go before the windows and menus that show them.
    m_docManager.CloseAllDocuments();
    m_documentCommands.reset();
    m_mainFrame.reset();
    m_mainMenu.reset();
    m_noDocMenu.reset();
    if (m_headlessMessages)
        tw::ui::setMessageService(m_previousMessages);
    tw::ui::DataExchange::setStandardTexts({});
    tw::odbc::SetReasonTexts({});
    CBellvaneDoc::SetCorrelateExportCloseRun(false);
    CBellvaneDoc::SetStoreLatchRun(false);
    CBellvaneDoc::SetMainWindow(nullptr);
    correlationWindowServices() = CorrelationWindowServices();
    layoutWindowServices() = LayoutWindowServices();
    m_settings.reset();
    if (g_application == this)
        g_application = nullptr;
}

std::unique_ptr<tw::settings::SettingsFile> CBellvaneApp::OpenProfile() const
{
    return std::make_unique<tw::settings::SettingsFile>(
        !m_profilePath.isEmpty()
            ? m_profilePath
            : tw::settings::SettingsFile::UserFileName(QLatin1String(kProfileName), QStringLiteral("Tidewhirl"),
                                                       QStringLiteral("conf")));
}

void CBellvaneApp::SaveRecentFileList()
{
    const std::unique_ptr<tw::settings::SettingsFile> profile = OpenProfile();
    m_docManager.GetRecentFileList().WriteList(profile->Settings());
    // Settings kept for the run only were said so at start.
    if (m_settings->IsKeptForThisRunOnly() || profile->Save() || m_recentFilesNotSavedShown)
        return;
    m_recentFilesNotSavedShown = true;
    m_settings->ShowNotSaved(QStringLiteral("%1 (%2)").arg(profile->FileName(), profile->ErrorString()));
}

bool CBellvaneApp::InitInstance(const QList<QByteArray>& arguments)
{
    // Loading the words makes the program's folder current; a job named
    // relative to the folder the program was started in is found there.
    const QDir startFolder = QDir::current();
    // The switches choose the message service before anything can show a
    // box: even the settings' warning that their file cannot be written
    // must not wait on a window in an unattended run.
    m_cmdInfo.ParseCommandLine(arguments);
    if (!m_cmdInfo.m_strFileName.isEmpty())
        m_cmdInfo.m_strFileName = startFolder.absoluteFilePath(m_cmdInfo.m_strFileName);
    m_refusedWritesAtStart = tw::text::GuardedFile::RefusedWrites();
    if (!m_cmdInfo.m_strFileName.isEmpty())
        m_namedJobGuard = std::make_unique<tw::text::GuardedFile>(m_cmdInfo.m_strFileName);
    if (m_cmdInfo.m_bStoreLatch || m_cmdInfo.m_bCorrelateExportClose) {
        // Nothing may wait on a window: every box goes to standard error.
        // A "Silent" session has its user at the screen, who sees its boxes
        // and chooses its files; only the logger jobs' success boxes keep
        // quiet there.
        m_headlessMessages = std::make_unique<tw::ui::HeadlessMessageService>();
        m_previousMessages = tw::ui::setMessageService(m_headlessMessages.get());
    }
    // Every window and dialog opens in reach and carries the program's icon
    // unless it has one of its own.
    tw::ui::WindowPlacement::install();
    QApplication::setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), CMainFrame::kResourceId));
    m_settings = CreateAppSettings(m_registry);
    tw::ui::DataExchange::setStandardTexts(StandardCheckText);
    tw::odbc::SetReasonTexts(DatabaseReasonText);
    m_settings->MakeDefaultJobFolder();
    tw::document::LoadPipeDatabaseLogin(m_registry);

    // The list is written as it changes: a job is added to it while it is
    // open, so that the list's file can never take the job's place.
    m_docManager.GetRecentFileList().ReadList(OpenProfile()->Settings());
    m_docManager.GetRecentFileList().SetChangeHandler([this] { SaveRecentFileList(); });

    CreateTemplates();

    m_mainFrame = std::make_unique<CMainFrame>(*this);
    if (!m_mainFrame->OnCreate()) {
        m_exitCode = kExitStartupFailed;
        return false;
    }
    m_mainFrame->setWindowTitle(QLatin1String(kMainFrameTitle));
    // A port the user pointed elsewhere is watched where it really is.
    m_mainFrame->SetPortScanner(std::make_unique<CPortScanner>(ReadPortMap(m_registry)));
    InstallLoggerJobMaker();
    m_jobTemplate->SetMdiArea(m_mainFrame->MdiArea());
    m_correlationTemplate->SetMdiArea(m_mainFrame->MdiArea());
    m_velocityWizardTemplate->SetMdiArea(m_mainFrame->MdiArea());
    ConnectCorrelationWindows();
    // The job ends an unattended run by closing this window.
    CBellvaneDoc::SetMainWindow(m_mainFrame.get());
    m_commands->router().setMainFrame(m_mainFrame.get());
    m_commands->router().setApplication(this);
    m_documentCommands = std::make_unique<CDocumentCommands>(*m_mainFrame);
    m_commands->router().setActiveTargets(
        [this] { return ActiveCommandTargets(*m_mainFrame->MdiArea(), *m_documentCommands); });

    CreateMenus();

    CBellvaneDoc::SetCorrelateExportCloseRun(m_cmdInfo.m_bCorrelateExportClose);
    CBellvaneDoc::SetStoreLatchRun(m_cmdInfo.m_bStoreLatch);
    CBellvaneDoc::SetUnattendedRunResult(CBellvaneDoc::UnattendedRunResult::NotFinished);

    if (m_cmdInfo.m_bStoreLatch) {
        RunStoreLatch();
        return true;
    }

    SetupOdbcDataSource(m_settings->pipeMaterialsDatabaseFilename);

    if (!m_cmdInfo.m_bCorrelateExportClose) {
        if (!RunSplash()) {
            m_exitCode = kExitStartupFailed;
            return false;
        }
        ReloadWorkspace();
    }
    ProcessShellCommand();
    ShowMainWindow();
    RefreshMainMenu();
    if (m_cmdInfo.m_bCorrelateExportClose)
        StartCorrelateExportClose();
    m_mainFrame->StartDeviceWatch(0);
    m_commands->startIdleUpdates(m_mainFrame.get());
    return true;
}

void CBellvaneApp::InstallLoggerJobMaker()
{
    SetLoggerJobMaker([this](CBellvaneDoc* document, int skipDuplicateCheck, int clockMismatchMode,
                             int firstSuitcaseOnly) -> std::unique_ptr<CLoggerJob> {
        LoggerJobContext context;
        context.loggers = document ? &document->GetLoggerMap() : nullptr;
        context.slotTable = &m_slotMap;
        context.addresses = &m_loggerAddressTable;
        context.silent = m_cmdInfo.m_bSilent;
        // Each recording set of a USB suitcase is saved as a job of its own.
        context.saveDocument = [](const QString& path) {
            CBellvaneDoc* current = GetCurrentDocument();
            return current && current->DoSave(path, true);
        };
        context.openNewDocument = [this]() -> CLoggerMap* {
            // The user may keep the open job (Cancel at its save question).
            if (!CloseAllJobs())
                return nullptr;
            m_docManager.OnFileNew();
            RefreshMainMenu();
            CBellvaneDoc* fresh = GetCurrentDocument();
            return fresh ? &fresh->GetLoggerMap() : nullptr;
        };
        context.showConfiguredLoggers = [this](const CLoggerJobEngine& job) {
            CConfiguredLoggersDlg summary(ConfiguredLoggerPages::Build(job.GetSettings().sensorType, job.SlotTable(),
                                                                       job.AddressTable(), job.Loggers()),
                                          m_mainFrame.get());
            summary.DoModal();
        };
        return std::make_unique<CLoggerJobDlg>(CommsSettings::FromProgram(m_registry), context,
                                               skipDuplicateCheck != 0, clockMismatchMode, firstSuitcaseOnly != 0,
                                               m_mainFrame.get());
    });
}

void CBellvaneApp::CreateTemplates()
{
    const QStringList parts = QString::fromLatin1(kDocumentString).split(QLatin1Char('\n'));
    tw::docview::DocTemplate::Strings strings{parts.value(2), parts.value(3), parts.value(4)};
    m_jobTemplate = m_docManager.AddDocTemplate(std::make_unique<tw::docview::DocTemplate>(
        strings, [] { return new CBellvaneDoc; }, [] { return new CChildFrame; },
        [](tw::docview::Document*) { return new CBellvaneJobView; }));
    m_correlationTemplate = MakeCorrelationTemplate();
    m_velocityWizardTemplate = CVelocityWizardFrame::MakeTemplate();
}

void CBellvaneApp::ConnectCorrelationWindows()
{
    CorrelationWindowServices& services = correlationWindowServices();
    QPointer<CMainFrame> frame = m_mainFrame.get();
    services.enterPreviewLayout = [frame] {
        if (frame)
            frame->EnterPreviewLayout();
    };
    services.leavePreviewLayout = [frame] {
        if (frame)
            frame->LeavePreviewLayout();
    };
    services.setCurrentCorrelationView = [this](tw::docview::View* view) { m_pLastCorrelationView = view; };
    services.correlationFrameClosed = [](tw::docview::Frame* closing) {
        CBellvaneDoc* document = GetCurrentDocument();
        if (CBellvaneJobView* view = document ? CBellvaneJobView::Of(*document) : nullptr)
            view->OnCorrelationClosed(closing);
        else
            QTimer::singleShot(0, [] { ::RefreshMainMenu(); });
    };
    services.refreshMainMenu = [] { ::RefreshMainMenu(); };
    services.drawPathLayout = &CPipeLayoutView::DrawPairLayout;
    services.showMultiplePathWarning = [](QWidget* parent) { CPipeLayoutWarningDlg(parent).exec(); };

    LayoutWindowServices& layout = layoutWindowServices();
    layout.chooseRecording = [](CBellvaneDoc& document, QWidget* parent) {
        CSelectRecordingDlg dialog(&document, CSelectRecordingDlg::kSingleSelection, parent);
        if (!dialog.HasRecordings() || dialog.DoModal() != tw::ui::IDOK)
            return QByteArray();
        return dialog.GetRecordingKey();
    };
    layout.chooseLogger = [](CBellvaneDoc& document, QWidget* parent) {
        CLoggerPropertiesDlg dialog(&document, parent);
        return dialog.DoModal() == tw::ui::IDOK ? dialog.GetLoggerId() : QByteArray();
    };
    layout.openPairCorrelation = [this](CBellvaneDoc& document, const QByteArray& key, const CLoggerPair& pair,
                                        int pathCount) -> QWidget* {
        if (!m_correlationTemplate)
            return nullptr;
        return ::OpenCorrelationWindow(*m_correlationTemplate, document, key, pair, pathCount);
    };
    layout.refreshMainMenu = [] { ::RefreshMainMenu(); };
}

bool CBellvaneApp::CreateMenus()
{
    m_mainMenu = std::make_unique<CMainMenu>(*m_commands, m_settings->softwareMode == 1);
    m_noDocMenu = std::make_unique<CNoDocMenu>(*m_commands);
    const bool wizardBar = m_settings->displayWizardBar != 0;
    const bool helpBar = m_settings->displayHelpBar != 0;
    m_mainMenu->SetWizardBarCheck(wizardBar);
    m_noDocMenu->SetWizardBarCheck(wizardBar);
    m_mainMenu->SetHelpBarCheck(helpBar);
    m_noDocMenu->SetHelpBarCheck(helpBar);
    m_mainFrame->WatchMenuBar(*m_mainMenu);
    m_mainFrame->WatchMenuBar(*m_noDocMenu);
    return true;
}

void CBellvaneApp::RunStoreLatch()
{
    // The new job runs the store-latch logger job as it is made.
    m_docManager.CloseAllDocuments();
    m_docManager.OnFileNew();
    RefreshMainMenu();
    m_exitCode = ExitCodeOf(CBellvaneDoc::GetUnattendedRunResult());
    // The program ends without ever showing a window.
    m_docManager.CloseAllDocuments();
    m_mainFrame->hide();
    m_ended = true;
    emit ended();
}

bool CBellvaneApp::RunSplash()
{
    std::unique_ptr<CSplashLogonDlg> splash = makeSplash();
    return splash->ShowSplash() != tw::ui::IDCANCEL;
}

void CBellvaneApp::ReloadWorkspace()
{
    if (m_settings->reloadWorkspaceAtStartup == 0 || m_cmdInfo.m_nShellCommand != CAppCommandLineInfo::FileNew)
        return;
    const QStringList recent = m_docManager.GetRecentFileList().Files();
    if (recent.isEmpty() || recent.first().isEmpty())
        return;
    m_cmdInfo.m_strFileName = recent.first();
    m_cmdInfo.m_nShellCommand = CAppCommandLineInfo::FileOpen;
}

void CBellvaneApp::ProcessShellCommand()
{
    if (m_cmdInfo.m_nShellCommand == CAppCommandLineInfo::FileOpen) {
        m_jobFileRefusal = RefuseJobFile();
        if (m_jobFileRefusal == kExitDone)
            OpenDocumentFile(m_cmdInfo.m_strFileName);
    } else if (!m_cmdInfo.m_bCorrelateExportClose)
        OnFileNew();
    // An open job's document guards its file itself.
    m_namedJobGuard.reset();
    // An unattended run without a job file makes no empty job to correlate:
    // it ends at once.
}

int CBellvaneApp::RefuseJobFile() const
{
    const QString& name = m_cmdInfo.m_strFileName;
    QString reason;
    int exitCode = kExitDone;
    if (m_cmdInfo.m_bFileNameUndecodable) {
        reason = AppSentence(kWordJobNameUndecodable, name);
        exitCode = kExitJobNotOpened;
    } else if (m_cmdInfo.m_bCorrelateExportClose
               && tw::text::writingReplaces(CBellvaneDoc::TopographyPathFor(name), name)) {
        // Correlating first would only find out at the end; a link of the
        // topography file's name would lead the export onto the job.
        reason = AppSentence(kWordTopographyOverJob, name);
        exitCode = kExitOutputNotWritable;
    }
    if (exitCode != kExitDone)
        tw::ui::messageService().showMessage(productName(), reason, tw::ui::MessageButtons::Ok,
                                             tw::ui::MessageIcon::Error, m_mainFrame.get());
    return exitCode;
}

void CBellvaneApp::ShowMainWindow()
{
    if (m_cmdInfo.m_bCorrelateExportClose)
        m_mainFrame->showMinimized();
    else if (m_settings->startMaximised != 0)
        m_mainFrame->showMaximized();
    else
        m_mainFrame->show();
}

void CBellvaneApp::StartCorrelateExportClose()
{
    CBellvaneDoc* document = GetCurrentDocument();
    if (!document) {
        // A named job that did not open has said why on standard error.
        const bool named = !m_cmdInfo.m_strFileName.isEmpty();
        EndUnattendedRun(!named                          ? kExitNoJobFile
                         : m_jobFileRefusal != kExitDone ? m_jobFileRefusal
                                                         : kExitJobNotOpened,
                         named);
        return;
    }
    // Opening the job may have started the run already; then its window is
    // only brought to the top.
    if (!document->RunHighResExhaustiveCorrelation() || !CBellvaneJobView::HasExhaustiveWindow(*document))
        EndUnattendedRun(kExitRunFailed);
}

void CBellvaneApp::EndUnattendedRun(int exitCode, bool reasonShown)
{
    if (!m_exitCodeSet) {
        m_exitCode = exitCode;
        m_exitCodeSet = true;
    }
    if (exitCode != kExitDone && !reasonShown)
        std::fprintf(stderr, "Tidewhirl: the unattended run ends with exit code %d\n", exitCode);
    // Posted, as the window's close message was: the caller finishes first.
    QPointer<CMainFrame> frame = m_mainFrame.get();
    QTimer::singleShot(0, this, [frame] {
        if (frame)
            frame->close();
    });
}

int CBellvaneApp::ExitCode() const
{
    return WithRefusedWrites(m_exitCode);
}

int CBellvaneApp::UnattendedExitCode() const
{
    return WithRefusedWrites(m_exitCodeSet ? m_exitCode : ExitCodeOf(CBellvaneDoc::GetUnattendedRunResult()));
}

int CBellvaneApp::WithRefusedWrites(int exitCode) const
{
    const bool unattended = m_cmdInfo.m_bStoreLatch || m_cmdInfo.m_bCorrelateExportClose;
    if (unattended && exitCode == kExitDone && tw::text::GuardedFile::RefusedWrites() > m_refusedWritesAtStart)
        return kExitOutputNotWritable;
    return exitCode;
}

int CBellvaneApp::ExitCodeOf(CBellvaneDoc::UnattendedRunResult result)
{
    switch (result) {
    case CBellvaneDoc::UnattendedRunResult::JobDone: return kExitDone;
    case CBellvaneDoc::UnattendedRunResult::JobFailed:
    case CBellvaneDoc::UnattendedRunResult::FailedOutsideJob: return kExitRunFailed;
    case CBellvaneDoc::UnattendedRunResult::OutputNotWritable: return kExitOutputNotWritable;
    case CBellvaneDoc::UnattendedRunResult::NotEnoughMemory: return kExitNotEnoughMemory;
    case CBellvaneDoc::UnattendedRunResult::NotFinished: break;
    }
    // The run's window went before the run ended.
    return kExitRunCancelled;
}

void CBellvaneApp::OnMainFrameClosed()
{
    if (m_cmdInfo.m_bCorrelateExportClose && !m_exitCodeSet) {
        const CBellvaneDoc::UnattendedRunResult result = CBellvaneDoc::GetUnattendedRunResult();
        m_exitCode = ExitCodeOf(result);
        m_exitCodeSet = true;
        // The pairs' lines say why each failed; this one says what that
        // meant for the run, and stands alone for a job without a pair. A
        // run that failed outside the job has said what became of its file.
        if (result == CBellvaneDoc::UnattendedRunResult::JobFailed)
            std::fprintf(stderr, "Tidewhirl: no logger pair of the job could be correlated; the unattended run ends "
                                 "with exit code %d\n",
                         m_exitCode);
        else if (result == CBellvaneDoc::UnattendedRunResult::FailedOutsideJob)
            std::fprintf(stderr, "Tidewhirl: the unattended run ends with exit code %d\n", m_exitCode);
    }
    m_ended = true;
    emit ended();
}

bool CBellvaneApp::CloseAllJobs()
{
    if (!m_docManager.SaveAllModified())
        return false;
    m_docManager.CloseAllDocuments();
    return true;
}

void CBellvaneApp::OnFileNew()
{
    // A cancelled save question keeps the open job and makes no second one.
    if (!CloseAllJobs())
        return;
    m_docManager.OnFileNew();
    RefreshMainMenu();
}

CBellvaneDoc* CBellvaneApp::OpenDocumentFile(const QString& pathName)
{
    if (!CloseAllJobs())
        return nullptr;
    auto* document = static_cast<CBellvaneDoc*>(m_docManager.OpenDocumentFile(pathName));
    RefreshMainMenu();
    if (document && m_mainFrame && m_settings->automaticallyPerformExhaustiveCorrelation != 0)
        m_mainFrame->RunTaskStep(CMainFrame::kTaskExhaustiveCorrelation);
    return document;
}

void CBellvaneApp::OnFileOpen()
{
    QString initialName;
    GetDefaultFolderFilter(initialName, QStringLiteral("twd"));
    const QString path = tw::ui::messageService().chooseOpenFile(
        QCoreApplication::translate("CBellvaneApp", "Open"), initialName,
        m_jobTemplate->GetStrings().filterName + QStringLiteral(";;*"), m_mainFrame.get());
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CBellvaneApp::OpenRecentFile(int index)
{
    const QStringList recent = m_docManager.GetRecentFileList().Files();
    if (index < 0 || index >= recent.size())
        return;
    // A recent file that no longer opens leaves the list, so it is not
    // offered again.
    if (!OpenDocumentFile(recent[index]) && !GetCurrentDocument())
        m_docManager.GetRecentFileList().Remove(index);
}

void CBellvaneApp::OnAppAbout()
{
    makeSplash()->DoModal();
}

void CBellvaneApp::OnTechnicalSupport()
{
    QString texts[std::size(kSupportWords)];
    for (size_t i = 0; i < std::size(kSupportWords); ++i)
        texts[i] = AppWord(kSupportWords[i]);
    CTechSupportDlg dialog(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]);
    dialog.SetNoticeText(AppWord(kWordNotice));
    dialog.DoModal();
}

void CBellvaneApp::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&Printer(), m_mainFrame.get());
    dialog.exec();
}

QPrinter& CBellvaneApp::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

bool CBellvaneApp::SetupOdbcDataSource(const QByteArray& databasePath)
{
    QString error = tw::settings::IsPathText(databasePath)
                        ? QString()
                        : AppSentence(kWordUnnamedDatabase, tw::settings::ShownPath(databasePath));
    if (!error.isEmpty())
        tw::document::RefusePipeMaterialsDataSource(error);
    // The data-source file is one more setting, kept in the home folder;
    // the record sets reach the database without it.
    else if (tw::document::RegisterPipeMaterialsDataSource(QFile::decodeName(databasePath), &error,
                                                           !m_settings->IsKeptForThisRunOnly()))
        return true;
    tw::ui::messageService().showMessage(productName(),
                                         AppSentence(kWordNoDataSource, error),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error);
    return false;
}

void CBellvaneApp::RefreshMainMenu()
{
    if (!m_mainFrame || !m_mainMenu)
        return;
    CBellvaneDoc* document = GetCurrentDocument();
    m_mainFrame->EnableWizardTasks(document != nullptr);
    if (!document) {
        m_noDocMenu->Install(*m_mainFrame->menuBar());
        return;
    }
    WatchDocument(document);
    m_mainMenu->RebuildWindowList(WindowTitlesOf(*document));
    m_mainMenu->Install(*m_mainFrame->menuBar());
}

void CBellvaneApp::WatchDocument(CBellvaneDoc* document)
{
    // The job's end puts the bar without a job back.
    connect(document, &QObject::destroyed, this, &CBellvaneApp::OnWindowListChanged, Qt::UniqueConnection);
    // The Window menu lists the job's windows by their titles, which follow
    // the job's file name when it is saved under another.
    for (tw::docview::View* view : document->GetViews()) {
        if (QMdiSubWindow* frame = FrameWindowOf(view))
            connect(frame, &QWidget::windowTitleChanged, this, &CBellvaneApp::OnWindowListChanged,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
}

void CBellvaneApp::OnWindowListChanged()
{
    RefreshMainMenu();
}
