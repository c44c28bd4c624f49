/*
 * Shows the general settings from copies held by the page. The constructor loads the copies and
 * fills the controls, Validate reads the check boxes and paths back into the copies, and OnOK
 * writes them to the settings, so Validate has to run before OnOK. The radio buttons and the
 * picked flags are kept up to date by signals instead. Units take their own way through
 * ApplyUnits, which may convert the open document and can fail.
 */
#include "app/ui/GeneralOptionsPage.h"

#include "app/ui/AppWords.h"
#include "common/AppSettings.h"
#include "common/ui/FolderDialog.h"
#include "document/PipeNetwork.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kWordUnits = 170;
constexpr int kWordMetric = 166;
constexpr int kWordImperial = 167;
constexpr int kWordSoftwareMode = 440;
constexpr int kWordNormal = 441;
constexpr int kWordAdvanced = 442;
constexpr int kWordWindows = 508;
constexpr int kWordWizardBar = 509;
constexpr int kWordHelpBar = 559;
constexpr int kWordMaximised = 510;
constexpr int kWordReload = 174;
constexpr int kWordAutoSave = 173;
constexpr int kWordDatabase = 175;
constexpr int kWordDefaultFolder = 136;
constexpr int kWordBrowse = 346;

// Stores the path `shown` in its box into `field` when the user changed it,
// or `picked` it (typed it in, or browsed to it); true when it changed.
bool takePath(CAppSettings& settings, QByteArray& field, const QString& shown, bool picked)
{
    // A name whose bytes are no text is shown as another: unless changed,
    // the setting keeps its bytes. A path the user picked as it was shown
    // is theirs all the same, never a refused one it stood in for.
    const bool changed = shown != QFile::decodeName(field);
    // A changed path is encoded from the shown text, while one picked as it was shown hands over
    // the field's present bytes. With neither, nothing is written.
    if (changed || picked)
        settings.ChooseText(field, changed ? QFile::encodeName(shown) : field);
    // Picking the same path again returns false, so the caller does not announce a change that did
    // not happen.
    return changed;
}

}

CGeneralOptionsPage::CGeneralOptionsPage(CBellvaneDoc* document, std::function<void()> defaultFolderChanged,
                                         QWidget* parent)
    : COptionsPage(kDialogId, parent), m_document(document), m_defaultFolderChanged(std::move(defaultFolderChanged))
{
    const CAppSettings& s = *GetAppSettings();
    m_softwareMode = s.softwareMode;
    m_wizardBar = s.displayWizardBar;
    m_helpBar = s.displayHelpBar;
    m_startMaximised = s.startMaximised;
    m_reloadWorkspace = s.reloadWorkspaceAtStartup;
    m_autoSave = s.automaticallySaveAfterMajorOperations;
    // Both paths must be decoded just as takePath decodes them, since it compares the two texts to
    // find out whether the user changed anything.
    m_databaseFile = QFile::decodeName(s.pipeMaterialsDatabaseFilename);
    m_defaultFolder = QFile::decodeName(s.defaultOpenPath);

    QGroupBox* units = AddGroup(1148, kWordUnits);
    // The pair shows the open job's unit, not the unit for new jobs, although a pick affects both.
    m_units = AddRadioPair(units, {kMetricRadio, kImperialRadio}, {kWordMetric, kWordImperial},
                        s.jobMeasurementUnits);
    // idClicked comes from the user's clicks and not from setting the button in code. Clicking the
    // unit already shown counts as a pick as well.
    connect(m_units, &QButtonGroup::idClicked, this, [this](int unit) { m_pickedUnits = unit; });
    QGroupBox* modes = AddGroup(1277, kWordSoftwareMode);
    m_modes = AddRadioPair(modes, {kNormalModeRadio, kAdvancedModeRadio}, {kWordNormal, kWordAdvanced},
                        m_softwareMode);
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int mode) { m_softwareMode = mode; });

    QGroupBox* windows = AddGroup(1302, kWordWindows);
    auto* windowBoxes = new QVBoxLayout(windows);
    windowBoxes->addWidget(AddCheckBox(1300, kWordWizardBar, m_wizardBar != 0));
    windowBoxes->addWidget(AddCheckBox(1324, kWordHelpBar, m_helpBar != 0));
    windowBoxes->addWidget(AddCheckBox(1301, kWordMaximised, m_startMaximised != 0));

    QPushButton* browse = AddButton(kBrowseButton, AppWord(kWordBrowse));
    connect(browse, &QPushButton::clicked, this, &CGeneralOptionsPage::OnBrowse);
    auto* layout = new QGridLayout(this);
    layout->addWidget(units, 0, 0);
    layout->addWidget(modes, 0, 1);
    layout->addWidget(windows, 1, 0, 1, 2);
    layout->addWidget(AddCheckBox(210, kWordReload, m_reloadWorkspace != 0), 2, 0, 1, 2);
    layout->addWidget(AddCheckBox(1110, kWordAutoSave, m_autoSave != 0), 3, 0, 1, 2);
    layout->addWidget(AddLabel(1144, kWordDatabase), 4, 0, 1, 2);
    QLineEdit* database = AddEdit(kDatabaseEdit, m_databaseFile);
    // textEdited is emitted for typing but not for setText, so filling the box does not mark the
    // path as picked.
    connect(database, &QLineEdit::textEdited, this, [this] { m_databasePicked = true; });
    QLineEdit* folder = AddEdit(kDefaultFolderEdit, m_defaultFolder);
    connect(folder, &QLineEdit::textEdited, this, [this] { m_defaultFolderPicked = true; });
    layout->addWidget(database, 5, 0, 1, 2);
    layout->addWidget(AddLabel(1145, kWordDefaultFolder), 6, 0, 1, 2);
    layout->addWidget(folder, 7, 0);
    layout->addWidget(browse, 7, 1);
    layout->setRowStretch(8, 1);
}

