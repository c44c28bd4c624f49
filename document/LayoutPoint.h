#pragma once

#include <QtGlobal>

// A position on the pipe layout, in layout units.
struct CLayoutPoint
{
    qint32 x = 0;
    qint32 y = 0;

    bool operator==(const CLayoutPoint&) const = default;
};
