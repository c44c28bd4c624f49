#pragma once

#include "app/ui/OptionsPage.h"
#include "document/ui/PipePropertiesDlg.h"

class QButtonGroup;
namespace tw::grid {
class GridCtrl;
}

// The Options sheet's pipe layout tab: the snapping grid, how the layout
// prints, the automatic survey sweep with its pipe defaults and its shape
// (line or star), the multiple-path warning and the colour of each pipe
// material. Colours picked in the grid reach the settings only when the
// sheet applies the page.
class CLayoutOptionsPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 205;
    static constexpr int kGridXEdit = 181;
    static constexpr int kGridYEdit = 183;
    static constexpr int kFitToPageRadio = 247;
    static constexpr int kFullSizeRadio = 229;
    static constexpr int kAutoBuildBox = 1238;
    static constexpr int kPipeDefaultsButton = 1162;
    static constexpr int kLineRadio = 1281;
    static constexpr int kStarRadio = 244;
    static constexpr int kMultiplePathBox = 1233;
    static constexpr int kColourGrid = 1249;
    static constexpr int kMaxGrid = 1000;

    explicit CLayoutOptionsPage(QWidget* parent);

    bool Validate() override;
    void OnOK() override;

    // Runs the pipe defaults dialog; its values are kept on apply.
    void OnPipeDefaults();
    tw::grid::GridCtrl* ColourGrid() const { return m_colours; }
    CPipePropertiesDlg& PipeDefaults() { return m_pipeDefaults; }

private:
    void FillColours();

    CPipePropertiesDlg m_pipeDefaults;
    tw::grid::GridCtrl* m_colours = nullptr;
    QButtonGroup* m_zoom = nullptr;
    QButtonGroup* m_shape = nullptr;
    int m_gridX = 0;
    int m_gridY = 0;
    int m_zoomMode = -1;
    int m_multiplePathWarnings = 0;
    int m_autoBuild = 0;
};
