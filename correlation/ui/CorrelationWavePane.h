#pragma once

#include "correlation/ui/CorrelationChartPane.h"

#include "platform/sound/PlaybackClock.h"

// One logger's recording as a waveform (graph type 4), beside its twin, the
// other logger's. While the pair plays, a cursor runs along it at the
// playback rate.
class CCorrelationWavePane : public CCorrelationChartPane
{
public:
    // Samples per second of the playback file; the cursor runs at this rate.
    static constexpr int kPlaybackRate = 4801;

    explicit CCorrelationWavePane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);
    // Tests run the cursor on a clock of their own.
    void SetPlaybackClock(tw::sound::PlaybackClock clock) { m_clock = std::move(clock); }

    // Erases the cursor and starts counting from now.
    void StartPlaybackClock();
    // Moves the cursor to the sample that is playing now; false, with the
    // cursor erased, once that lies past the last sample.
    bool UpdatePlaybackCursor();
    bool IsPlaying() const { return m_clock.isStarted(); }
    void EraseCursor() override;

    void FormatValue(QString& text, double value) const override;

private:
    tw::sound::PlaybackClock m_clock;
};
