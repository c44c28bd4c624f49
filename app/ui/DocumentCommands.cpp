/*
 * Maps command numbers to handlers that work on the open document. Commands arrive through
 * handleCommand, which turns them away while no document is open; the handlers rely on that and
 * dereference GetCurrentDocument() unchecked, so a direct call to one needs an open document too.
 * Numbers that have no handler here are passed on to the document's own commands. The chart
 * commands build a window while the port watch is paused, and recording windows first ask which
 * recording to show.
 */
#include "app/ui/DocumentCommands.h"

#include "app/ui/AppWords.h"
#include "app/ui/BellvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/RecordingSetupDlg.h"
#include "app/ui/QuickRecordingSeriesDlg.h"
#include "app/ui/ScheduledRecordingsDlg.h"
#include "app/ui/SelectRecordingDlg.h"
#include "app/ui/UserDefinedLoggerParamsDlg.h"
#include "charts/ui/LoggerDetailsFrame.h"
#include "charts/ui/LoggerDetailsView.h"
#include "charts/ui/TemperatureFrame.h"
#include "charts/ui/TemperatureView.h"
#include "common/AppSettings.h"
#include "correlation/ui/NoiseEnergyFrame.h"
#include "correlation/ui/NoiseEnergyView.h"
#include "correlation/ui/PairCorrelationFrame.h"
#include "correlation/ui/PairCorrelationView.h"
#include "document/LoggerJob.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/LoggerIdentitiesDlg.h"
#include "platform/commands/MdiCommandTargets.h"
#include "platform/docview/View.h"
#include "platform/ui/MessageService.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <optional>

namespace {

// The port watch rests while a window is made: making one reads the whole job.
class DeviceWatchPause
{
public:
    // The object's address identifies the pause in both calls; the destructor resumes the watch on
    // every way out of the scope, including an early return.
    explicit DeviceWatchPause(CMainFrame& frame) : m_frame(frame) { m_frame.SuspendDeviceWatch(this); }
    ~DeviceWatchPause() { m_frame.ResumeDeviceWatch(this); }

    // A copy would call ResumeDeviceWatch a second time, with an address that was never used to
    // suspend.
    DeviceWatchPause(const DeviceWatchPause&) = delete;
    DeviceWatchPause& operator=(const DeviceWatchPause&) = delete;

private:
    CMainFrame& m_frame;
};

}

CDocumentCommands::CDocumentCommands(CMainFrame& mainFrame) : m_mainFrame(mainFrame)
{
    onCommand(kCommandClose, [] {
        // The QPointer turns null if the document is deleted while SaveModified runs, so it is
        // tested again before OnCloseDocument. A false result from SaveModified keeps the job
        // open.
        QPointer<CBellvaneDoc> document = GetCurrentDocument();
        if (document && document->SaveModified() && document)
            document->OnCloseDocument();
    });
    onCommand(kCommandSave, [] { GetCurrentDocument()->DoFileSave(); });
    onCommand(kCommandSaveAs, [] { GetCurrentDocument()->DoSave(QString()); });
    onCommand(kCommandTemperature, [this] { OnTemperature(); });
    onCommand(kCommandLoggerDetails, [this] { OnLoggerDetails(); });
    onCommand(kCommandNoiseEnergy, [this] { OnNoiseEnergy(); });
    onCommand(kCommandPairCorrelation, [this] { OnPairCorrelation(); });
    onCommand(kCommandLoggerClocks, [this] { OnLoggerClocks(); });
    onCommand(kCommandRecordingSetup, [this] { OnRecordingSetup(); });
    onCommand(kCommandLoggerIdentities,
              [this] { CLoggerIdentitiesDlg::ChangeIdentities(*GetCurrentDocument(), &m_mainFrame); });
    onCommand(kCommandScheduledRecordings, [this] { OnScheduledRecordings(); });
    onCommand(kCommandQuickRecordingSeries,
              [this] { QuickRecordingSeriesSetup(*GetCurrentDocument(), &m_mainFrame); });
    onCommand(kCommandDownloadAllRecordings, [this] { m_mainFrame.DownloadAllRecordings(); });
    onCommand(kCommandUserDefinedParams, [this] { OnUserDefinedParams(); });
    RegisterImportExportCommands();
}

std::optional<QByteArray> CDocumentCommands::ChooseRecording(CBellvaneDoc& document)
{
    CSelectRecordingDlg chooser(&document);
    // The order matters: with no recordings the first test decides and the dialog is never run.
    if (!chooser.HasRecordings() || chooser.DoModal() != tw::ui::IDOK)
        return std::nullopt;
    return chooser.GetRecordingKey();
}

// The caller hands the frame over. After a false result it is already deleted and must not be used
// again.
bool CDocumentCommands::ShowChartWindow(tw::docview::Frame* frame, bool hasView, const QString& baseTitle)
{
    if (!hasView) {
        delete frame;
        return false;
    }
    frame->SetFrameTitle(GetCurrentDocument()->MakeUniqueFrameTitle(baseTitle));
    m_mainFrame.AddChildWindow(frame);
    frame->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    frame->show();
    RefreshMainMenu();
    return true;
}

