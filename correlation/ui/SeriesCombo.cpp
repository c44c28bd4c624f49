/*
 * Rebuilds the drop-down lists of correlation toolbars: one lists a chart's shown series with
 * their colours, the other counts upwards from 1.
 */
#include "correlation/ui/SeriesCombo.h"

#include "charts/ChartPalette.h"
#include "charts/ui/ChartWnd.h"

#include <QComboBox>
#include <QPixmap>

namespace {

QPixmap ColourSwatch(int paletteIndex)
{
    QPixmap swatch(16, 16);
    swatch.fill(PaletteIndexToColor(paletteIndex));
    return swatch;
}

}

void FillSeriesCombo(const CChartWnd& chart, QComboBox& list)
{
    list.clear();
    const std::vector<int>& order = chart.GetDisplayOrder();
    const std::vector<int>& colours = chart.GetAppearance().seriesColour;
    const int shown = std::min<int>(chart.GetShownCount(), int(order.size()));
    for (int entry = 0; entry < shown; ++entry) {
        // A pane with a negative slot or no series gets no entry, so an entry's index may differ
        // from its place in the display order. The slot kept as item data is what identifies the
        // series.
        const int slot = order[std::size_t(entry)];
        const CChartSeries* series = slot >= 0 ? chart.GetSeries(slot) : nullptr;
        if (!series)
            continue;
        const int colour = slot < int(colours.size()) ? colours[std::size_t(slot)] : 0;
        list.addItem(ColourSwatch(colour), QStringLiteral("%1 - %2").arg(slot + 1).arg(series->Data().name), slot);
    }
    if (list.count() > 0)
        list.setCurrentIndex(0);
}

void FillNumberCombo(QComboBox& list, int count, int selected)
{
    list.clear();
    for (int number = 1; number <= count; ++number)
        list.addItem(QString::number(number));
    // With count 4, selected 3 picks index 2, while selected 5 gives index 4, which is past the
    // end, and so leaves nothing selected.
    list.setCurrentIndex(selected - 1 < list.count() ? selected - 1 : -1);
}
