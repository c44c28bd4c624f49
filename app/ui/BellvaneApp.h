#pragma once

#include "app/AppCommandLineInfo.h"
#include "app/ExitCode.h"
#include "comms/SlotMap.h"
#include "document/LoggerAddressTable.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTarget.h"
#include "platform/docview/DocManager.h"

#include <QObject>
#include <QPointer>
#include <QByteArray>
#include <QList>

#include <memory>

class CAppSettings;
class CDocumentCommands;
class QPrinter;
class CMainFrame;
class CMainMenu;
class CNoDocMenu;
class QWidget;

namespace tw::commands {
class CommandTable;
}
namespace tw::text {
class GuardedFile;
}
namespace tw::docview {
class DocTemplate;
}
namespace tw::settings {
class Registry;
class SettingsFile;
}
namespace tw::ui {
class HeadlessMessageService;
class MessageService;
}

// The main program's application object: it starts the program (settings and
// word table, document templates, main frame, menu bars, command line, data
// source, start-up dialog, first job), keeps one job open at a time and
// carries the two unattended runs, "StoreLatch" and "CorrelateExportClose",
// whose outcome becomes the program's exit code.
class CBellvaneApp : public QObject, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    static constexpr int kCommandFileNew = 57600;
    static constexpr int kCommandFileOpen = 57601;
    static constexpr int kCommandPrintSetup = 57606;
    static constexpr int kCommandFirstRecentFile = 57616;
    static constexpr int kCommandLastRecentFile = 57631;
    static constexpr int kCommandAbout = 57664;
    static constexpr int kCommandTechnicalSupport = 32790;

    static constexpr int kRecentFileCount = 8;
    static constexpr char kProfileName[] = "Local AppWizard-Generated Applications";
    static constexpr char kDocumentString[] = "\n\nTidewhirl\nTidewhirl Document(*.twd)\n.twd\n Tidewhirl Document\nTidewhirl Document";
    static constexpr char kMainFrameTitle[] = "Tarvek Tidewhirl";
    static constexpr char kDataSourceName[] = "Tidewhirl Pipe Materials";

    // `registry` holds the settings; `profilePath`, when given, is the file
    // of the recent-file list instead of the user's profile.
    explicit CBellvaneApp(tw::settings::Registry& registry, const QString& profilePath = QString());
    ~CBellvaneApp() override;

    // Start-up with the arguments after the program's name as the system gave
    // them (Qt's own options taken out). False when the program ends at
    // once: the main frame could not be made or the start-up dialog was
    // cancelled.
    bool InitInstance(const QList<QByteArray>& arguments);
    // True once the program has nothing more to run: the store-latch run
    // ended, or the main window was closed.
    bool HasEnded() const { return m_ended; }
    // An unattended run that did its job but refused a write onto the job
    // file (a settings file or an export linked onto it) ends with the code
    // of an output that could not be written.
    int ExitCode() const;
    // The code an unattended run ends with when it ends now: the outcome
    // recorded first. Takes no memory.
    int UnattendedExitCode() const;
    // Records the unattended run's outcome and closes the main window, which
    // then asks nothing. A failed run's code goes to standard error unless
    // its reason was shown there already.
    void EndUnattendedRun(int exitCode, bool reasonShown = false);

    // One job at a time: both close every job first.
    void OnFileNew();
    void OnFileOpen();
    CBellvaneDoc* OpenDocumentFile(const QString& pathName);
    void OnAppAbout();
    void OnTechnicalSupport();
    void OnFilePrintSetup();

    // Adds or replaces the data source for the database file; a failure is
    // shown to the user and answered false.
    // The database file's name is handed on as its bytes are, or refused
    // with its line where they are not text.
    bool SetupOdbcDataSource(const QByteArray& databasePath);

    const CAppCommandLineInfo& GetCommandLineInfo() const { return m_cmdInfo; }
    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    tw::commands::CommandTable& GetCommands() const { return *m_commands; }
    tw::docview::DocManager& GetDocManager() { return m_docManager; }
    tw::docview::DocTemplate* GetJobTemplate() const { return m_jobTemplate; }
    // Kept beside the job template, not registered: correlation windows
    // are made from it.
    tw::docview::DocTemplate* GetCorrelationTemplate() const { return m_correlationTemplate.get(); }
    tw::docview::DocTemplate* GetVelocityWizardTemplate() const { return m_velocityWizardTemplate.get(); }
    CMainMenu* GetMainMenu() const { return m_mainMenu.get(); }
    CNoDocMenu* GetNoDocMenu() const { return m_noDocMenu.get(); }
    CLoggerAddressTable& GetLoggerAddressTable() { return m_loggerAddressTable; }
    // The suitcases and loggers the last logger job found.
    CSlotMap& GetSlotMap() { return m_slotMap; }

    // Installs the menu bar that fits whether a job is open, with the job's
    // open windows in its Window list.
    void RefreshMainMenu();
    // The main window closed: the program ends.
    void OnMainFrameClosed();
    // Asks to save the open job and closes it; false when the user cancelled.
    bool CloseAllJobs();
    // The printer that Print Setup chose, shared by every print command.
    QPrinter& Printer();

    // The correlation window's view that last had the focus; the note pad
    // pastes its logger names.
    QPointer<QWidget> m_pLastCorrelationView;

