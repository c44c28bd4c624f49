#pragma once

#include "correlation/ui/CorrelationChartPane.h"

#include <QElapsedTimer>

// One logger's recording as a waveform (graph type 4), beside its twin, the
// other logger's. While the pair plays, a cursor runs along it at the
// playback rate.
class CCorrelationWavePane : public CCorrelationChartPane
{
public:
    // Samples per second of the playback file; the cursor runs at this rate.
    static constexpr int kPlaybackRate = 4801;

    explicit CCorrelationWavePane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);

    // Erases the cursor and starts counting from now.
    void StartPlaybackClock();
    // Moves the cursor to the sample that is playing now; false, with the
    // cursor erased, once that lies past the last sample.
    bool UpdatePlaybackCursor();
    bool IsPlaying() const { return m_clock.isValid(); }
    void EraseCursor() override;

    void FormatValue(QString& text, double value) const override;

private:
    QElapsedTimer m_clock;
};
