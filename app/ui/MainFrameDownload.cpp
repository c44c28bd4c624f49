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
    if (!job || !queueDownload(*job) || job->RunJob(0) != CLoggerJob::kJobDone)
        return false;
    // Several recording sets end in the last set's job.
    CBellvaneDoc* document = GetCurrentDocument();
    if (!document)
        return true;
    auto* dialog = dynamic_cast<CLoggerJobDlg*>(job.get());
    // A recording set's job was saved as it was downloaded.
    const RecordingSetTable* sets = dialog ? dialog->Engine().GetRecordingSets() : nullptr;
    if (!sets || sets->entries[std::size_t(sets->current)].path.isEmpty())
        document->SetModifiedFlag(true);
    document->UpdateAllViews(nullptr, kHintLoggersChanged);
    if (dialog) {
        for (const QByteArray& key : std::as_const(dialog->Engine().DownloadedKeys()))
            document->CheckRecordingLevels(key);
    }
    buildSurveySweepIfNoLayout(*document);
    return true;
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
