/*
 * Drives the whole tab from the table kBoxes, one row per check box. The constructor copies the
 * settings into m_values and builds the boxes from them, Validate reads the boxes back into
 * m_values, and OnOK writes m_values to the settings. The settings stay untouched until OnOK runs,
 * and it stores what the last Validate read.
 */
#include "app/ui/CorrelationOptionsPage.h"

#include "common/AppSettings.h"
#include "platform/ui/DataExchange.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

struct Box
{
    int control;
    int word;
    qint32 CAppSettings::*setting;
};
// Row i belongs to m_values[i], so a new row also needs a larger m_values array.
constexpr Box kBoxes[] = {
    {1260, 309, &CAppSettings::exhaustiveCorrelationTotalCover},
    {1252, 36, &CAppSettings::popupSignificantCorrelations},
    {1304, 517, &CAppSettings::allLoggerPairsIfPipeLayout},
    {1282, 472, &CAppSettings::allLoggerPairsIfSurveySweep},
    {1250, 37, &CAppSettings::useMultiThread},
    {1393, 703, &CAppSettings::automaticallyPerformExhaustiveCorrelation},
};
// Index of the useMultiThread row in kBoxes; it must follow that row when the table is reordered,
// or another setting would be hidden and cleared.
constexpr size_t kMultiThreadBox = 4;
constexpr int kWordGroup = 35;

}

CCorrelationOptionsPage::CCorrelationOptionsPage(QWidget* parent) : COptionsPage(kDialogId, parent)
{
    const CAppSettings& settings = *GetAppSettings();
    auto* group = AddGroup(1251, kWordGroup);
    auto* column = new QVBoxLayout(group);
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        // Correlations always run on threads of their own; the box is kept
        // hidden and clear, so the setting goes back to 0.
        m_values[i] = i == kMultiThreadBox ? 0 : settings.*kBoxes[i].setting;
        QCheckBox* box = AddCheckBox(kBoxes[i].control, kBoxes[i].word, m_values[i] != 0);
        box->setVisible(i != kMultiThreadBox);
        column->addWidget(box);
    }
    column->addStretch();
    (new QVBoxLayout(this))->addWidget(group);
}

bool CCorrelationOptionsPage::Validate()
{
    tw::ui::DataExchange exchange(true);
    for (size_t i = 0; i < std::size(kBoxes); ++i)
        exchange.check(FindControl<QCheckBox>(kBoxes[i].control), m_values[i]);
    return !exchange.failed();
}

void CCorrelationOptionsPage::OnOK()
{
    CAppSettings& settings = *GetAppSettings();
    for (size_t i = 0; i < std::size(kBoxes); ++i)
        settings.*kBoxes[i].setting = m_values[i];
}
