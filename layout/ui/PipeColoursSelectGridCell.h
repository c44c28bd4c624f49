#pragma once

#include "layout/ui/PipeColoursGridCellBase.h"

// A colour of the Pipe Colours dialog's palette: a click shows it as the
// chosen colour, a double click accepts it.
class CPipeColoursSelectGridCell : public CPipeColoursGridCellBase
{
public:
    void onClick(const QPoint& point) override;
    void onDblClick(const QPoint& point) override;
};
