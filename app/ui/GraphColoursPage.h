#pragma once

#include "app/ui/OptionsPage.h"
#include "common/GraphStyle.h"

#include <QList>

class CLineStyleSample;
class QCheckBox;
class QPushButton;

// The Options sheet's tab of how every chart looks: the colour, pen style
// and width of the eight graph lines, the grid and limit lines, the axis and
// background colours, the styles of the current and secondary graphs, and
// the two chart fonts. All edits work on a copy of the settings' block.
class CGraphColoursPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 358;
    static constexpr int kFirstLineButton = 1329;
    static constexpr int kBackgroundButton = 1337;
    static constexpr int kAxisButton = 1338;
    static constexpr int kGridButton = 1339;
    static constexpr int kLimitButton = 1340;
    static constexpr int kCurrentButton = 1341;
    static constexpr int kSecondaryButton = 1342;
    static constexpr int kFirstLineSample = 1343;
    static constexpr int kBackgroundSample = 1351;
    static constexpr int kAxisSample = 1352;
    static constexpr int kLimitSample = 1354;
    static constexpr int kCurrentSample = 1355;
    static constexpr int kSecondarySample = 1356;
    static constexpr int kCurrentBox = 1357;
    static constexpr int kSecondaryBox = 1358;
    static constexpr int kDefaultsButton = 1359;
    static constexpr int kAxisFontButton = 1360;
    static constexpr int kTextFontButton = 1361;
    static constexpr int kGridSample = 1362;

    explicit CGraphColoursPage(QWidget* parent);

    bool Validate() override;
    void OnOK() override;

    const GraphStyleBlock& GetBlock() const { return m_block; }
    // The chooser of one element, by its button's number.
    void OnStyleButton(int button);
    void OnDefaults();

private:
    void BuildControls();
    void ShowSamples();
    void ShowFontButtons();
    void OnFontButton(bool axis);

    GraphStyleBlock m_block;
    int m_currentOverride;
    int m_secondaryOverride;
};
