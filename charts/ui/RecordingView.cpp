/*
 * Turns each logger's recording of one key into a chart series, plays the first displayed series
 * and writes the shown ones to WAV files. The samples are copied into the chart at construction,
 * and playback and export both read them back from there through SeriesAt and SeriesPcm. Play
 * starts the sound, the chart's playback clock and a timer that moves the cursor, and suspends the
 * device watch meanwhile. Either Stop or the timer's last tick ends that state, and both have to
 * resume the watch.
 */
#include "charts/ui/RecordingView.h"

#include "charts/WaveFileNames.h"
#include "charts/ui/CreateWavFilesDlg.h"
#include "charts/ui/WaveformFrame.h"
#include "charts/ui/WaveformToolBar.h"
#include "common/AppSettings.h"
#include "charts/ui/WaveformChart.h"
#include "document/LoggerIterator.h"
#include "document/TextFormatSupport.h"
#include "document/WaveFile.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/sound/PlaybackSamples.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/text/Cp1252.h"
#include "platform/text/WriteTarget.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The file holds the recording as it plays: mono, 16 bits, at the playback
// rate; its "fact" value is 0, since a PCM file's sample count is its data
// size.
bool WriteWave(const QString& path, const QByteArray& pcm, QString* error = nullptr)
{
    const WaveFormat format = WaveFormat::Pcm16(1, CWaveformChart::kPlaybackSamplesPerSecond);
    return WriteWaveFile(path, static_cast<quint32>(pcm.size()), 0, format, pcm.constData(), error);
}

}

CRecordingViewChart::CRecordingViewChart(CRecordingView& view, QWidget* parent) : CWaveformChart(parent), m_view(view) {}

void CRecordingViewChart::OnSeriesSelected()
{
    if (CWaveformFrame* frame = m_view.GetFrame())
        frame->OnSeriesChosen(0);
}

CRecordingView::CRecordingView(CBellvaneDoc& document, const QByteArray& key, CWaveformFrame& frame)
    : m_chart(nullptr),
      m_frame(&frame),
      m_document(&document),
      m_key(key),
      m_player(std::make_unique<tw::sound::SoundPlayer>())
{
    // Override cursors are stacked, so this one needs exactly one restore, made once the series
    // are loaded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_chart = new CRecordingViewChart(*this, this);
    // The units are drawn as a vertical title beside the y axis.
    m_chart->SetDisplayMode(true, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chart);

    AddRecordingSeries();
    m_chart->SetGraphType(0);
    QApplication::restoreOverrideCursor();

    m_playbackTimer.setInterval(kPlaybackTimerMs);
    connect(&m_playbackTimer, &QTimer::timeout, this, &CRecordingView::OnPlaybackTimer);
    RegisterCommands();
}

CRecordingView::~CRecordingView()
{
    // The chart is a child widget, deleted only by the base class after this body, so Stop can
    // still erase its cursor. It also resumes the device watch if a sound was playing.
    Stop();
    // A view destroyed on its own takes its frame with it.
    if (m_frame)
        m_frame->CloseForLostView();
}

CBellvaneDoc* CRecordingView::GetJob() const
{
    return m_document;
}

void CRecordingView::AddRecordingSeries()
{
    if (!m_document)
        return;
    const QString loggerWord = CWaveformChart::WordText(kWordLogger);
    CLoggerIterator loggers(m_document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
        const std::shared_ptr<const CRecording> recording = logger->GetRecording(m_key);
        if (!recording)
            continue;
        auto series = std::make_shared<CChartSeries>(XKindIndex, CWaveformChart::WordText(kWordSeriesTitle));
        series->SetUnits(CWaveformChart::WordText(kWordNoUnits));
        ChartSeriesData& data = series->Data();
        data.name = loggerWord + ' ' + tw::text::decodeCp1252(id);
        const std::vector<qint16>& samples = recording->GetSamples();
        data.values.assign(samples.begin(), samples.end());
        data.count = static_cast<int>(samples.size());
        // The end lies one step past the last sample: with firstX 0, xStep 1 and 8000 samples it
        // is 8000, while the last sample is at 7999.
        data.xEnd = data.firstX + data.xStep * data.count;
        data.lastValue = static_cast<float>(data.count);
        const auto [smallest, largest] = std::minmax_element(samples.begin(), samples.end());
        // Zero is always within the range: samples from 50 to 1200 give 0 to 1200, and samples
        // from -300 to -20 give -300 to 0. Without samples both iterators are the end and must not
        // be dereferenced.
        data.yMin = samples.empty() ? 0.0f : std::min(0.0f, float(*smallest));
        data.yMax = samples.empty() ? 0.0f : std::max(0.0f, float(*largest));

        int slot = -1;
        m_chart->AddSeries(series, slot);
        // A slot still negative means the chart did not take the series, so there is nothing to
        // rebuild.
        if (slot < 0)
            continue;
        // Keeps one slot free beyond the one just used: slot 5 needs a capacity of at least 7. The
        // capacity is never lowered here.
        if (m_chart->GetSeriesCapacity() < slot + 2)
            m_chart->SetSeriesCapacity(slot + 2);
        m_chart->RebuildSeries(slot, true, true);
    }
}

