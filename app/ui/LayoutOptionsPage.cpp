/*
 * Edits the pipe layout settings on copies and writes them back only in OnOK. The constructor
 * loads the members and controls from the application settings, and FillColours adds a grid row
 * for each material read from the database. Validate moves the edits, check boxes and print choice
 * into members, so it has to run before OnOK, which stores those members. The layout shape, the
 * pipe defaults and the material colours skip that step: OnOK reads them straight from the radio
 * buttons, the dialog object and the grid cells.
 */
#include "app/ui/LayoutOptionsPage.h"

#include "app/ui/AppWords.h"
#include "common/AppSettings.h"
#include "document/PipeDatabase.h"
#include "document/PipeMaterialTbl.h"
#include "layout/ui/PipeColoursGridCell.h"
#include "platform/grid/GridCtrl.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/ui/DataExchange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The widest the material column grows, in characters: a longer name ends
// in "…", whole in its tooltip, and the colours stay in view.
constexpr int kWidestMaterialName = 40;

constexpr int kWordGrid = 169;
constexpr int kWordX = 171;
constexpr int kWordY = 172;
constexpr int kWordPrinter = 68;
constexpr int kWordFit = 66;
constexpr int kWordFullSize = 67;
constexpr int kWordSurveySweep = 34;
constexpr int kWordAutoBuild = 33;
constexpr int kWordPipeDefaults = 142;
constexpr int kWordShape = 469;
constexpr int kWordLine = 470;
constexpr int kWordStar = 471;
constexpr int kWordMultiplePaths = 51;
constexpr int kWordMaterial = 513;
constexpr int kWordColour = 514;

// A whole number of the settings from a pipe value: the fraction dropped,
// held to the int range.
qint32 WholeNumber(float value)
{
    // Worked in double, which holds both int limits exactly, where a float would round the upper
    // one up to 2147483648, out of range. So -2.7 becomes -2, and 3000000000 becomes 2147483647.
    const double whole = std::trunc(double(value));
    return qint32(std::clamp(whole, double(INT32_MIN), double(INT32_MAX)));
}

}

// The pipe defaults open over the sheet, their boxes over them.
CLayoutOptionsPage::CLayoutOptionsPage(QWidget* parent) : COptionsPage(kDialogId, parent), m_pipeDefaults(this)
{
    const CAppSettings& s = *GetAppSettings();
    // The members are filled first because the controls below take their starting values from
    // them.
    m_gridX = s.pipeLayoutGridXUnits;
    m_gridY = s.pipeLayoutGridYUnits;
    m_zoomMode = s.pipeLayoutPrinterZoomMode;
    m_multiplePathWarnings = s.multiplePathWarnings;
    m_autoBuild = s.autoGenerateSurveySweepWhenNoLayout;
    // The dialog works in floats while the settings hold whole numbers; OnOK turns the values back
    // with WholeNumber.
    m_pipeDefaults.m_length = float(s.surveySweepPipeLength);
    m_pipeDefaults.m_velocity = float(s.surveySweepPipeSoundVelocity);
    m_pipeDefaults.m_materialId = s.surveySweepPipeMaterial;
    m_pipeDefaults.m_diameterId = s.surveySweepPipeDiameter;

    QGroupBox* grid = AddGroup(1145, kWordGrid);
    auto* gridRows = new QGridLayout(grid);
    gridRows->addWidget(AddLabel(1147, kWordX), 0, 0);
    gridRows->addWidget(AddEdit(kGridXEdit, QString::number(m_gridX)), 0, 1);
    gridRows->addWidget(AddLabel(1146, kWordY), 1, 0);
    gridRows->addWidget(AddEdit(kGridYEdit, QString::number(m_gridY)), 1, 1);

    QGroupBox* printer = AddGroup(1226, kWordPrinter);
    m_zoom = AddRadioPair(printer, {kFitToPageRadio, kFullSizeRadio}, {kWordFit, kWordFullSize}, m_zoomMode);

    QGroupBox* survey = AddGroup(1239, kWordSurveySweep);
    auto* surveyRows = new QGridLayout(survey);
    surveyRows->addWidget(AddCheckBox(kAutoBuildBox, kWordAutoBuild, m_autoBuild != 0), 0, 0);
    QPushButton* defaults = AddButton(kPipeDefaultsButton, AppWord(kWordPipeDefaults));
    connect(defaults, &QPushButton::clicked, this, &CLayoutOptionsPage::OnPipeDefaults);
    surveyRows->addWidget(defaults, 1, 0);
    QGroupBox* shape = AddGroup(1283, kWordShape);
    // Any value but zero in the setting selects the second button, star. OnOK reads the choice
    // back as id 1.
    m_shape = AddRadioPair(shape, {kLineRadio, kStarRadio}, {kWordLine, kWordStar}, s.surveySweepStarLayout ? 1 : 0);
    surveyRows->addWidget(shape, 0, 1, 2, 1);

    m_colours = Numbered(kColourGrid, new tw::grid::GridCtrl(this, 1, 2, 1, 1));
    m_colours->enableSelection(false);
    m_colours->setItemText(0, 0, AppWord(kWordMaterial));
    m_colours->setItemText(0, 1, AppWord(kWordColour));
    m_colours->horizontalHeader()->setStretchLastSection(true);
    // Needs the grid and its heading row to be in place, since the materials are added below that
    // row.
    FillColours();

    auto* layout = new QGridLayout(this);
    layout->addWidget(grid, 0, 0);
    layout->addWidget(printer, 0, 1);
    layout->addWidget(survey, 1, 0, 1, 2);
    layout->addWidget(AddCheckBox(kMultiplePathBox, kWordMultiplePaths, m_multiplePathWarnings != 0), 2, 0, 1, 2);
    layout->addWidget(m_colours, 3, 0, 1, 2);
    layout->setRowStretch(3, 1);
}

