/*
 * Tells the view about finished edits and pastes, after the base grid has handled them; m_view is
 * a QPointer, so it becomes null once the view is gone.
 */
#include "translator/ui/TranslatorGrid.h"

#include "translator/ui/TranslatorView.h"

CTranslatorGrid::CTranslatorGrid(CTranslatorView* view, QWidget* parent) : GridCtrl(parent), m_view(view) {}

void CTranslatorGrid::onEndEditCell(int row, int column, const QString& text)
{
    GridCtrl::onEndEditCell(row, column, text);
    if (m_view)
        m_view->OnCellEdited(row, column, text);
}

void CTranslatorGrid::onEditPaste()
{
    GridCtrl::onEditPaste();
    if (m_view)
        m_view->RefreshFromGrid();
}
