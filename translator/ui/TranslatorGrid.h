#pragma once

#include "platform/grid/GridCtrl.h"

#include <QPointer>

class CTranslatorView;

// The word grid: the grid control with every finished edit and every paste
// handed to the view, which keeps the document in step.
class CTranslatorGrid : public tw::grid::GridCtrl
{
    Q_OBJECT

public:
    CTranslatorGrid(CTranslatorView* view, QWidget* parent);

    void onEndEditCell(int row, int column, const QString& text) override;
    void onEditPaste() override;

private:
    QPointer<CTranslatorView> m_view;
};
