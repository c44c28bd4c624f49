#pragma once

#include "common/PaletteColour.h"

#include <QColor>

#include <array>
#include <functional>

class CAppSettings;

// The settings that the layout drawing reads: the leak-mark ranges and
// colours and the pipe colours by material. A copy is taken per drawing
// pass, so a pass never reads settings that change under it.
struct LayoutStyle
{
    int rangeFrom = 68; // confidence percent
    int rangeTo = 100;
    QColor rangeColour{255, 0, 0};
    int rangeEnable = 1; // 2 swaps the outline and outer colours
    int outOfBracketsPercent = 5;
    QColor outOfBracketsColour{255, 176, 100};
    int outOfBracketsEnable = 1; // 2 swaps the outline and outer colours
    QColor secondLeakColour{255, 204, 204};
    QColor secondOutOfBracketsColour{255, 226, 198};
    // Five shades, darkest first, of the colour of a material id; -1 is the
    // default colour of end stubs and joins.
    std::function<std::array<RgbColour, 5>(int materialId)> shades = [](int) { return ComputeColourShades(-1); };

    // The program's settings; the defaults above without them.
    static LayoutStyle FromSettings(const CAppSettings* settings);
    // A colour value of the settings: red in the low byte.
    static QColor FromWindowsColour(int value);
};
