// Playback of the correlation view's pair through the sound card, with
// cursors running along the waveform panes.
#include "correlation/ui/CorrelationView.h"

#include "correlation/ui/CorrelationPeakPane.h"
#include "correlation/ui/CorrelationWavePane.h"
#include "document/WaveFile.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/sound/PlaybackSamples.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/text/Cp1252.h"
#include "platform/text/WriteTarget.h"

#include <QDir>
#include <QTimerEvent>

#include <algorithm>

// Turns the pair's recordings into 16-bit PCM, writes them to a wave file, plays them and moves
// the waveform cursors on a timer. The name of the curve pane's current series, encoded as Cp1252,
// is the key that picks the recording in both loggers, so playback follows the selected series.
// Play stops the old run before it starts a new one. The running timer marks that the device watch
// is suspended, and whichever method stops it resumes the watch.
bool CCorrelationView::PlaybackRecordings(std::shared_ptr<const CRecording>& recording1,
                                          std::shared_ptr<const CRecording>& recording2) const
{
    CBellvaneDoc* document = GetBellvaneDocument();
    const CChartSeries* series = GetCurvePane() ? GetCurvePane()->GetSeries() : nullptr;
    if (document == nullptr || series == nullptr)
        return false;
    const QByteArray key = tw::text::encodeCp1252(series->Data().name);
    const CLoggerData* logger1 = document->GetLoggerMap().FindLogger(m_pair.loggerA);
    const CLoggerData* logger2 = document->GetLoggerMap().FindLogger(m_pair.loggerB);
    if (logger1 == nullptr || logger2 == nullptr)
        return false;
    recording1 = logger1->GetRecording(key);
    recording2 = logger2->GetRecording(key);
    return recording1 && recording2;
}

// Returns an empty array when either recording is missing, even if only one logger was asked for;
// channels is then left as the caller set it.
QByteArray CCorrelationView::PlaybackPcm(int flags, int& channels) const
{
    std::shared_ptr<const CRecording> recording1;
    std::shared_ptr<const CRecording> recording2;
    if (!PlaybackRecordings(recording1, recording2))
        return QByteArray();
    const std::vector<qint16>& samples1 = recording1->GetSamples();
    const std::vector<qint16>& samples2 = recording2->GetSamples();
    channels = flags == kPlayBoth ? 2 : 1;
    if (flags == kPlayBoth) {
        // Left logger 1, right logger 2, for as long as both have sound.
        return tw::sound::StereoPcm(samples1, samples2, std::min(samples1.size(), samples2.size()));
    }
    return tw::sound::MonoPcm(flags == kPlayLogger2 ? samples2 : samples1);
}

bool CCorrelationView::WritePlaybackFile(int flags, const QString& path) const
{
    int channels = 1;
    const QByteArray pcm = PlaybackPcm(flags, channels);
    // A name that leads to the job file is never written.
    const QString jobPath = GetDocument() ? GetDocument()->GetPathName() : QString();
    if (pcm.isEmpty() || tw::text::writingReplaces(path, jobPath))
        return false;
    const WaveFormat format = WaveFormat::Pcm16(quint16(channels), CCorrelationWavePane::kPlaybackRate);
    // Each sample takes two bytes, so a frame is 2 * channels bytes: 10,000 bytes of stereo make
    // 2,500 frames.
    const quint32 frames = quint32(pcm.size() / (2 * channels));
    return WriteWaveFile(path, quint32(pcm.size()), frames, format, pcm.constData());
}

// The old player is stopped before it is replaced. After a null player, the next Play creates a
// default one.
void CCorrelationView::SetSoundPlayer(std::unique_ptr<tw::sound::SoundPlayer> player)
{
    StopPlayback();
    m_player = std::move(player);
}

void CCorrelationView::Play(int flags)
{
    m_playbackFlags = flags;
    const QString path = QDir::current().filePath(QString::fromLatin1(kPlaybackFileName));
    // Must come before the timer restarts: it resumes the device watch of a run still going, so
    // suspensions and resumptions stay paired.
    StopPlayback();
    // The file is rewritten for every playback: other programs may play it.
    if (!WritePlaybackFile(flags, path))
        return;
    int channels = 1;
    const QByteArray pcm = PlaybackPcm(flags, channels);
    if (!m_player)
        m_player = std::make_unique<tw::sound::SoundPlayer>();
    // On failure neither the clocks nor the timer have started and the device watch is not
    // suspended, so nothing has to be undone.
    if (!m_player->play(pcm, channels, CCorrelationWavePane::kPlaybackRate))
        return;
    // The flags are bits: kPlayBoth is 3, so it passes both tests and starts both clocks.
    if (flags & kPlayLogger1)
        GetWavePane(1)->StartPlaybackClock();
    if (flags & kPlayLogger2)
        GetWavePane(2)->StartPlaybackClock();
    tw::sound::SuspendDeviceWatch(this);
    m_playbackTimer.start(kPlaybackTimerPeriod, this);
}

void CCorrelationView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_playbackTimer.timerId()) {
        CCorrelationViewBase::timerEvent(event);
        return;
    }
    bool ended = false;
    // Both panes are updated on each tick, without leaving the loop early; the first one to reach
    // its end stops the timer for both.
    for (int logger : {1, 2}) {
        CCorrelationWavePane* pane = GetWavePane(logger);
        if (pane != nullptr && pane->IsPlaying() && !pane->UpdatePlaybackCursor())
            ended = true;
    }
    if (ended) {
        m_playbackTimer.stop();
        tw::sound::ResumeDeviceWatch(this);
    }
}

void CCorrelationView::StopPlayback()
{
    if (m_player)
        m_player->stop();
    // Read before the stop, after which it would be false and the watch would stay suspended. A
    // run that ended in timerEvent has already resumed it.
    const bool wasRunning = m_playbackTimer.isActive();
    m_playbackTimer.stop();
    for (int logger : {1, 2}) {
        if (CCorrelationWavePane* pane = GetWavePane(logger))
            pane->EraseCursor();
    }
    if (wasRunning)
        tw::sound::ResumeDeviceWatch(this);
}
