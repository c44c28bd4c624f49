// Playback of the correlation view's pair through the sound card, with
// cursors running along the waveform panes.
#include "correlation/ui/CorrelationView.h"

#include "correlation/ui/CorrelationPeakPane.h"
#include "correlation/ui/CorrelationWavePane.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "document/WaveFile.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QTimerEvent>

#include <algorithm>

qint16 CCorrelationView::PlaybackSample(qint16 stored)
{
    // Loggers store 12-bit samples around 2047; sixteen times that, shifted
    // so that the mid value stays put, fills the 16-bit range. The sum wraps
    // to 16 bits as the sound card's format does.
    return static_cast<qint16>(static_cast<quint16>(16 * int(stored) - 30705));
}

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

bool CCorrelationView::WritePlaybackFile(int flags, const QString& path) const
{
    std::shared_ptr<const CRecording> recording1;
    std::shared_ptr<const CRecording> recording2;
    if (!PlaybackRecordings(recording1, recording2))
        return false;
    const std::vector<qint16>& samples1 = recording1->GetSamples();
    const std::vector<qint16>& samples2 = recording2->GetSamples();
    std::vector<qint16> sound;
    quint16 channels = 1;
    if (flags == kPlayBoth) {
        // Left logger 1, right logger 2, as long as both have sound.
        channels = 2;
        const std::size_t count = std::min(samples1.size(), samples2.size());
        sound.reserve(2 * count);
        for (std::size_t sample = 0; sample < count; ++sample) {
            sound.push_back(PlaybackSample(samples1[sample]));
            sound.push_back(PlaybackSample(samples2[sample]));
        }
    } else {
        const std::vector<qint16>& samples = flags == kPlayLogger2 ? samples2 : samples1;
        sound.reserve(samples.size());
        for (qint16 sample : samples)
            sound.push_back(PlaybackSample(sample));
    }
    const WaveFormat format = WaveFormat::Pcm16(channels, CCorrelationWavePane::kPlaybackRate);
    return WriteWaveFile(path, quint32(sound.size() * sizeof(qint16)), quint32(sound.size() / channels), format,
                         sound.data());
}

void CCorrelationView::Play(int flags)
{
    m_playbackFlags = flags;
    const QString path = QDir::current().filePath(QString::fromLatin1(kPlaybackFileName));
    StopPlayback();
    if (!WritePlaybackFile(flags, path) || !StartSound(path))
        return;
    if (flags & kPlayLogger1)
        GetWavePane(1)->StartPlaybackClock();
    if (flags & kPlayLogger2)
        GetWavePane(2)->StartPlaybackClock();
    const CorrelationWindowServices& services = correlationWindowServices();
    if (services.suspendDeviceWatch)
        services.suspendDeviceWatch();
    m_playbackTimer.start(kPlaybackTimerPeriod, this);
}

void CCorrelationView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_playbackTimer.timerId()) {
        CCorrelationViewBase::timerEvent(event);
        return;
    }
    bool ended = false;
    for (int logger : {1, 2}) {
        CCorrelationWavePane* pane = GetWavePane(logger);
        if (pane != nullptr && pane->IsPlaying() && !pane->UpdatePlaybackCursor())
            ended = true;
    }
    if (ended) {
        m_playbackTimer.stop();
        const CorrelationWindowServices& services = correlationWindowServices();
        if (services.resumeDeviceWatch)
            services.resumeDeviceWatch();
    }
}

void CCorrelationView::StopPlayback()
{
    StopSound();
    const bool wasRunning = m_playbackTimer.isActive();
    m_playbackTimer.stop();
    for (int logger : {1, 2}) {
        if (CCorrelationWavePane* pane = GetWavePane(logger))
            pane->EraseCursor();
    }
    const CorrelationWindowServices& services = correlationWindowServices();
    if (wasRunning && services.resumeDeviceWatch)
        services.resumeDeviceWatch();
}

bool CCorrelationView::StartSound(const QString&)
{
    return false;
}

void CCorrelationView::StopSound()
{
}
