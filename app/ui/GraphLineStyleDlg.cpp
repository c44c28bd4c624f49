/*
 * Lets the user pick a line's palette colour, pen style with width, and gradient mode, working on
 * plain member values that the constructor takes in and the getters hand back. Every cell and the
 * preview are the same sample widget. A clicked cell sends its tag to OnSampleClicked, a ticked
 * box goes to OnGradientBox, and both change the members and end in ShowPreview. That method
 * pushes the members into the preview and reads width and pen style back, since the sample may
 * adjust them. Permissions decide which groups are usable, and values of a barred group pass
 * through unchanged by clicks.
 */
#include "app/ui/GraphLineStyleDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/LineStyleSample.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWordPreview = 572;
constexpr int kWordColourGroup = 573;
constexpr int kWordStyleGroup = 574;
constexpr int kWordHint = 575;
constexpr int kWordLineGradient = 576;
constexpr int kWordBackgroundGradient = 577;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

// The colour cells' control numbers by palette index; 1212 is not used.
constexpr int kColourCellControls[] = {1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208,
                                       1209, 1210, 1211, 1213, 1214, 1215, 1216, 1217};
// Pen style and width of the style cells 162-169.
constexpr struct
{
    int style;
    int width;
} kStyleCells[] = {{CLineStyleSample::kSolid, 1}, {CLineStyleSample::kSolid, 2}, {CLineStyleSample::kSolid, 3},
                   {CLineStyleSample::kSolid, 4}, {CLineStyleSample::kDash, 1},  {CLineStyleSample::kDot, 1},
                   {CLineStyleSample::kDashDot, 1}, {CLineStyleSample::kDashDotDot, 1}};
// Colour cells carry tags 1 to 16, so the style cells start just above them. OnSampleClicked tells
// the two kinds apart by range alone, so the ranges must not overlap if the palette grows.
constexpr int kFirstStyleTag = 17;

}

