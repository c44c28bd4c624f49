/*
 * Sets up the chart pane with an index x axis that snaps to samples, and turns the bin under the
 * mouse into a cursor text, which is empty without a result or a frequency for that bin.
 */
#include "correlation/ui/FrequencyPane.h"

#include "correlation/ui/CorrelationControls.h"

CFrequencyPane::CFrequencyPane(CCorrelationProgressDlg* dialog, QWidget* parent)
    : CCorrelationChartPane(dialog, FrequencyOptions(), parent)
{
}

ChartOptions CFrequencyPane::FrequencyOptions()
{
    ChartOptions options;
    options.xMode = XKindIndex;
    options.snapToSamples = true;
    return options;
}

QString CFrequencyPane::CursorText(int pointIndex) const
{
    const auto result = GetResult();
    qint16 hertz = 0;
    if (result == nullptr || !result->GetFrequency(pointIndex, hertz))
        return QString();
    QByteArray text;
    FormatHertz(hertz, text);
    return tw::correlation::WordText(tw::correlation::kCursorWord) + ' ' + Text(text);
}
