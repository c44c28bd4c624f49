#pragma once

#include "charts/ui/StyledChart.h"
#include "platform/sound/PlaybackClock.h"

// The styled chart of recordings drawn as waveforms, with the cursor that
// follows a playback: the waveform window and the correlation view's
// waveform panes. The x axis counts samples.
class CWaveformChart : public CStyledChart
{
public:
    // Playback runs at 4801 samples per second (the loggers' true rate, not
    // the nominal 4800), and the cursor advances at the same rate.
    static constexpr int kPlaybackSamplesPerSecond = 4801;

    explicit CWaveformChart(QWidget* parent = nullptr);

    // Values are whole samples.
    void FormatValue(QString& text, double value) const override;
    // Takes the playback cursor off the plot (and the base's cursor line).
    void EraseCursor() override;

    // Playback started now: the cursor starts again from sample 0.
    void StartPlaybackClock();
    // Moves the cursor to the sample that plays now, scrolling it into view;
    // false, with the cursor taken off, once that lies past the last sample.
    bool UpdatePlaybackCursor();
    bool IsPlaybackCursorShown() const;

    // Tests drive the cursor from a clock of their own.
    void SetPlaybackClock(tw::sound::PlaybackClock clock) { m_playbackClock = std::move(clock); }

    static ChartOptions WaveformOptions();
    // The text of a word number for showing, from the settings' word table;
    // "*****" while no table is loaded.
    static QString WordText(int number);

private:
    tw::sound::PlaybackClock m_playbackClock;
};