signals:
    // The main window closed; the program's event loop may end.
    void ended();

private:
    void CreateTemplates();
    // Logger jobs are made as logger job dialogs over the program's settings,
    // slot table and address table.
    void InstallLoggerJobMaker();
    void ConnectCorrelationWindows();
    bool CreateMenus();
    void RunStoreLatch();
    bool RunSplash();
    void ReloadWorkspace();
    void ProcessShellCommand();
    // A named job file the run cannot use is reported, and its exit code
    // returned; kExitDone when the file may be opened.
    int RefuseJobFile() const;
    void ShowMainWindow();
    void StartCorrelateExportClose();
    static int ExitCodeOf(CBellvaneDoc::UnattendedRunResult result);
    // kExitDone becomes kExitOutputNotWritable once a write onto a guarded
    // file was refused during an unattended run.
    int WithRefusedWrites(int exitCode) const;
    void OpenRecentFile(int index);
    void WatchDocument(CBellvaneDoc* document);
    // The job ended or one of its windows took another title.
    void OnWindowListChanged();
    // The file of the recent-file list.
    std::unique_ptr<tw::settings::SettingsFile> OpenProfile() const;
    void SaveRecentFileList();

    tw::settings::Registry& m_registry;
    QString m_profilePath;
    CAppCommandLineInfo m_cmdInfo;
    CLoggerAddressTable m_loggerAddressTable;
    CSlotMap m_slotMap;
    std::unique_ptr<CAppSettings> m_settings;
    std::unique_ptr<tw::ui::HeadlessMessageService> m_headlessMessages;
    tw::ui::MessageService* m_previousMessages = nullptr;
    std::unique_ptr<tw::commands::CommandTable> m_commands;
    tw::docview::DocManager m_docManager;
    tw::docview::DocTemplate* m_jobTemplate = nullptr;
    std::unique_ptr<tw::docview::DocTemplate> m_correlationTemplate;
    std::unique_ptr<tw::docview::DocTemplate> m_velocityWizardTemplate;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CMainMenu> m_mainMenu;
    std::unique_ptr<CNoDocMenu> m_noDocMenu;
    std::unique_ptr<CDocumentCommands> m_documentCommands;
    std::unique_ptr<QPrinter> m_printer;
    int m_exitCode = kExitDone;
    // The job named on the command line, guarded from the first write of the
    // run (the settings file's, at start-up) until it is open or known not to
    // open; its document guards it from then on.
    std::unique_ptr<tw::text::GuardedFile> m_namedJobGuard;
    // Writes refused onto a guarded file before this run began.
    int m_refusedWritesAtStart = 0;
    // Why the named job file was not opened, as an exit code.
    int m_jobFileRefusal = kExitDone;
    bool m_ended = false;
    bool m_exitCodeSet = false;
    bool m_recentFilesNotSavedShown = false;
};

// The running application object; null outside its lifetime.
CBellvaneApp* GetBellvaneApp();
// RefreshMainMenu of the running application, when there is one.
void RefreshMainMenu();