// Starts the folder dialog from the text now in the box, which may not be stored yet. The chosen
// folder goes into the box only; the settings wait for OnOK.
void CGeneralOptionsPage::OnBrowse()
{
    QLineEdit* folder = FindControl<QLineEdit>(kDefaultFolderEdit);
    CFolderDialog dialog(AppWord(kWordDefaultFolder), folder->text(), this);
    if (dialog.DoModal() != tw::ui::IDOK)
        return;
    folder->setText(dialog.GetPath());
    // setText does not emit textEdited, so the flag has to be set by hand here.
    m_defaultFolderPicked = true;
}

bool CGeneralOptionsPage::Validate()
{
    tw::ui::DataExchange exchange(true);
    // The numbers must match those given to AddCheckBox in the constructor, because the controls
    // are found by them.
    exchange.check(FindControl<QCheckBox>(1300), m_wizardBar);
    exchange.check(FindControl<QCheckBox>(1324), m_helpBar);
    exchange.check(FindControl<QCheckBox>(1301), m_startMaximised);
    exchange.check(FindControl<QCheckBox>(210), m_reloadWorkspace);
    exchange.check(FindControl<QCheckBox>(1110), m_autoSave);
    exchange.text(FindControl<QLineEdit>(kDatabaseEdit), m_databaseFile);
    exchange.text(FindControl<QLineEdit>(kDefaultFolderEdit), m_defaultFolder);
    return !exchange.failed();
}

void CGeneralOptionsPage::OnOK()
{
    CAppSettings& s = *GetAppSettings();
    // A failed conversion reports its error and returns, and the remaining settings are still
    // stored.
    ApplyUnits();
    s.softwareMode = m_softwareMode;
    s.displayWizardBar = m_wizardBar;
    s.displayHelpBar = m_helpBar;
    s.startMaximised = m_startMaximised;
    s.reloadWorkspaceAtStartup = m_reloadWorkspace;
    s.automaticallySaveAfterMajorOperations = m_autoSave;
    takePath(s, s.pipeMaterialsDatabaseFilename, m_databaseFile, m_databasePicked);
    // takePath has to stand first in the condition: with the operands swapped, a page without a
    // callback would never store the folder.
    if (takePath(s, s.defaultOpenPath, m_defaultFolder, m_defaultFolderPicked) && m_defaultFolderChanged)
        m_defaultFolderChanged();
}

void CGeneralOptionsPage::ApplyUnits()
{
    if (m_pickedUnits < 0)
        return;
    CAppSettings& s = *GetAppSettings();
    // The unit for new jobs follows any pick, even one equal to the job's unit. With the job at 1
    // and a click on 1, this is set to 1 and the function ends below without converting.
    s.measurementUnits = m_pickedUnits;
    const int previous = s.jobMeasurementUnits;
    if (m_pickedUnits == previous)
        return;
    // ConvertUnits is given only the previous unit, and the setting already holds the new one when
    // it runs.
    s.jobMeasurementUnits = m_pickedUnits;
    // Without a document there is no network to convert, and changing the setting is enough.
    if (!m_document)
        return;
    QString error;
    if (!m_document->GetPipeNetwork().ConvertUnits(previous, true, &error)) {
        // Takes back the job's unit only, so that it still matches the network; the unit for new
        // jobs keeps the user's pick.
        s.jobMeasurementUnits = previous;
        tw::ui::messageService().showMessage(AppCaption(kWordUnits), error, tw::ui::MessageButtons::Ok,
                                             tw::ui::MessageIcon::Error, this);
        return;
    }
    m_document->PostLayoutRefresh(false);
}
