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
    };

    // Word-table texts of the file roads.
    static constexpr int kWordSaveFailed = 361;
    static constexpr int kWordFileDamaged = 362;
    static constexpr int kWordFileEmpty = 363;
    static constexpr int kWordRecordingFlat = 364;

    static constexpr char kExtension[] = ".twd";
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
    // Closing one window of the job closes all of them.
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
    // Warns of every logger whose recording under the key is flat; false
    // when any was.
    bool CheckRecordingLevels(const QByteArray& key);
    // Imports a plain data file (two lines of heading, then one sample a line
    // from its 21st character) as the recording `key` of logger `loggerId`.
    bool ImportDataFile(const QString& path, const QByteArray& loggerId, const QByteArray& key,
                        quint16 sampleFrequency, const QDateTime& startTime);

    // The job's text and sound files. Imports mark the job modified; the
    // import and export commands update the views afterwards.
    // The recording text file of one key; false when no logger holds it or
    // the file could not be written (reported).
    bool WriteRecordingFile(const QByteArray& key, const QString& path);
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
    bool RunStoreLatchJob();

private:
    bool writeJobFile(const QString& pathName);
    bool readJobFile(const QString& pathName);
    void sendToViews(int id, qintptr wParam = 0);
    void postToViews(int id, qintptr wParam = 0);

    CLoggerMap m_loggers;
    CPipeNetwork m_pipeNetwork;
    std::unique_ptr<CNotePadText> m_notePad;
};

// The open job, or null.
CBellvaneDoc* GetCurrentDocument();
void SetCurrentDocument(CBellvaneDoc* document);
