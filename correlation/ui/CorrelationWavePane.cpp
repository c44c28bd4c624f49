/*
 * Plots samples by their index and moves a cursor along them, driven by a clock:
 * StartPlaybackClock starts it, repeated UpdatePlaybackCursor calls read it, and EraseCursor
 * resets it, which also ends the run.
 */
#include "correlation/ui/CorrelationWavePane.h"

#include <cmath>

CCorrelationWavePane::CCorrelationWavePane(CCorrelationProgressDlg* dialog, QWidget* parent)
    : CCorrelationChartPane(dialog, [] {
          ChartOptions options;
          options.xMode = XKindIndex;
          options.snapToSamples = true;
          return options;
      }(), parent)
{
    m_playbackPen = QPen(Qt::black);
    SetCursorLineAllowed(true);
}

void CCorrelationWavePane::StartPlaybackClock()
{
    // Erasing also resets the clock, so it has to come before the start.
    EraseCursor();
    m_clock.start();
}

bool CCorrelationWavePane::UpdatePlaybackCursor()
{
    const ChartSeriesData* data = GetSeriesData();
    if (!m_clock.isStarted() || data == nullptr)
        return false;
    const qint64 sample = m_clock.samplePosition(kPlaybackRate);
    if (sample >= data->count) {
        EraseCursor();
        return false;
    }
    MoveCursor(sample);
    return true;
}

void CCorrelationWavePane::EraseCursor()
{
    m_clock.reset();
    m_playbackX = -1;
    update();
}

void CCorrelationWavePane::FormatValue(QString& text, double value) const
{
    // Cuts toward zero: -2.7 shows as -2.
    text = QString::number(static_cast<long long>(std::trunc(value)));
}
