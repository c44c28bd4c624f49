/*
 * Adapts the peak pane to curves plotted over delay: it has a squaring setting of its own and
 * builds a cursor text that starts with the delay and adds a place on the pipe where there is one.
 */
#include "correlation/ui/CorrelationLagPane.h"

#include "correlation/ui/CorrelationControls.h"

#include "common/AppSettings.h"
#include "correlation/ui/CorrelationGraphBuilder.h"

CCorrelationLagPane::CCorrelationLagPane(CCorrelationProgressDlg* dialog, QWidget* parent)
    : CCorrelationPeakPane(dialog, parent)
{
}

bool CCorrelationLagPane::IsSquared() const
{
    const CAppSettings* settings = GetAppSettings();
    return settings == nullptr || settings->squareSignedCorrelation != 0;
}

QString CCorrelationLagPane::CursorText(int pointIndex) const
{
    const ChartSeriesData* data = GetSeriesData();
    const auto result = GetResult();
    return data && result ? LagCursorText(*result, data->count, pointIndex) : QString();
}

QString CCorrelationLagPane::LagCursorText(const CCrossCorrelator& result, int pointCount, int pointIndex)
{
    float delay = 0.0f;
    if (!result.GetDelay(pointIndex, 1, delay))
        return QString();
    QByteArray delayText;
    // Points in the first half of the series get a minus sign: of 1000 points, 0 to 499 do.
    FormatMilliseconds(pointIndex < pointCount / 2 ? -delay : delay, delayText);
    QString text = tw::correlation::WordText(tw::correlation::kCursorWord) + ' ' + Text(delayText);

    // Inside the lags the pipe allows the point is also a place on the pipe.
    const int rate = int(result.GetParameters().sampleRate);
    // Half the FFT length in milliseconds: 2048 samples at 4000 per second give 512 ms. A zero
    // rate gives 0 instead of a division by zero.
    const double limitMs = rate > 0 ? result.GetParameters().fftHalfLength * 1000.0 / rate : 0.0;
    float pipeDelay = 0.0f;
    if (result.GetDelay(1, 0, pipeDelay)) {
        const int start = CCorrelationGraphBuilder::LagWindowStart(pointCount, limitMs, pipeDelay * 1000.0);
        const int end = pointCount - start + 1;
        // Both ends are excluded. With 1000 points and start 400, end is 601, so point 500 lies
        // 100/201 along the pipe, about 49.8 of 100.
        if (pointIndex > start && pointIndex < end && end > start) {
            QByteArray distance;
            FormatLength(float(pointIndex - start) * result.GetParameters().pipeLength / float(end - start),
                         distance);
            text += QStringLiteral(" (%1)").arg(Text(distance));
        }
    }
    return text;
}
