#pragma once

#include "charts/ui/WaveformChart.h"
#include "platform/commands/CommandTarget.h"
#include "platform/docview/View.h"

#include <QByteArray>
#include <QPointer>
#include <QTimer>

#include <memory>

class CBellvaneDoc;
class CRecordingView;
class CWaveformFrame;

namespace tw::sound {
class SoundPlayer;
}

// The waveform chart of the recording view: a series chosen in the chart
// itself is handled as a choice in the frame's series combo.
class CRecordingViewChart : public CWaveformChart
{
public:
    CRecordingViewChart(CRecordingView& view, QWidget* parent);
    void OnSeriesSelected() override;

private:
    CRecordingView& m_view;
};

// The view of the waveform window: one series per logger holding the
// recording key, playback of the current series with a moving cursor, and
// WAV export.
class CRecordingView : public tw::docview::View, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    // Word-table texts of the series and of the export.
    static constexpr int kWordLogger = 230;
    static constexpr int kWordSeriesTitle = 299;
    static constexpr int kWordNoUnits = 423;
    // The playback file, rewritten in the current folder for every playback.
    static constexpr char kPlaybackFileName[] = "tidewhirl.wav";
    static constexpr int kPlaybackTimerMs = 10;

    CRecordingView(CBellvaneDoc& document, const QByteArray& key, CWaveformFrame& frame);
    ~CRecordingView() override;

    CRecordingViewChart& GetChart() const { return *m_chart; }
    CWaveformFrame* GetFrame() const { return m_frame; }
    // The frame is going: the view no longer reaches into it.
    void DetachFrame() { m_frame = nullptr; }
    const QByteArray& GetKey() const { return m_key; }
    CBellvaneDoc* GetJob() const;

    // Commands 32818 and 32819.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_playbackTimer.isActive(); }
    // Command 32878: the names dialog, then one WAV file per shown series.
    void CreateWavFiles();
    // The series at a display position as a WAV file (16-bit mono at the
    // playback rate); false when there is no such series or the file could
    // not be written, with the system's reason in `error` (may be null).
    bool ExportWave(const QString& path, int displayPosition, QString* error = nullptr) const;
    // The WAV names offered for the shown series, and the end of their folder.
    QStringList WaveFileNames(int& folderEnd) const;

    // Tests stand in for the audio output.
    void SetSoundPlayer(std::unique_ptr<tw::sound::SoundPlayer> player);
    tw::sound::SoundPlayer& GetSoundPlayer() const { return *m_player; }

    // The playback timer's tick: the cursor follows the sound until it ends.
    void OnPlaybackTimer();

private:
    void AddRecordingSeries();
    // The series at a display position, or null.
    const ChartSeriesData* SeriesAt(int displayPosition) const;
    // The series' values as 16-bit playback samples.
    static QByteArray SeriesPcm(const ChartSeriesData& data);
    void RegisterCommands();
    static QString DefaultFolderPattern();

    CRecordingViewChart* m_chart;
    QPointer<CWaveformFrame> m_frame;
    QPointer<CBellvaneDoc> m_document;
    QByteArray m_key;
    std::unique_ptr<tw::sound::SoundPlayer> m_player;
    QTimer m_playbackTimer;
};
