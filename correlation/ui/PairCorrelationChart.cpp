/*
 * Connects the chart of auto-spectra with its window: cursor positions and values are turned into
 * text for the frame, which is fetched through the view on each call and may be null. A series
 * carries its logger's ID as an attached buffer.
 */
#include "correlation/ui/PairCorrelationChart.h"

#include "correlation/ui/PairCorrelationFrame.h"
#include "correlation/ui/PairCorrelationView.h"

ChartOptions CPairCorrelationChart::IndexAxisOptions()
{
    ChartOptions options;
    options.xMode = XKindIndex;
    return options;
}

CPairCorrelationChart::CPairCorrelationChart(CPairCorrelationView* view, QWidget* parent)
    : CStyledChart(IndexAxisOptions(), parent), m_view(view)
{
    SetDisplayMode(true, false);
}

QByteArray CPairCorrelationChart::LoggerIdOf(const CChartSeries& series)
{
    // The first attached buffer is taken as the ID, so no other buffer may come before it.
    const std::vector<QByteArray>& buffers = series.AttachedBuffers();
    return buffers.empty() ? QByteArray() : buffers.front();
}

void CPairCorrelationChart::SetLoggerId(CChartSeries& series, const QByteArray& loggerId)
{
    series.AttachBuffer(loggerId);
}

// The frequency under the cursor: the series spans 0 ... half the rate over
// its samples.
void CPairCorrelationChart::OnCursorMove(ChartX x)
{
    ChartSeriesData* data = GetSeriesData();
    CPairCorrelationFrame* frame = m_view->GetFrame();
    // A count of zero would make the division below fail.
    if (!data || !frame || data->count <= 0)
        return;
    data->firstValue = 0.0f;
    // With lastValue 2400 and 1200 samples, each sample spans 2 Hz, so x = 300 reads "600.0".
    const double hertz = double(data->lastValue - data->firstValue) / data->count * double(x);
    frame->SetCursorText1(QString::asprintf("%.1f", hertz));
}

void CPairCorrelationChart::OnCursorValue(int slot, float value, const QString& valueFormat, bool /*found*/,
                                          const ChartSeriesData* /*data*/, int sampleIndex)
{
    CPairCorrelationFrame* frame = m_view->GetFrame();
    // Every slot may report a value, but there is one read-out, so only the current series writes
    // to it.
    if (!frame || slot != GetCurrentSeriesIndex())
        return;
    if (sampleIndex < 0) {
        frame->SetCursorText2(QStringLiteral("..."));
        return;
    }
    // The format must hold a single floating-point conversion, since one double is passed.
    frame->SetCursorText2(QString::asprintf(valueFormat.toLatin1().constData(), double(value)));
}

void CPairCorrelationChart::OnSeriesSelected()
{
    if (CPairCorrelationFrame* frame = m_view->GetFrame())
        frame->SelectLogger(0);
}
