#pragma once

#include <QDialog>
#include <QList>

class CLineStyleSample;
class QCheckBox;
class QGroupBox;

// The chooser of one graph element's look: a colour from the chart palette,
// a pen style and width, and a background gradient, each offered only where
// the element has it. A preview shows the choice; after OK the caller reads
// the values back.
class CGraphLineStyleDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPreviewControl = 157;
    static constexpr int kLineGradientBox = 160;
    static constexpr int kBackgroundGradientBox = 161;
    static constexpr int kFirstStyleCell = 162;
    static constexpr int kPaletteSize = 16;
    static constexpr int kStyleCellCount = 8;

    struct Permissions
    {
        bool colour = true;
        bool style = true;
        bool gradient = false;
    };

    CGraphLineStyleDlg(const QString& title, int lineColourIndex, int lineWidth, int penStyle, int backgroundIndex,
                       int gradientMode, Permissions permissions, QWidget* parent = nullptr);

    int GetLineColourIndex() const { return m_lineColourIndex; }
    int GetLineWidth() const { return m_lineWidth; }
    int GetPenStyle() const { return m_penStyle; }
    int GetBackgroundIndex() const { return m_backgroundIndex; }
    int GetGradientMode() const { return m_gradientMode; }

    // A click on a colour cell (tags 1-16) or a style cell (tags 17-24).
    void OnSampleClicked(int tag);
    // The colour cell of palette index i, the style cell n (0-7), the preview.
    CLineStyleSample* ColourCell(int index) const { return m_colourCells.value(index); }
    CLineStyleSample* StyleCell(int index) const { return m_styleCells.value(index); }
    CLineStyleSample* Preview() const { return m_preview; }
    QCheckBox* LineGradientBox() const { return m_lineGradient; }
    QCheckBox* BackgroundGradientBox() const { return m_backgroundGradient; }

private:
    void OnGradientBox(QCheckBox* box, int mode);
    void ShowGradientBoxes();
    void ShowPreview();

    int m_lineColourIndex;
    int m_lineWidth;
    int m_penStyle;
    int m_backgroundIndex;
    int m_gradientMode;
    Permissions m_permissions;
    CLineStyleSample* m_preview;
    QList<CLineStyleSample*> m_colourCells;
    QList<CLineStyleSample*> m_styleCells;
    QCheckBox* m_lineGradient;
    QCheckBox* m_backgroundGradient;
};
