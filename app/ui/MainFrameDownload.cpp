// The main frame's download of every recording the connected loggers hold.

#include "app/ui/MainFrame.h"

#include "app/ui/BellvaneApp.h"
#include "app/ui/CountdownWnd.h"
#include "app/ui/DownloadWarningDlg.h"
#include "app/ui/RecordingDownloadDlg.h"
#include "common/AppSettings.h"
#include "comms/ui/LoggerJobDlg.h"
#include "document/LoggerJob.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/ui/MessageService.h"

#include <QPointer>

namespace {

constexpr qintptr kHintLoggersChanged = 1;

bool queueDownload(CLoggerJob& job)
{
    if (tw::document::SensorType() == kUsbSensorType) {
        return job.QueueModeRequests()
            && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDirectory, 0, 1))
            && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDownloadAll));
    }
    return job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset)) && job.QueueModeRequests()
        && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestParams))
        && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestTemperature))
        && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDownloadAll));
}

// A job that has loggers but nothing to show them on gets the survey sweep.
void buildSurveySweepIfNoLayout(CBellvaneDoc& document)
{
    const CAppSettings* settings = GetAppSettings();
    if (!settings || settings->autoGenerateSurveySweepWhenNoLayout == 0 || document.GetLoggerMap().AnyLoggerOnLayout()
        || document.GetPipeNetwork().HasPipes())
        return;
    document.GetPipeNetwork().BuildSurveySweep(document.GetLoggerMap());
    document.GetLoggerMap().PlaceLoggersForSurveySweep();
    CBellvaneDoc::SetHandDrawnLayout(false);
}

// The job file chosen for the recording set the download was at; empty
// when the download took no sets.
QString setJobFile(const CLoggerJobEngine& engine)
{
    const RecordingSetTable* sets = engine.GetRecordingSets();
    return sets ? sets->entries[std::size_t(sets->current)].path : QString();
}

// A recording set's job that did not complete is not saved as if it had:
// it takes the name of the file chosen for the set, so that automatic
// saving writes it there and otherwise closing it asks.
void keepUnfinishedSet(CBellvaneDoc& document, const CLoggerJobEngine& engine)
{
    const QString path = setJobFile(engine);
    if (!path.isEmpty() && document.GetPathName().isEmpty())
        document.SetPathName(path, false);
}

// Marks the job a download filled; false when a failed download left it as
// it was.
bool markDownloadedJob(CBellvaneDoc& document, const CLoggerJobEngine* engine, bool done)
{
    if (!done) {
        // What arrived before the failure stays in the job: it must not be
        // lost when the job closes without a question.
        if (!engine || !engine->HasChangedJob())
            return false;
        keepUnfinishedSet(document, *engine);
    } else if (engine && !setJobFile(*engine).isEmpty()) {
        // A recording set's job was saved as it was downloaded.
        return true;
    }
    document.SetModifiedFlag(true);
    return true;
}

}

bool CMainFrame::DownloadAfterWarning()
{
    if (m_countdown && m_countdown->GetCount() > 0) {
        CDownloadWarningDlg warning(GetCurrentDocument());
        if (warning.DoModal() != tw::ui::IDOK)
            return false;
    }
    return DownloadAllRecordings();
}

bool CMainFrame::DownloadAllRecordings()
{
    const std::unique_ptr<CLoggerJob> job = MakeLoggerJob(GetCurrentDocument(), 0, 0, 0);
    if (!job || !queueDownload(*job))
        return false;
    const bool done = job->RunJob(0) == CLoggerJob::kJobDone;
    // Several recording sets end in the last set's job.
    CBellvaneDoc* document = GetCurrentDocument();
    auto* dialog = dynamic_cast<CLoggerJobDlg*>(job.get());
    CLoggerJobEngine* engine = dialog ? &dialog->Engine() : nullptr;
    if (!document || !markDownloadedJob(*document, engine, done))
        return done;
    document->UpdateAllViews(nullptr, kHintLoggersChanged);
    if (engine) {
        for (const QByteArray& key : std::as_const(engine->DownloadedKeys()))
            document->CheckRecordingLevels(key);
    }
    if (done)
        buildSurveySweepIfNoLayout(*document);
    return done;
}

void CMainFrame::OnDownloadRecordings()
{
    if (tw::document::SensorType() == kUsbSensorType) {
        DownloadAllRecordings();
        return;
    }
    QPointer<CBellvaneDoc> document = GetCurrentDocument();
    if (!document)
        return;
    CRecordingDownloadDlg dialog(document);
    dialog.DoModal();
    if (document)
        document->UpdateAllViews(nullptr, kHintLoggersChanged);
}
