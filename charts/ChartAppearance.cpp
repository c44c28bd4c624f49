/*
 * Supplies default series styling by slot and extends the per-slot lists on demand, keeping
 * existing entries.
 */
#include "charts/ChartAppearance.h"

#include <array>
#include <cstddef>

int ChartAppearance::DefaultSeriesColour(int slot)
{
    constexpr std::array<int, 8> colours = {3, 5, 1, 6, 8, 4, 9, 12};
    // Slot 9 wraps to index 1, colour 5; slot must not be negative.
    return colours[static_cast<size_t>(slot % 8)];
}

void ChartAppearance::Grow(int capacity)
{
    // The colour list's size stands for all three, so their lengths must match; a smaller capacity
    // changes nothing.
    for (int slot = static_cast<int>(seriesColour.size()); slot < capacity; ++slot) {
        seriesColour.push_back(DefaultSeriesColour(slot));
        seriesLineStyle.push_back(0);
        seriesLineWidth.push_back(1);
    }
}