void CRecordingView::RegisterCommands()
{
    onCommand(CWaveformToolBar::IdPlay, [this] { Play(); });
    onCommand(CWaveformToolBar::IdStop, [this] { Stop(); });
    onCommand(CWaveformToolBar::IdZoomX, [this] { m_chart->ToggleZoomX(); });
    onCommand(CWaveformToolBar::IdZoomY, [this] { m_chart->ToggleZoomY(); });
    onCommand(CWaveformToolBar::IdZoomXY, [this] { m_chart->ToggleZoomXY(); });
    // The check marks are asked of the chart and not kept in the view, so they follow a tool that
    // is changed in the chart itself.
    onUpdateCommand(CWaveformToolBar::IdZoomX, [this](tw::commands::CommandState& state) {
        state.setCheck(m_chart->OnUpdateZoomX());
    });
    onUpdateCommand(CWaveformToolBar::IdZoomY, [this](tw::commands::CommandState& state) {
        state.setCheck(m_chart->OnUpdateZoomY());
    });
    onUpdateCommand(CWaveformToolBar::IdZoomXY, [this](tw::commands::CommandState& state) {
        state.setCheck(m_chart->OnUpdateZoomXY());
    });
    onCommand(CWaveformToolBar::IdZoomOut, [this] { m_chart->ZoomOut(); });
    onCommand(CWaveformToolBar::IdZoomFull, [this] { m_chart->ZoomFull(); });
    onCommand(CWaveformToolBar::IdLastShownSeries, [this] { m_chart->SelectLastShownSeries(); });
    onUpdateCommand(CWaveformToolBar::IdLastShownSeries, [this](tw::commands::CommandState& state) {
        state.enable(m_chart->GetShownCount() > 1);
    });
    onCommand(CWaveformToolBar::IdCreateWavFiles, [this] { CreateWavFiles(); });
}

void CRecordingView::SetSoundPlayer(std::unique_ptr<tw::sound::SoundPlayer> player)
{
    // The old player has to fall silent, and its timer and cursor with it, before it is replaced.
    // A null player still stops the sound but leaves the old one in place.
    Stop();
    if (player)
        m_player = std::move(player);
}

const ChartSeriesData* CRecordingView::SeriesAt(int displayPosition) const
{
    // Maps a place in the display order to the slot that holds the series. The range is tested
    // before the entry is read, and a negative entry counts as no series.
    const std::vector<int>& order = m_chart->GetDisplayOrder();
    if (displayPosition < 0 || displayPosition >= static_cast<int>(order.size()) || order[displayPosition] < 0)
        return nullptr;
    return m_chart->GetSeriesData(order[displayPosition]);
}

QByteArray CRecordingView::SeriesPcm(const ChartSeriesData& data)
{
    // Takes the smaller of the stated count and the values present: a count of 5000 with 4800
    // values gives 4800. A negative count has to become 0 before the cast, or it would turn into a
    // huge size and select all the values.
    const size_t count = std::min(data.values.size(), static_cast<size_t>(std::max(0, data.count)));
    return tw::sound::MonoPcm(std::vector<float>(data.values.begin(), data.values.begin() + count));
}

bool CRecordingView::ExportWave(const QString& path, int displayPosition, QString* error) const
{
    const ChartSeriesData* data = SeriesAt(displayPosition);
    // With no series at the position the result is false and the error text is left untouched.
    return data != nullptr && WriteWave(path, SeriesPcm(*data), error);
}

