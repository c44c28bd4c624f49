#include "app/ui/DocumentCommands.h"

#include "app/ui/BellvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SelectRecordingDlg.h"
#include "charts/ui/LoggerDetailsFrame.h"
#include "charts/ui/LoggerDetailsView.h"
#include "charts/ui/TemperatureFrame.h"
#include "charts/ui/TemperatureView.h"
#include "correlation/ui/NoiseEnergyFrame.h"
#include "correlation/ui/NoiseEnergyView.h"
#include "correlation/ui/PairCorrelationFrame.h"
#include "correlation/ui/PairCorrelationView.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/MdiCommandTargets.h"
#include "platform/docview/View.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <optional>

namespace {

// The recording the user chose for a window; none when the job holds no
// recording (the chooser said so) or the user cancelled.
std::optional<QByteArray> chooseRecording(CBellvaneDoc& document)
{
    CSelectRecordingDlg chooser(&document);
    if (!chooser.HasRecordings() || chooser.DoModal() != tw::ui::IDOK)
        return std::nullopt;
    return chooser.GetRecordingKey();
}

// The port watch rests while a window is made: making one reads the whole job.
class DeviceWatchPause
{
public:
    explicit DeviceWatchPause(CMainFrame& frame) : m_frame(frame) { m_frame.SuspendDeviceWatch(this); }
    ~DeviceWatchPause() { m_frame.ResumeDeviceWatch(this); }

    DeviceWatchPause(const DeviceWatchPause&) = delete;
    DeviceWatchPause& operator=(const DeviceWatchPause&) = delete;

private:
    CMainFrame& m_frame;
};

}

CDocumentCommands::CDocumentCommands(CMainFrame& mainFrame) : m_mainFrame(mainFrame)
{
    onCommand(kCommandClose, [] {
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
}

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
    const std::optional<QByteArray> key = chooseRecording(*GetCurrentDocument());
    if (!key)
        return;
    DeviceWatchPause pause(m_mainFrame);
    auto* frame = new CLoggerDetailsFrame(GetCurrentDocument(), *key);
    ShowChartWindow(frame, frame->HasView(), CLoggerDetailsFrame::BaseTitle(*key));
}

template <typename Frame>
void CDocumentCommands::OpenRecordingWindow()
{
    const std::optional<QByteArray> key = chooseRecording(*GetCurrentDocument());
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

bool CDocumentCommands::handleCommand(int id)
{
    if (!GetCurrentDocument())
        return false;
    if (CommandTarget::handleCommand(id))
        return true;
    return GetCurrentDocument()->OnCommand(id);
}

bool CDocumentCommands::updateCommand(tw::commands::CommandState& state)
{
    if (!GetCurrentDocument())
        return false;
    return CommandTarget::updateCommand(state) || CBellvaneDoc::GetCommands().contains(state.id());
}

tw::commands::ActiveTargets ActiveCommandTargets(const QMdiArea& area, CDocumentCommands& documentCommands)
{
    tw::commands::ActiveTargets targets = tw::commands::activeTargetsOf(area);
    targets.document = GetCurrentDocument() ? &documentCommands : nullptr;
    return targets;
}