CGraphLineStyleDlg::CGraphLineStyleDlg(const QString& title, int lineColourIndex, int lineWidth, int penStyle,
                                       int backgroundIndex, int gradientMode, Permissions permissions,
                                       QWidget* parent)
    : QDialog(parent), m_lineColourIndex(lineColourIndex), m_lineWidth(lineWidth), m_penStyle(penStyle),
      m_backgroundIndex(backgroundIndex), m_gradientMode(gradientMode), m_permissions(permissions),
      m_preview(new CLineStyleSample(this)),
      m_lineGradient(new QCheckBox(AppWord(kWordLineGradient), this)),
      m_backgroundGradient(new QCheckBox(AppWord(kWordBackgroundGradient), this))
{
    setWindowTitle(title);
    m_preview->setObjectName(QString::number(kPreviewControl));
    m_preview->setMinimumSize(160, 28);
    m_lineGradient->setObjectName(QString::number(kLineGradientBox));
    m_backgroundGradient->setObjectName(QString::number(kBackgroundGradientBox));

    auto* colourGroup = new QGroupBox(AppWord(kWordColourGroup), this);
    auto* colourGrid = new QGridLayout(colourGroup);
    for (int index = 0; index < kPaletteSize; ++index) {
        auto* cell = new CLineStyleSample(colourGroup);
        // The number comes from the table because the sequence has a gap: palette index 10 is
        // control 1211, but index 11 is 1213.
        cell->setObjectName(QString::number(kColourCellControls[index]));
        cell->setFixedSize(28, 20);
        cell->SetLineColourIndex(index, false);
        // Width 0 makes the sample fill its whole area with the line colour, which turns it into a
        // colour swatch.
        cell->SetLineWidth(0, false);
        // The tag is the palette index plus one, and OnSampleClicked takes the one off again.
        cell->SetTag(index + 1);
        connect(cell, &CLineStyleSample::clicked, this, &CGraphLineStyleDlg::OnSampleClicked);
        // Two rows of eight, filled across: index 11 lands in row 1, column 3.
        colourGrid->addWidget(cell, index / 8, index % 8);
        cell->setVisible(permissions.colour);
        m_colourCells.append(cell);
    }
    colourGroup->setEnabled(permissions.colour);

    auto* styleGroup = new QGroupBox(AppWord(kWordStyleGroup), this);
    auto* styleGrid = new QGridLayout(styleGroup);
    for (int n = 0; n < kStyleCellCount; ++n) {
        auto* cell = new CLineStyleSample(styleGroup);
        cell->setObjectName(QString::number(kFirstStyleCell + n));
        cell->setFixedSize(90, 20);
        cell->SetLineColourIndex(0, false);
        cell->SetBackground(15, 0, false);
        cell->SetLineWidth(kStyleCells[n].width, false);
        cell->SetPenStyle(kStyleCells[n].style, false);
        cell->SetTag(kFirstStyleTag + n);
        connect(cell, &CLineStyleSample::clicked, this, &CGraphLineStyleDlg::OnSampleClicked);
        // Filled downwards, four to a column: n = 5 lands in row 1, column 1.
        styleGrid->addWidget(cell, n % 4, n / 4);
        cell->setVisible(permissions.style);
        // Cells are appended in tag order, because OnSampleClicked finds a cell by its tag less
        // kFirstStyleTag.
        m_styleCells.append(cell);
    }
    styleGroup->setEnabled(permissions.style);

    m_lineGradient->setEnabled(permissions.gradient);
    m_backgroundGradient->setEnabled(permissions.gradient);
    // Without the permission both boxes stay unticked, whatever mode was passed in. The mode
    // itself is kept, drawn in the preview and returned by GetGradientMode.
    if (permissions.gradient)
        ShowGradientBoxes();
    // The clicked signal comes from the user's clicks and not from setChecked, so
    // ShowGradientBoxes can set the ticks without calling back into OnGradientBox.
    connect(m_lineGradient, &QCheckBox::clicked, this, [this] { OnGradientBox(m_lineGradient, 2); });
    connect(m_backgroundGradient, &QCheckBox::clicked, this, [this] { OnGradientBox(m_backgroundGradient, 1); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(AppWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(AppWord(kWordCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* hint = new QLabel(AppWord(kWordHint), this);
    hint->setWordWrap(true);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(new QLabel(AppWord(kWordPreview), this));
    previewRow->addWidget(m_preview, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(previewRow);
    layout->addWidget(colourGroup);
    layout->addWidget(styleGroup);
    layout->addWidget(m_lineGradient);
    layout->addWidget(m_backgroundGradient);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    // Besides drawing the first preview, this brings the starting width and pen style into a pair
    // the sample accepts, even if the user clicks nothing.
    ShowPreview();
}

void CGraphLineStyleDlg::OnSampleClicked(int tag)
{
    // Tag 5 gives palette index 4. A tag outside both ranges, or one of a kind that is not
    // permitted, changes nothing.
    if (tag >= 1 && tag <= kPaletteSize && m_permissions.colour) {
        m_lineColourIndex = tag - 1;
    } else if (tag >= kFirstStyleTag && tag < kFirstStyleTag + kStyleCellCount && m_permissions.style) {
        const CLineStyleSample* cell = m_styleCells[tag - kFirstStyleTag];
        // Width and style are taken together from the cell, so a choice is one of the pairs in
        // kStyleCells.
        m_lineWidth = cell->GetLineWidth();
        m_penStyle = cell->GetPenStyle();
    } else {
        return;
    }
    ShowPreview();
}

void CGraphLineStyleDlg::OnGradientBox(QCheckBox* box, int mode)
{
    // Ticking a box replaces the mode of the other one, and unticking gives 0, no gradient. With
    // mode 1 set, ticking the line box makes it 2, and the background box is then cleared.
    m_gradientMode = box->isChecked() ? mode : 0;
    // At most one of the two stays ticked.
    ShowGradientBoxes();
    ShowPreview();
}

void CGraphLineStyleDlg::ShowGradientBoxes()
{
    m_lineGradient->setChecked(m_gradientMode == 2);
    m_backgroundGradient->setChecked(m_gradientMode == 1);
}

void CGraphLineStyleDlg::ShowPreview()
{
    // Only the last setter asks for a repaint, so the preview is redrawn once with all values in
    // place.
    m_preview->SetLineColourIndex(m_lineColourIndex, false);
    m_preview->SetBackground(m_backgroundIndex, m_gradientMode, false);
    m_preview->SetLineWidth(m_lineWidth, false);
    // The style must follow the width: a style other than solid sets the width to 1, so width 3
    // with a dash ends as a dash of width 1. In the opposite order the width would win and the
    // line would turn solid.
    m_preview->SetPenStyle(m_penStyle, true);
    // The sample's own rules may have changed one of the two.
    m_lineWidth = m_preview->GetLineWidth();
    m_penStyle = m_preview->GetPenStyle();
}
