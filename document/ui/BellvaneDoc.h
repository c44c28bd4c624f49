#pragma once

#include "document/DataConvert.h"
#include "document/LoggerMap.h"
#include "document/NotePadText.h"
#include "document/PipeNetwork.h"
#include "document/TopographyTextFile.h"
#include "platform/docview/Document.h"
#include "platform/ui/MessageService.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class CPipeDatabaseVelocities;
class QWidget;

// How an exhaustive correlation run ended, as far as its export goes.
struct ExhaustiveRunEnd
{
    // False when not one pair of the matrix could be correlated.
    bool anyPairCorrelated = true;
    // A pair the job can correlate failed for want of memory or a thread.
    bool shortOfMemory = false;
    // A pair failed for a cause outside the job: the pipe-materials
    // database or its driver, or the machine.
    bool failedOutsideJob = false;
};

// The job: its loggers with their recordings, its pipe network and its note
// pad, stored as one job file (".twd") of checksummed chunks. One job is
// open at a time and it is the current document every window reaches.
//
// Views hear of changes through UpdateAllViews with kHintLoggersChanged
// (after downloads, imports and deletions) and through the view messages
// below, which the job view, the layout view and the chart views pick from.
class CBellvaneDoc : public tw::docview::Document, public CDataConvert
{
    Q_OBJECT

public:
    // Private view messages, numbered from the window-system's first private
    // message (0x0400) as the views of the suite expect them.
    static constexpr int kFirstPrivateMessage = 0x0400;
    enum ViewMessageId : int {
        kShowPipeLayoutMessage = kFirstPrivateMessage + 130,
        kLayoutRefreshMessage = kFirstPrivateMessage + 132, // posted; wParam the flag
        kShowNotePadMessage = kFirstPrivateMessage + 134,
        kRunExhaustiveCorrelationMessage = kFirstPrivateMessage + 137, // wParam 0 low, 1 high resolution
        kLayoutRedrawMessage = kFirstPrivateMessage + 143, // posted: leak results changed
        kRefreshExhaustiveCorrelationMessage = kFirstPrivateMessage + 149,
        kRefreshLayoutViewsMessage = kFirstPrivateMessage + 150,
        kRemarkCorrelationGraphsMessage = kFirstPrivateMessage + 151,
        kReloadCorrelationGraphsMessage = kFirstPrivateMessage + 152,
        kOpenVelocityWizardMessage = kFirstPrivateMessage + 154,
    };
    static constexpr qintptr kHintLoggersChanged = 1;

    // Commands the document handles itself.
    enum Command : int {
        kCommandExportTemperatureTable = 144,
        kCommandVelocityWizard = 173,
        kCommandSaveTopography = 32805,
        kCommandLoadTopography = 32806,
        kCommandShowPipeLayout = 32799,
        kCommandShowNotePad = 32809,
        kCommandLowResExhaustiveCorrelation = 32810,
        kCommandHighResExhaustiveCorrelation = 32812,
    };

    // Word-table texts of the file roads.
    static constexpr int kWordSaveFailed = 361;
    static constexpr int kWordFileDamaged = 362;
    static constexpr int kWordFileEmpty = 363;
    static constexpr int kWordTooManyPipes = 711;
    static constexpr int kWordNotEnoughMemory = 714;
    // What happened to a damaged job file, what to do, and the place of the
    // damage for support.
    static constexpr int kWordBytesChanged = 715;
    static constexpr int kWordCutShort = 716;
    static constexpr int kWordBytesAfterEnd = 717;
    static constexpr int kWordCopiedAsText = 718;
    static constexpr int kWordOpenACopy = 719;
    static constexpr int kWordForSupport = 720;
    // The framework's boxes about the job file.
    static constexpr int kWordSaveChanges = 732;
    static constexpr int kWordFileOfOpenJob = 733;
    static constexpr int kWordRecordingFlat = 364;
    // The question before a survey sweep is generated, and its caption.
    static constexpr int kWordAskSurveySweep = 639;
    static constexpr int kWordQuestionCaption = 249;

    static constexpr char kExtension[] = ".twd";
    static constexpr char kTopographyFileExtension[] = ".twt";
    // Below this peak-to-peak level, in samples per unit of gain, a
    // recording holds no usable sound.
    static constexpr double kFlatRecordingLevel = 1.5;

    CBellvaneDoc();
    ~CBellvaneDoc() override;

    // True while a job document is being destroyed.
    static bool IsDestroying();
    // Unattended correlate-and-export runs show no message boxes.
    static void SetCorrelateExportCloseRun(bool run);
    static bool IsCorrelateExportCloseRun();
    // A program started with "StoreLatch": the next new job runs the
    // store-latch logger job. The application sets it from its command line.
    static void SetStoreLatchRun(bool run);
    static bool IsStoreLatchRun();
    // Either of the two: nobody is at the screen to be told of anything. A
    // "Silent" session is not one: its user is there.
    static bool IsUnattendedRun();

