#include "common/PaletteColour.h"

namespace {

constexpr std::array<RgbColour, 16> kPalette = {{
    {0, 0, 0},       // black
    {0, 0, 128},     // navy
    {0, 128, 0},     // green
    {0, 128, 128},   // teal
    {128, 0, 0},     // maroon
    {128, 0, 128},   // purple
    {128, 128, 0},   // olive
    {192, 192, 192}, // silver
    {128, 128, 128}, // grey
    {0, 0, 255},     // blue
    {0, 255, 0},     // lime
    {0, 255, 255},   // cyan
    {255, 0, 0},     // red
    {255, 0, 255},   // magenta
    {255, 255, 0},   // yellow
    {255, 255, 255}, // white
}};

constexpr RgbColour kOutsidePalette{224, 224, 224};
constexpr RgbColour kNoColour{0, 128, 255};

// Shade i moves a channel towards white by i / (i / 2 + 6) of the way, in
// integer steps: 0, 1/6, 2/7, 3/7, 4/8.
int lighten(int channel, int shade)
{
    return channel + (255 - channel) * shade / (shade / 2 + 6);
}

}

RgbColour GetPaletteColour(int index)
{
    return index >= 0 && index < int(kPalette.size()) ? kPalette[index] : kOutsidePalette;
}

std::array<RgbColour, 5> ComputeColourShades(int paletteIndex)
{
    const RgbColour base = paletteIndex >= 0 && paletteIndex <= 254 ? GetPaletteColour(paletteIndex) : kNoColour;
    std::array<RgbColour, 5> shades;
    for (int shade = 0; shade < int(shades.size()); ++shade)
        shades[shade] = {lighten(base.red, shade), lighten(base.green, shade), lighten(base.blue, shade)};
    return shades;
}