void CDocumentCommands::OnTemperature()
{
    DeviceWatchPause pause(m_mainFrame);
    auto* frame = new CTemperatureFrame(GetCurrentDocument());
    ShowChartWindow(frame, frame->HasView(), QLatin1String(CTemperatureFrame::kTitle));
}

void CDocumentCommands::OnLoggerDetails()
{
    const std::optional<QByteArray> key = ChooseRecording(*GetCurrentDocument());
    if (!key)
        return;
    // The pause starts only after the chooser has closed, so the port watch is not held up while
    // the user decides.
    DeviceWatchPause pause(m_mainFrame);
    auto* frame = new CLoggerDetailsFrame(GetCurrentDocument(), *key);
    ShowChartWindow(frame, frame->HasView(), CLoggerDetailsFrame::BaseTitle(*key));
}

// The template body is here and not in the header, so other source files cannot instantiate it;
// the two handlers below do.
template <typename Frame>
void CDocumentCommands::OpenRecordingWindow()
{
    const std::optional<QByteArray> key = ChooseRecording(*GetCurrentDocument());
    if (!key)
        return;
    DeviceWatchPause pause(m_mainFrame);
    if (Frame* frame = Frame::Open(*GetCurrentDocument(), *key, m_mainFrame.MdiArea())) {
        m_mainFrame.TrackChildWindow(frame);
        RefreshMainMenu();
    }
}

void CDocumentCommands::OnNoiseEnergy()
{
    OpenRecordingWindow<CNoiseEnergyFrame>();
}

void CDocumentCommands::OnPairCorrelation()
{
    OpenRecordingWindow<CPairCorrelationFrame>();
}

// Asks, queues the requests, runs the job and reports. A No, or a port that is not open, ends it
// with no further message from here; a clock request that cannot be queued, or a run that does not
// return kJobDone, ends in the warning.
void CDocumentCommands::OnLoggerClocks()
{
    constexpr int kWordQuestion = 298;
    constexpr int kWordQuestionCaption = 249;
    constexpr int kWordDone = 398;
    constexpr int kWordFailed = 399;
    constexpr int kWordError = 229;
    constexpr int kClockRequest = 4;
    constexpr int kPauseRequest = 19;
    // The job reports a port it cannot open itself.
    const std::unique_ptr<CLoggerJob> job = MakeLoggerJob(nullptr, 0, 0, 0);
    if (!job)
        return;
    tw::ui::MessageService& messages = tw::ui::messageService();
    if (messages.showMessage(AppWord(kWordQuestionCaption), AppWord(kWordQuestion), tw::ui::MessageButtons::YesNo,
                             tw::ui::MessageIcon::Question, &m_mainFrame)
            != tw::ui::IDYES
        || !job->IsPortOpen())
        return;
    // Only the clock request decides whether the job runs; for the USB sensor type the pause
    // request is queued after it.
    const bool queued = job->AddRequest(CLoggerRequest(kClockRequest));
    if (queued && tw::document::SensorType() == kUsbSensorType)
        job->AddRequest(CLoggerRequest(kPauseRequest));
    if (queued && job->RunJob(0) == CLoggerJob::kJobDone) {
        messages.showMessage(AppProductName(), AppWord(kWordDone), tw::ui::MessageButtons::Ok,
                             tw::ui::MessageIcon::Information, &m_mainFrame);
        return;
    }
    messages.showMessage(AppCaption(kWordError), AppWord(kWordFailed), tw::ui::MessageButtons::Ok,
                         tw::ui::MessageIcon::Warning, &m_mainFrame);
}

void CDocumentCommands::OnRecordingSetup()
{
    CRecordingSetupDlg dialog(GetCurrentDocument(), &m_mainFrame);
    // Any other result leaves the modified flag as it was.
    if (dialog.DoModal() == tw::ui::IDOK)
        GetCurrentDocument()->SetModifiedFlag(true);
}

void CDocumentCommands::OnScheduledRecordings()
{
    CScheduledRecordingsDlg dialog(GetCurrentDocument(), &m_mainFrame);
    dialog.DoModal();
}

void CDocumentCommands::OnUserDefinedParams()
{
    CUserDefinedLoggerParamsDlg dialog(GetCurrentDocument(), &m_mainFrame);
    dialog.DoModal();
}

bool CDocumentCommands::handleCommand(int id)
{
    if (!GetCurrentDocument())
        return false;
    // The handlers registered here come first, so the document sees only the commands they did not
    // take.
    if (CommandTarget::handleCommand(id))
        return true;
    return GetCurrentDocument()->OnCommand(id);
}

bool CDocumentCommands::updateCommand(tw::commands::CommandState& state)
{
    if (!GetCurrentDocument())
        return false;
    // A command of the document counts as answered even though its state is not changed here.
    return CommandTarget::updateCommand(state) || CBellvaneDoc::GetCommands().contains(state.id());
}

tw::commands::ActiveTargets ActiveCommandTargets(const QMdiArea& area, CDocumentCommands& documentCommands)
{
    tw::commands::ActiveTargets targets = tw::commands::activeTargetsOf(area);
    // The target is set anew from the current document on each call and is null while no job is
    // open, so the result should not be kept across opening or closing a job.
    targets.document = GetCurrentDocument() ? &documentCommands : nullptr;
    return targets;
}
