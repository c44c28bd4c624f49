/*
 * A double click opens the colour dialog on this cell's material and colour; only an accepted
 * dialog changes the cell and redraws column 1.
 */
#include "layout/ui/PipeColoursGridCell.h"

#include "layout/ui/PipeColoursSelectDlg.h"
#include "platform/grid/GridCtrl.h"

void CPipeColoursGridCell::onDblClick(const QPoint&)
{
    CPipeColoursSelectDlg dialog(GetMaterialName(), GetColourIndex(), grid());
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetColourIndex(dialog.GetColourIndex());
    if (grid())
        grid()->redrawColumn(1);
}
