#pragma once

#include "layout/ui/PipeColoursGridCellBase.h"

// A material's colour on the layout options page: a double click picks
// another one in the Pipe Colours dialog.
class CPipeColoursGridCell : public CPipeColoursGridCellBase
{
public:
    void onDblClick(const QPoint& point) override;
};
