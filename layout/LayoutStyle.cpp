/*
 * Copies the layout's drawing settings into a self-contained LayoutStyle, unpacking the colour
 * numbers on the way.
 */
#include "layout/LayoutStyle.h"

#include "common/AppSettings.h"

QColor LayoutStyle::FromWindowsColour(int value)
{
    // 65535 (0x00ffff) gives red 255, green 255 and blue 0; bits above the lowest 24 are dropped.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

LayoutStyle LayoutStyle::FromSettings(const CAppSettings* settings)
{
    LayoutStyle style;
    if (settings == nullptr)
        return style;
    style.rangeFrom = settings->leakLocationRangeFrom;
    style.rangeTo = settings->leakLocationRangeTo;
    style.rangeColour = FromWindowsColour(settings->leakLocationRangeRgb);
    style.rangeEnable = settings->leakLocationRangeEnable;
    style.outOfBracketsPercent = settings->outOfBracketsPercent;
    style.outOfBracketsColour = FromWindowsColour(settings->outOfBracketsRgb);
    style.outOfBracketsEnable = settings->outOfBracketsEnable;
    style.secondLeakColour = FromWindowsColour(settings->leakLocationRangeBackgroundRgb);
    style.secondOutOfBracketsColour = FromWindowsColour(settings->outOfBracketsBackgroundRgb);
    const std::array<qint32, CAppSettings::kMaterialCount> colours = settings->pipeColourPerMaterial;
    // The function holds its own copy of the colour array, so it stays valid after the settings
    // change or go away. An id below 0 or from kMaterialCount up gets the default shades of -1.
    style.shades = [colours](int materialId) {
        const bool known = materialId >= 0 && materialId < CAppSettings::kMaterialCount;
        return ComputeColourShades(known ? colours[materialId] : -1);
    };
    return style;
}
