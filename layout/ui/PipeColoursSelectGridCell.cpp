/*
 * Passes mouse clicks on a palette cell to the dialog that holds the grid: a click sets the
 * dialog's colour, a double click accepts it.
 */
#include "layout/ui/PipeColoursSelectGridCell.h"

#include "layout/ui/PipeColoursSelectDlg.h"
#include "platform/grid/GridCtrl.h"

namespace {

CPipeColoursSelectDlg* DialogOf(const tw::grid::GridCtrl* grid)
{
    // Null when the grid is missing or its window is another kind, and the clicks then do nothing.
    return grid ? qobject_cast<CPipeColoursSelectDlg*>(grid->window()) : nullptr;
}

}

void CPipeColoursSelectGridCell::onClick(const QPoint&)
{
    if (CPipeColoursSelectDlg* dialog = DialogOf(grid()))
        dialog->SetColourIndex(GetColourIndex());
}

void CPipeColoursSelectGridCell::onDblClick(const QPoint&)
{
    if (CPipeColoursSelectDlg* dialog = DialogOf(grid()))
        dialog->accept();
}