void CRecordingView::Play()
{
    const QString path = QDir::currentPath() + '/' + QLatin1String(kPlaybackFileName);
    // Ends a running sound first, even if there turns out to be nothing to play. The device watch
    // is thereby resumed before it is suspended again below.
    Stop();
    const ChartSeriesData* current = SeriesAt(0);
    if (current == nullptr)
        return;
    const QByteArray pcm = SeriesPcm(*current);
    // The file is kept for whoever wants the last played sound; playback
    // itself goes from memory, so a folder that cannot be written to does
    // not keep the sound from playing. A name that leads to the job file
    // is never written.
    if (!tw::text::writingReplaces(path, m_document ? m_document->GetPathName() : QString()))
        WriteWave(path, pcm);
    // If the player does not start, the view stays in the stopped state: no clock, no timer and no
    // suspended watch.
    if (!m_player->play(pcm, 1, CWaveformChart::kPlaybackSamplesPerSecond))
        return;
    m_chart->StartPlaybackClock();
    tw::sound::SuspendDeviceWatch(this);
    m_playbackTimer.start();
}

void CRecordingView::Stop()
{
    if (m_player)
        m_player->stop();
    // The timer stops before the cursor is erased, so that no later tick draws it again. All these
    // steps also run when nothing is playing, since Play, SetSoundPlayer and the destructor call
    // Stop unconditionally.
    m_playbackTimer.stop();
    tw::sound::ResumeDeviceWatch(this);
    m_chart->EraseCursor();
}

void CRecordingView::OnPlaybackTimer()
{
    // True means the sound is still running. After that the timer and the watch are released as in
    // Stop, but the player is not told to stop.
    if (m_chart->UpdatePlaybackCursor())
        return;
    m_playbackTimer.stop();
    tw::sound::ResumeDeviceWatch(this);
}

QString CRecordingView::DefaultFolderPattern()
{
    const CAppSettings* settings = GetAppSettings();
    if (settings == nullptr)
        return QString();
    QString folder = QFile::decodeName(settings->defaultOpenPath);
    while (folder.size() > 1 && (folder.endsWith('/') || folder.endsWith('\\')))
        folder.chop(1);
    if (folder.isEmpty() || !QDir(folder).exists())
        return QString();
    return folder + QStringLiteral("/*") + QLatin1String(CBellvaneDoc::kExtension);
}

QStringList CRecordingView::WaveFileNames(int& folderEnd) const
{
    // The job's path is the first source of the base name. The default folder pattern is passed
    // along too, and is empty when there are no settings or the folder does not exist.
    const QString base = CWaveFileNames::BaseName(m_document ? m_document->GetPathName() : QString(),
                                                  QLatin1String(CBellvaneDoc::kExtension), DefaultFolderPattern());
    const QString loggerWord = CWaveformChart::WordText(kWordLogger);
    QStringList names;
    for (int slot : m_chart->ShownSlots()) {
        if (const ChartSeriesData* data = m_chart->GetSeriesData(slot))
            names.append(CWaveFileNames::FileName(base, m_key, data->name, loggerWord));
    }
    // The end is measured on the shared base but later applied to the names, so the names have to
    // begin with the base's folder part.
    folderEnd = CWaveFileNames::FolderEnd(base);
    return names;
}

void CRecordingView::CreateWavFiles()
{
    int folderEnd = -1;
    QStringList names = WaveFileNames(folderEnd);
    // The dialog edits both locals in place, so after OK they already hold the chosen folder. On
    // Cancel they are simply dropped.
    CCreateWavFilesDlg dialog(names, folderEnd, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Each file that failed, with the system's reason: a full disk and a
    // folder without rights call for different remedies.
    QStringList failures;
    const QString jobPath = m_document ? m_document->GetPathName() : QString();
    for (int position = 0; position < names.size(); ++position) {
        QString error;
        // A name refused because of the job file is skipped without entering the failure list; the
        // remaining files are still written.
        if (tw::document::RefuseOutputOverJob(names[position], jobPath))
            continue;
        if (!ExportWave(names[position], position, &error))
            failures.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(names[position]), error));
    }
    // One message after the loop covers all failures, so a file that cannot be written does not
    // keep the others from being tried.
    if (!failures.isEmpty())
        tw::ui::messageService().showMessage(
            tw::document::FileErrorCaption(),
            CWaveformChart::WordText(tw::document::kWordFileCannotBeWritten) + "\n\n" + failures.join('\n'));
}
