#include "correlation/ui/CorrelationSpectrumPane.h"

#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/FrequencyPane.h"

namespace {

constexpr int kLoggerWord = 230;
constexpr int kCursorWord = 494;
constexpr int kValueWord = 495;

}

CCorrelationSpectrumPane::CCorrelationSpectrumPane(CCorrelationProgressDlg* dialog, QWidget* parent)
    : CCorrelationChartPane(dialog, CFrequencyPane::FrequencyOptions(), parent)
{
}

QString CCorrelationSpectrumPane::CursorText(int pointIndex) const
{
    const ChartSeriesData* data = GetSeriesData();
    if (data == nullptr)
        return QString();
    QString text = QStringLiteral("%1 %2 : ").arg(tw::correlation::WordText(kLoggerWord), data->name);
    if (data->HasValue(pointIndex)) {
        const double frequency = double(data->lastValue) / data->count * pointIndex;
        text += tw::correlation::WordText(kCursorWord) + ' ' + QString::number(frequency, 'f', 1) +
                tw::correlation::WordText(kValueWord) +
                QStringLiteral(" (%1)").arg(QString::number(data->values[std::size_t(pointIndex)], 'f', 1));
    }
    return text;
}
