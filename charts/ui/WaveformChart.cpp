/*
 * Sets the styled chart up for recordings plotted by sample index, shows values as whole numbers
 * and moves a cursor along with playback. StartPlaybackClock comes first; each call of
 * UpdatePlaybackCursor then turns the clock's reading into a sample and that into an x, until it
 * returns false. A position in m_playbackX outside the plot means that the cursor is not shown.
 */
#include "charts/ui/WaveformChart.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"

#include <cmath>

CWaveformChart::CWaveformChart(QWidget* parent) : CStyledChart(WaveformOptions(), parent)
{
    m_playbackPen = QPen(Qt::black, 1, Qt::SolidLine);
}

ChartOptions CWaveformChart::WaveformOptions()
{
    ChartOptions options;
    options.xMode = XKindIndex;
    options.snapToSamples = true;
    options.reserved = 1;
    options.includeZero = true;
    options.flagBands = false;
    options.graphType = 0;
    options.calendarSnap = false;
    return options;
}

void CWaveformChart::FormatValue(QString& text, double value) const
{
    text = QString::number(static_cast<qint64>(std::trunc(value)));
}

bool CWaveformChart::IsPlaybackCursorShown() const
{
    const ChartRect plot = GetPlotRect();
    return m_playbackX >= plot.left && m_playbackX <= plot.right;
}

void CWaveformChart::EraseCursor()
{
    CStyledChart::EraseCursor();
    if (GetSeries() == nullptr || !IsPlaybackCursorShown() || IsPainting())
        return;
    // One past the right edge fails the test in IsPlaybackCursorShown, so this position itself
    // marks the cursor as off.
    m_playbackX = GetPlotRect().right + 1;
    update();
}

void CWaveformChart::StartPlaybackClock()
{
    EraseCursor();
    m_playbackClock.start();
}

bool CWaveformChart::UpdatePlaybackCursor()
{
    const ChartSeriesData* data = GetSeriesData();
    const qint64 sample = m_playbackClock.samplePosition(kPlaybackSamplesPerSecond);
    if (data == nullptr || sample > data->count) {
        EraseCursor();
        return false;
    }
    // Two seconds into playback the clock gives sample 9602 (2 x 4801), so x lies 9602 steps past
    // firstX.
    const ChartX x = data->firstX + sample * data->xStep;
    EnsureVisible(x);
    MoveCursor(x);
    return true;
}

QString CWaveformChart::WordText(int number)
{
    const CAppSettings* settings = GetAppSettings();
    const CWordTable* words = settings != nullptr ? settings->GetWordTable() : GetWordTable();
    return words != nullptr ? words->GetDisplayString(number) : QStringLiteral("*****");
}