    // How an unattended run ("StoreLatch", "CorrelateExportClose") ended.
    // The values are the exit codes the program is meant to end with.
    enum class UnattendedRunResult : int {
        JobDone = 0,
        JobFailed = 1,         // the logger job or the correlation did not do its work
        OutputNotWritable = 2, // the work was done but its files could not be written
        NotFinished = 3,       // the run has not ended (yet)
        // The machine's memory or threads did not hold work that the job
        // calls for: nothing was written.
        NotEnoughMemory = 4,
        // A pair failed for a cause outside the job (the pipe-materials
        // database or its driver): nothing was written, and a line says so.
        FailedOutsideJob = 5,
    };
    static UnattendedRunResult GetUnattendedRunResult();
    static void SetUnattendedRunResult(UnattendedRunResult result);
    // Records the result, unless one was recorded before, and closes the
    // main window once the event loop is back, so an unattended run never
    // waits on anybody. Also for the application and the exhaustive
    // correlation window when a "CorrelateExportClose" run cannot start or
    // go on.
    static void EndUnattendedRun(UnattendedRunResult result);
    // The window closed at the end of an unattended run; without one the
    // event loop is left instead.
    static void SetMainWindow(QWidget* window);

    // Whether the layout was drawn by the user (true) or generated as a
    // survey sweep (false); every new job starts as drawn. The exhaustive
    // correlation chooses its pair rule by it.
    static bool IsHandDrawnLayout();
    static void SetHandDrawnLayout(bool handDrawn);

    CLoggerMap& GetLoggerMap() { return m_loggers; }
    CPipeNetwork& GetPipeNetwork() { return m_pipeNetwork; }
    // Null until the note pad was first needed.
    CNotePadText* GetNotePad() const { return m_notePad.get(); }
    CNotePadText& EnsureNotePad();

