#pragma once

#include <array>

// One colour as red, green and blue components, 0-255 each.
struct RgbColour
{
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const RgbColour&) const = default;
};

// Every chart and pipe colour the settings name is an index into one fixed
// 16-colour palette; any other index gives light grey (224, 224, 224).
RgbColour GetPaletteColour(int index);

// Five shades of a palette colour, from the colour itself (shade 0) growing
// lighter; indexes 0-254 take their palette colour, any other index (the
// layout uses -1 for "none") a sky blue (0, 128, 255).
std::array<RgbColour, 5> ComputeColourShades(int paletteIndex);
