/*
 * Builds the colour dialog in its constructor: a help text, a one-row grid with the current
 * colour, and a palette grid with one colour a row. The palette cells find the dialog through
 * their window and call SetColourIndex on a click and accept on a double click. The chosen index
 * lives in m_colourIndex, which the caller reads after exec; nothing is written back to the caller
 * from here.
 */
#include "layout/ui/PipeColoursSelectDlg.h"

#include "layout/ui/LayoutWords.h"
#include "layout/ui/PipeColoursSelectGridCell.h"
#include "platform/grid/GridCtrl.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// A pipe seen end-on: a thick coloured wall round a white bore.
QPixmap PipeSectionPicture()
{
    // The picture starts transparent, so the dialog's own background shows outside the ring; the
    // white bore is painted over the filled disc, which leaves a wall 6 wide (from 2 to 8).
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.setBrush(QColor(0, 128, 255));
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setPen(QPen(QColor(0, 0, 255), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(8, 8, 16, 16));
    return picture;
}

}

CPipeColoursSelectDlg::CPipeColoursSelectDlg(const QString& materialName, int colourIndex, QWidget* parent)
    : QDialog(parent), m_colourIndex(colourIndex)
{
    setObjectName(QStringLiteral("CPipeColoursSelectDlg"));
    setWindowTitle(LayoutWord(kWordCaption));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(PipeSectionPicture());
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* help = new QPlainTextEdit(LayoutWord(kWordHelp), this);
    help->setObjectName(QStringLiteral("1368"));
    help->setReadOnly(true);
    // Room for three text lines plus 12 pixels for the frame and margins; a longer text scrolls
    // inside the box.
    help->setMaximumHeight(help->fontMetrics().height() * 3 + 12);
    top->addWidget(help, 1);
    layout->addLayout(top);

    // The material and its colour as it stands now.
    m_current = new tw::grid::GridCtrl(this, 1, 2, 0, 1);
    m_current->setObjectName(QStringLiteral("1367"));
    m_current->enableSelection(false);
    m_current->setItemText(0, 0, materialName);
    // The swatch pointer is kept because SetColourIndex recolours this very cell later; putting
    // another cell type at (0, 1) would leave the pointer stale.
    m_currentSwatch = m_current->setCellType<CPipeColoursGridCellBase>(0, 1);
    m_currentSwatch->SetColourIndex(colourIndex);
    m_currentSwatch->SetMaterialName(materialName);
    m_current->setItemState(0, 1, tw::grid::StateReadOnly);
    m_current->horizontalHeader()->setStretchLastSection(true);
    m_current->setFixedHeight(m_current->rowHeight(0) + 4);
    layout->addWidget(m_current);

    // The palette, one colour a row; no heading row, so that colour 0 shows
    // like the others.
    m_palette = new tw::grid::GridCtrl(this, kPaletteColours, 1, 0, 0);
    m_palette->setObjectName(QStringLiteral("1369"));
    for (int index = 0; index < kPaletteColours; ++index) {
        auto* cell = m_palette->setCellType<CPipeColoursSelectGridCell>(index, 0);
        // The row number is the palette index, so a click needs no lookup: row 5 carries colour 5.
        cell->SetColourIndex(index);
        cell->SetMaterialName(materialName);
        m_palette->setItemState(index, 0, tw::grid::StateReadOnly);
        m_palette->setRowHeight(index, kPaletteRowHeight);
    }
    m_palette->horizontalHeader()->setStretchLastSection(true);
    // High enough for the whole palette without scrolling: 16 rows of 22 plus 4 make 356 pixels.
    m_palette->setMinimumHeight(kPaletteColours * kPaletteRowHeight + 4);
    layout->addWidget(m_palette, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(300, 560);
}

void CPipeColoursSelectDlg::SetColourIndex(int index)
{
    // The index and the swatch change together, so what is shown is what GetColourIndex returns;
    // the redraw is needed because setting the cell's index only stores it.
    m_colourIndex = index;
    m_currentSwatch->SetColourIndex(index);
    m_current->redrawColumn(1);
}