    // Marking the job modified saves it at once when automatic saving is on
    // and the job has a file name.
    void SetModifiedFlag(bool modified = true) override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& pathName) override;
    bool OnSaveDocument(const QString& pathName) override;
    void OnCloseDocument() override;
    // Closing one window of the job closes all of them, so the question
    // about unsaved changes comes whichever window it is.
    bool CanCloseFrame(tw::docview::Frame* frame) override;
    void PreCloseFrame(tw::docview::Frame* frame) override;
    bool DoSave(const QString& pathName, bool replace = true) override;

    // Messages to the views.
    void ShowPipeLayoutWindow();
    void PostLayoutRefresh(bool flag);
    void ShowNotePad();
    void PostLayoutRedraw();
    void RefreshExhaustiveCorrelationViews();
    void RefreshLayoutViews();
    void RemarkCorrelationGraphs();
    void ReloadCorrelationGraphs();
    // Both ask the views to run the exhaustive correlation, at low or high
    // resolution, once the job has a layout to correlate on; false when it
    // has none.
    bool RunLowResExhaustiveCorrelation();
    bool RunHighResExhaustiveCorrelation();

    // True when a logger is on the layout or the network has pipes; else,
    // when the user agrees (unattended runs do not ask), a survey sweep of
    // the job's loggers becomes the layout.
    bool EnsureLayoutForCorrelation();
    // Cross-checks the leak results and refreshes the layout views, unless
    // a job is being destroyed.
    void UpdateCorrelationData();
    // The exhaustive correlation window calls this when its run has ended:
    // the leak results are cross-checked and the layout views refreshed. In
    // a "CorrelateExportClose" run the topography file is then written
    // beside the job (TopographyPathFor) and the run ends with JobDone;
    // with OutputNotWritable when the job has no file or the topography
    // file could not be written, else with JobFailed when not one pair of
    // the matrix could be correlated for the job's own reasons. A run in
    // which a pair failed for a cause outside the job lacks results the job
    // holds, and a file of it would read as a job without those leaks: it
    // writes nothing, so an older topography file stays whole. It ends with
    // NotEnoughMemory when memory or a thread was lacking (as does a run
    // that ended for want of memory before), else with FailedOutsideJob
    // and a line that says what became of the file.
    void OnExhaustiveCorrelationDone(const ExhaustiveRunEnd& end = {});
    // The job's path with its extension replaced by ".twt".
    static QString TopographyPathFor(const QString& jobPath);

    // A command of the document's command table; false when it has none.
    bool OnCommand(int id);
    static QList<int> GetCommands();

    // Removes the key from every logger; true when every logger held it.
    bool DeleteRecording(const QByteArray& key);
    bool SetLayoutBackground(qint32 shown, const QByteArray& path, qint32 horizontalPercent, qint32 verticalPercent);
    // Whether a frame of the document's views bears the title (ignoring case).
    bool IsFrameTitleInUse(const QString& title) const;
    // The base title, else the base followed by ":2", ":3" and so on.
    QString MakeUniqueFrameTitle(const QString& base) const;
    // A message box captioned with the program's name; none in an unattended
    // correlate-and-export run, which answers IDOK.
    int ShowMessage(const QByteArray& text, tw::ui::MessageButtons buttons = tw::ui::MessageButtons::Ok,
                    tw::ui::MessageIcon icon = tw::ui::MessageIcon::None);
    int ShowMessage(const QString& text, tw::ui::MessageButtons buttons = tw::ui::MessageButtons::Ok,
                    tw::ui::MessageIcon icon = tw::ui::MessageIcon::None);
    // After "Job Measurement Units" changed from `previousUnit` (the options
    // sheet): converts the pipe network all or nothing. False, with the
    // reason shown to the user, the network unchanged and "Job Measurement
    // Units" back at `previousUnit`, when the pipe-materials tables cannot be
    // read. Marks the job modified when anything was converted.
    bool ConvertUnits(int previousUnit, bool convertLengths);
    // Warns of every logger whose recording under the key is flat; false
    // when any was.
    bool CheckRecordingLevels(const QByteArray& key);
    // Imports a plain data file (two lines of heading, then one sample a line
    // from its 21st character) as the recording `key` of logger `loggerId`.
    // A file that cannot be read, or that holds no sample, is reported and
    // leaves the job as it was (false).
    bool ImportDataFile(const QString& path, const QByteArray& loggerId, const QByteArray& key,
                        quint16 sampleFrequency, const QDateTime& startTime);

    // The job's text and sound files. Imports mark the job modified; the
    // import and export commands update the views afterwards.
    // The recording text file of one key; false when no logger holds it or
    // the file could not be written (reported).
    bool WriteRecordingFile(const QByteArray& key, const QString& path);
    // Asks for the recording text file's name, then writes it; false when
    // the user cancelled or it was not written.
    bool ExportRecordingFile(const QByteArray& key);
    // False only when the file could not be opened.
    bool ReadRecordingFile(const QString& path);
    // Each channel as the recording of "WavLog1" or "WavLog2"; true when
    // something was imported.
    bool ImportWaveFile(const QString& path);
    bool WriteTopographyFile(const QString& path, const tw::document::LoggerRenames& renames = {});
    // Replaces the layout with the file's and refreshes the layout views;
    // false, with the layout unchanged, when the file could not be read.
    bool ReadTopographyFile(const QString& path);
    // Ask for a topography file, then write or read it.
    void SaveTopographyFileAs();
    void LoadTopographyFile();
    // Renames loggers on the layout (the renames come from the layout
    // editor's dialog); true when the job changed.
    bool ChangeLoggerIdentities(const tw::document::LoggerRenames& renames);
    bool ExportTemperatureTable();
    bool ExportRecordingHeaders(const QByteArray& key);
    bool WriteLoggerCounterTable();
    bool WriteCounterReport();
    // The unattended store-latch run; true when its logger job succeeded.
    // Records the run's result (GetUnattendedRunResult).
    bool RunStoreLatchJob();

protected:
    QString SaveChangesQuestion(const QString& name) const override;
    QString FileOfOpenDocumentText(const QString& pathName, const QString& openPathName) const override;

private:
    // False, with the system's reason, when the job could not be saved.
    bool writeJobFile(const QString& pathName, QString& reason);
    bool readJobFile(const QString& pathName);
    // The one line that says the job at `pathName` did not fit in memory.
    void showNotEnoughMemory(const QString& pathName);
    // Ends an unattended run in which a pair failed for a cause outside the
    // job without writing the topography file, with the line that says so.
    void keepEarlierTopography();
    // The topography file's name beside the job (TopographyPathFor), in the
    // folder the job was read from.
    tw::text::WriteTarget topographyBeside() const;
    void sendToViews(int id, qintptr wParam = 0);
    void postToViews(int id, qintptr wParam = 0);
    bool runExhaustiveCorrelation(qintptr resolution);
    bool askForSurveySweep();
    bool hasLoggerOnLayout() const;

    CLoggerMap m_loggers;
    CPipeNetwork m_pipeNetwork;
    // Where the network's database velocities come from.
    std::unique_ptr<CPipeDatabaseVelocities> m_databaseVelocities;
    std::unique_ptr<CNotePadText> m_notePad;
};

// The open job, or null.
CBellvaneDoc* GetCurrentDocument();
void SetCurrentDocument(CBellvaneDoc* document);