void CLayoutOptionsPage::FillColours()
{
    const CAppSettings& s = *GetAppSettings();
    CPipeMaterialTbl materials;
    try {
        // If this fails, the grid keeps only its heading row. The loop in OnOK then finds no
        // cells, and the stored colours stay as they are.
        materials.Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        // The page stays, without material rows: the other pages' edits
        // are not lost for want of the materials.
        tw::document::ShowDatabaseException(exception, tw::ui::MessageIcon::None, this);
        return;
    }
    for (materials.MoveFirst(); !materials.IsEOF(); materials.MoveNext()) {
        const int row = m_colours->insertRow(materials.m_description);
        auto* cell = m_colours->setCellType<CPipeColoursGridCell>(row, 1);
        // The id is used as an index into the colour table, so it must be from 0 to kMaterialCount
        // - 1. Any other id gets -1 as its colour index.
        const bool known = materials.m_id >= 0 && materials.m_id < CAppSettings::kMaterialCount;
        // The cell carries its own material id, so OnOK does not depend on the order of the rows.
        cell->SetMaterialId(materials.m_id);
        cell->SetMaterialName(materials.m_description);
        // A material the colour table has no entry for shows, and keeps,
        // the default colour.
        cell->SetColourIndex(known ? s.pipeColourPerMaterial[std::size_t(materials.m_id)] : -1);
        m_colours->setItemState(row, 1, tw::grid::StateReadOnly);
    }
    // The column is first fitted to its contents and only then capped, so short names do not leave
    // it wider than needed. With an average character of 7 pixels the cap is 280.
    m_colours->autoSizeColumn(0);
    const int widest = m_colours->fontMetrics().averageCharWidth() * kWidestMaterialName;
    m_colours->setColumnWidth(0, std::min(m_colours->columnWidth(0), widest));
    for (int row = 1; row < m_colours->getRowCount(); ++row) {
        // Names that fit are left alone; only those wider than the cap get the ellipsis and the
        // tooltip.
        if (m_colours->cellTextWidth(row, 0) <= widest)
            continue;
        tw::grid::GridCellBase* name = m_colours->getCell(row, 0);
        // The flag is added to the cell's present format, so its other format flags stay set.
        name->setFormat(name->format() | tw::grid::GridCellBase::kEllipsis);
        name->setToolTip(name->text());
    }
}

void CLayoutOptionsPage::OnPipeDefaults()
{
    // Nothing is copied here: the dialog is a member that lives as long as the page, and OnOK
    // reads its values.
    m_pipeDefaults.exec();
}

bool CLayoutOptionsPage::Validate()
{
    tw::ui::DataExchange exchange(true);
    // The range check, 0 to kMaxGrid, runs only if the text was read successfully. The result of
    // the line itself is dropped, because the exchange is asked about failures at the end.
    exchange.text(FindControl<QLineEdit>(kGridXEdit), m_gridX) && exchange.minMaxInt(m_gridX, 0, kMaxGrid);
    exchange.text(FindControl<QLineEdit>(kGridYEdit), m_gridY) && exchange.minMaxInt(m_gridY, 0, kMaxGrid);
    exchange.check(FindControl<QAbstractButton>(kMultiplePathBox), m_multiplePathWarnings);
    exchange.check(FindControl<QAbstractButton>(kAutoBuildBox), m_autoBuild);
    // The checked id is negative when neither radio button is selected; the earlier mode is then
    // kept, so an unset value is not replaced by a guess.
    m_zoomMode = m_zoom->checkedId() >= 0 ? m_zoom->checkedId() : m_zoomMode;
    // A failure here leaves the settings as they were, since only OnOK writes to them.
    return !exchange.failed();
}

void CLayoutOptionsPage::OnOK()
{
    CAppSettings& s = *GetAppSettings();
    s.pipeLayoutGridXUnits = m_gridX;
    s.pipeLayoutGridYUnits = m_gridY;
    // Whole numbers, as the settings keep them, over their full range.
    s.surveySweepPipeLength = WholeNumber(m_pipeDefaults.m_length);
    s.surveySweepPipeSoundVelocity = WholeNumber(m_pipeDefaults.m_velocity);
    s.surveySweepPipeDiameter = m_pipeDefaults.m_diameterId;
    s.surveySweepPipeMaterial = m_pipeDefaults.m_materialId;
    s.pipeLayoutPrinterZoomMode = m_zoomMode;
    s.multiplePathWarnings = m_multiplePathWarnings;
    s.autoGenerateSurveySweepWhenNoLayout = m_autoBuild;
    s.surveySweepStarLayout = m_shape->checkedId() == 1 ? 1 : 0;
    // Row 0 is the heading, so materials start at row 1.
    for (int row = 1; row < m_colours->getRowCount(); ++row) {
        // The cast gives null for a cell of another type, which is skipped. The id is checked
        // again before it indexes the table, so a material outside the table shows a colour cell
        // but stores nothing.
        const auto* cell = dynamic_cast<const CPipeColoursGridCell*>(m_colours->getCell(row, 1));
        if (cell && cell->GetMaterialId() >= 0 && cell->GetMaterialId() < CAppSettings::kMaterialCount)
            s.pipeColourPerMaterial[std::size_t(cell->GetMaterialId())] = cell->GetColourIndex();
    }
}
