#pragma once

#include <QList>
#include <QRect>

// Places for `count` windows tiled over `area`: as many columns as the
// square root asks for, rows filled top to bottom, column by column; the last
// column takes the windows left over and so may have fewer, taller ones.
// Every place lies inside the area, whatever the windows' own minimum sizes:
// a tiled window must never end up under a bar beside the area.
QList<QRect> TileRects(const QRect& area, int count);

// Places for `count` windows cascaded over `area`, one `step` down and right
// each, all of one size so that every title bar shows: as many steps as
// leave each window at least half the area, after which the cascade starts
// again at the corner. Every place lies inside the area.
QList<QRect> CascadeRects(const QRect& area, int count, int step);
