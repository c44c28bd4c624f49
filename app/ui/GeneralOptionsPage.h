#pragma once

#include "app/ui/OptionsPage.h"

#include <QString>

#include <functional>

class CBellvaneDoc;
class QButtonGroup;
class QLineEdit;

// The Options sheet's general tab: units, software mode, the bars and the
// window at start-up, reloading and saving jobs, the pipe-materials database
// and the default job folder.
//
// Units: "Measurement Units" (the unit of new jobs) changes only when the
// user picks a unit here. The open job's unit changes only once its pipe
// network was converted to the picked unit; a conversion that fails leaves
// the network and the job's unit as they were and says why.
class CGeneralOptionsPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 196;
    static constexpr int kMetricRadio = 230;
    static constexpr int kImperialRadio = 256;
    static constexpr int kNormalModeRadio = 244;
    static constexpr int kAdvancedModeRadio = 247;
    static constexpr int kDatabaseEdit = 236;
    static constexpr int kDefaultFolderEdit = 237;
    static constexpr int kBrowseButton = 1309;

    // `defaultFolderChanged` runs after a new default job folder was stored.
    CGeneralOptionsPage(CBellvaneDoc* document, std::function<void()> defaultFolderChanged, QWidget* parent);

    bool Validate() override;
    void OnOK() override;

    void OnBrowse();

private:
    void ApplyUnits();

    CBellvaneDoc* m_document;
    std::function<void()> m_defaultFolderChanged;
    // -1 until the user picks a unit.
    int m_pickedUnits = -1;
    int m_softwareMode;
    int m_wizardBar;
    int m_helpBar;
    int m_startMaximised;
    int m_reloadWorkspace;
    int m_autoSave;
    QString m_databaseFile;
    QString m_defaultFolder;
    // Whether the user typed into a path's box or browsed to a folder.
    bool m_databasePicked = false;
    bool m_defaultFolderPicked = false;
    QButtonGroup* m_units;
    QButtonGroup* m_modes;
};
