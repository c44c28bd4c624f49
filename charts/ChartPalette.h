#pragma once

#include "charts/ChartCanvas.h"

#include <QColor>
#include <QRgb>

// Every chart colour is an index into the one fixed table of 16 colours that
// the settings name; settings store the index, never the colour itself.
QRgb PaletteIndexToRgb(int index);
QColor PaletteIndexToColor(int index);

// Moves each channel c towards white: c + (255 - c) / factor (integer
// division), so factor 2 goes half way and factor 3 a third of the way.
QRgb LightenColor(QRgb colour, int factor);
QRgb LightenPaletteColor(int index, int factor);

// The overlap of two rectangles; false when it is empty (an overlap of zero
// width or height still counts as not empty, as edges touch).
bool IntersectRects(const ChartRect& a, const ChartRect& b, ChartRect& out);
