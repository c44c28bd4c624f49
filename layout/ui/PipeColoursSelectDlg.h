#pragma once

#include <QDialog>
#include <QString>

namespace tw::grid {
class GridCtrl;
}
class CPipeColoursGridCellBase;

// The Pipe Colours dialog: the material with its colour, and the sixteen
// colours of the palette below. A click on a palette colour previews it,
// OK or a double click takes it; Cancel leaves the caller's colour alone.
class CPipeColoursSelectDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWordCaption = 607;
    static constexpr int kWordHelp = 608;
    static constexpr int kPaletteColours = 16;
    static constexpr int kPaletteRowHeight = 22;

    CPipeColoursSelectDlg(const QString& materialName, int colourIndex, QWidget* parent = nullptr);

    int GetColourIndex() const { return m_colourIndex; }
    // The colour picked: the current-colour swatch follows.
    void SetColourIndex(int index);

    tw::grid::GridCtrl* CurrentGrid() const { return m_current; }
    tw::grid::GridCtrl* PaletteGrid() const { return m_palette; }

private:
    tw::grid::GridCtrl* m_current = nullptr;
    tw::grid::GridCtrl* m_palette = nullptr;
    CPipeColoursGridCellBase* m_currentSwatch = nullptr;
    int m_colourIndex;
};
