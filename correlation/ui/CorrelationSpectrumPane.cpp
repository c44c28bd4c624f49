/*
 * Words the frequency and level of one spectrum point, for the cursor text and for the caption
 * kept in the series title. OnCursorValue lets the base class handle the notice first, then
 * rewrites the title through PutReadingInTitle and redraws only if the wording changed.
 */
#include "correlation/ui/CorrelationSpectrumPane.h"

#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/FrequencyPane.h"

#include <algorithm>

namespace {

constexpr int kLoggerWord = 230;
constexpr int kValueWord = 495;
// The caption is the logger's name up to this separator, the reading after it.
const QString kCaptionSeparator = QStringLiteral(" : ");

}

CCorrelationSpectrumPane::CCorrelationSpectrumPane(CCorrelationProgressDlg* dialog, QWidget* parent)
    : CCorrelationChartPane(dialog, CFrequencyPane::FrequencyOptions(), parent)
{
}

QString CCorrelationSpectrumPane::Reading(const ChartSeriesData& data, int pointIndex)
{
    if (!data.HasValue(pointIndex))
        return QString();
    // Points are spread evenly from 0: with lastValue 1000 and count 500, point 50 reads 100.0 and
    // point 499 reads 998.0.
    const double frequency = double(data.lastValue) / data.count * pointIndex;
    return tw::correlation::WordText(tw::correlation::kCursorWord) + ' ' + QString::number(frequency, 'f', 1) +
           tw::correlation::WordText(kValueWord) +
           QStringLiteral(" (%1)").arg(QString::number(data.values[std::size_t(pointIndex)], 'f', 1));
}

QString CCorrelationSpectrumPane::CursorText(int pointIndex) const
{
    const ChartSeriesData* data = GetSeriesData();
    if (data == nullptr)
        return QString();
    return tw::correlation::WordText(kLoggerWord) + ' ' + data->name + kCaptionSeparator + Reading(*data, pointIndex);
}

void CCorrelationSpectrumPane::OnCursorValue(int slot, float value, const QString& valueFormat, bool found,
                                             const ChartSeriesData* data, int sampleIndex)
{
    CCorrelationChartPane::OnCursorValue(slot, value, valueFormat, found, data, sampleIndex);
    ChartSeriesData* current = GetSeriesData();
    // The index is applied to this pane's own series, not to the one passed in. The title is
    // rewritten before visibility is tested, so a hidden pane keeps its caption current and is
    // merely not redrawn.
    if (slot == GetCurrentSeriesIndex() && current != nullptr && current->HasValue(sampleIndex) &&
        PutReadingInTitle(*current, sampleIndex) && isVisible())
        Redraw();
}

bool CCorrelationSpectrumPane::PutReadingInTitle(ChartSeriesData& data, int pointIndex)
{
    // Cutting at the separator makes a new reading replace the old one instead of being added to
    // it.
    const qsizetype separator = data.title.indexOf(kCaptionSeparator);
    const QString title =
        (separator < 0 ? data.title : data.title.left(separator)) + kCaptionSeparator + Reading(data, pointIndex);
    if (title == data.title)
        return false;
    data.title = title;
    return true;
}

int CCorrelationSpectrumPane::StrongestPoint(const ChartSeriesData& data)
{
    // count may exceed the values held, so the shorter of the two bounds the search. Among equal
    // peaks the first wins; an empty series gives -1.
    const auto end = data.values.begin() + std::min<std::ptrdiff_t>(data.count, std::ssize(data.values));
    return data.values.begin() == end ? -1 : int(std::max_element(data.values.begin(), end) - data.values.begin());
}
