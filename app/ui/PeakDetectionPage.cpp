/*
 * Shows the peak detection and leak marking settings for editing and writes them back when the
 * sheet is accepted. The constructor copies the settings into members and builds the controls from
 * those copies. The method radios and the out-of-brackets list update their members at once,
 * because other controls are enabled by them; the remaining members are filled from the controls
 * in Validate. OnOK then copies the members into the settings, so it must follow a successful
 * Validate. The four colours have no member and go directly between the settings and their
 * swatches.
 */
#include "app/ui/PeakDetectionPage.h"

#include "app/ui/AppWords.h"
#include "app/ui/ColourSwatch.h"
#include "common/AppSettings.h"
#include "platform/ui/DataExchange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <limits>

namespace {

// Three characters are enough for 100 but also let 999 be typed, so the range check in Validate is
// still needed.
constexpr int kPercentDigits = 3;
constexpr int kLowestPercent = 0;
constexpr int kHighestPercent = 100;
// Matches the item data that MarkerModeList gives its first entry.
constexpr int kMarkNothing = 0;

// Texts of the three marker modes 0, 1, 2; mode 0 has a word per list.
constexpr int kWordMarkWithColour = 657;
constexpr int kWordMarkWithBackground = 656;

// A value that no item carries gives index -1 and so clears the selection. Together with
// ReadSelection this keeps unknown settings intact: a stored mode 7 shows an empty list, is left
// at 7 when read, and is stored again as 7.
void SelectData(QComboBox* list, int value)
{
    list->setCurrentIndex(list->findData(value));
}

// The selected item's data, or `value` when nothing is selected.
void ReadSelection(const QComboBox* list, int& value)
{
    if (list->currentIndex() >= 0)
        value = list->currentData().toInt();
}

}

CPeakDetectionPage::CPeakDetectionPage(QWidget* parent) : COptionsPage(kDialogId, parent)
{
    const CAppSettings& s = *GetAppSettings();
    m_method = s.peakDetectionMethod;
    m_threshold = s.peakDetectionThreshold;
    m_numberOfPeaks = s.peakDetectionNumberOfPeaks;
    m_showThreshold = s.displayThresholdOnGraph;
    m_midPeakSuppression = s.midPeakSuppression;
    m_midPeakWidth = s.midpeakWidthSecs;
    m_normalPeakWidth = s.normalPeakWidthSecs;
    m_rangeFrom = s.leakLocationRangeFrom;
    m_rangeTo = s.leakLocationRangeTo;
    m_rangeMode = s.leakLocationRangeEnable;
    m_outOfBracketsMode = s.outOfBracketsEnable;
    m_outOfBracketsPercent = s.outOfBracketsPercent;
    m_optimise = s.optimiseLeakMarkers;
    m_distance = s.optimiseLeakMarkersDistance;
    m_graphType = s.defaultCorrelationGraphType;
    m_allRecordings = s.alwaysDisplayAllRecordings;

    // Peak detection.
    QGroupBox* peaks = AddGroup(1149, 168);
    m_methods = new QButtonGroup(this);
    auto* peakGrid = new QGridLayout(peaks);
    // The position in both arrays is the method number, which also serves as the grid row and the
    // button id.
    const int radios[] = {kThresholdRadio, kPeaksRadio};
    const int radioWords[] = {164, 165};
    for (int method = 0; method < 2; ++method) {
        auto* radio = Numbered(radios[method], new QRadioButton(AppWord(radioWords[method]), peaks));
        // A stored method other than 0 or 1 leaves both radios off, and both edits disabled, until
        // one is clicked.
        radio->setChecked(m_method == method);
        m_methods->addButton(radio, method);
        peakGrid->addWidget(radio, method, 0);
    }
    // Only a user's click sends idClicked, not setChecked above. As m_method follows each click,
    // Validate does not read the radios.
    connect(m_methods, &QButtonGroup::idClicked, this, [this](int method) {
        m_method = method;
        EnablePeakMethodEdits();
    });
    peakGrid->addWidget(AddEdit(kThresholdEdit, QString::number(m_threshold)), 0, 1);
    peakGrid->addWidget(AddEdit(kPeaksEdit, QString::number(m_numberOfPeaks)), 1, 1);
    peakGrid->addWidget(AddCheckBox(kShowThresholdBox, 518, m_showThreshold != 0), 2, 0, 1, 2);

    QGroupBox* suppression = AddGroup(1150, 114);
    auto* suppressionGrid = new QGridLayout(suppression);
    suppressionGrid->addWidget(AddCheckBox(kMidPeakBox, 132, m_midPeakSuppression != 0), 0, 0);
    // QString::number gives a float at most six significant digits, so 0.1f appears as 0.1 and not
    // as its longer binary expansion.
    suppressionGrid->addWidget(AddEdit(kMidPeakWidthEdit, QString::number(m_midPeakWidth)), 0, 1);
    suppressionGrid->addWidget(AddLabel(1176, 113), 1, 0);
    suppressionGrid->addWidget(AddEdit(kNormalWidthEdit, QString::number(m_normalPeakWidth)), 1, 1);

    // Leak location range.
    QGroupBox* range = AddGroup(1197, 100);
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->addWidget(AddLabel(1390, 57), 0, 0);
    // 655 is the word for mode 0; the other two entries are the same in both marker lists. Nothing
    // on the page is enabled by this mode, so it is read only in Validate.
    rangeGrid->addWidget(MarkerModeList(kRangeModeList, 655, m_rangeMode), 0, 1, 1, 4);
    rangeGrid->addWidget(AddLabel(1198, 106), 1, 0);
    rangeGrid->addWidget(PercentEdit(kRangeFromEdit, m_rangeFrom), 1, 1);
    rangeGrid->addWidget(AddLabel(1376, 635), 1, 2);
    rangeGrid->addWidget(AddLabel(1199, 107), 1, 3);
    rangeGrid->addWidget(PercentEdit(kRangeToEdit, m_rangeTo), 1, 4);
    rangeGrid->addWidget(AddLabel(1378, 636), 1, 5);
    // The swatch itself holds the edited colour until OnOK asks for it.
    rangeGrid->addWidget(Swatch(kRangeColour, s.leakLocationRangeRgb), 2, 1, 1, 2);
    rangeGrid->addWidget(Swatch(kRangeBackground, s.leakLocationRangeBackgroundRgb), 2, 3, 1, 2);

    // Out of brackets.
    QGroupBox* brackets = AddGroup(1208, 39);
    auto* bracketsGrid = new QGridLayout(brackets);
    QComboBox* bracketsModes = MarkerModeList(kOutOfBracketsModeList, 658, m_outOfBracketsMode);
    // Connected after MarkerModeList has made its selection, so the stored mode does not trigger
    // it; the constructor's last call sets the first enabled state.
    connect(bracketsModes, &QComboBox::currentIndexChanged, this, [this, bracketsModes] {
        ReadSelection(bracketsModes, m_outOfBracketsMode);
        EnableOutOfBracketsControls();
    });
    bracketsGrid->addWidget(bracketsModes, 0, 0, 1, 4);
    // EnableOutOfBracketsControls finds this label and 1377 by these literal numbers and uses the
    // result unchecked, so the numbers must change in both places.
    bracketsGrid->addWidget(AddLabel(1391, 634), 1, 0);
    bracketsGrid->addWidget(PercentEdit(kOutOfBracketsEdit, m_outOfBracketsPercent), 1, 1);
    bracketsGrid->addWidget(AddLabel(1377, 635), 1, 2);
    bracketsGrid->addWidget(Swatch(kOutOfBracketsColour, s.outOfBracketsRgb), 2, 0, 1, 2);
    bracketsGrid->addWidget(Swatch(kOutOfBracketsBackground, s.outOfBracketsBackgroundRgb), 2, 2, 1, 2);

    // Leak marker cross-check.
    QGroupBox* optimise = AddGroup(1381, 637);
    auto* optimiseRow = new QHBoxLayout(optimise);
    optimiseRow->addWidget(AddCheckBox(kOptimiseBox, 638, m_optimise != 0));
    optimiseRow->addWidget(AddEdit(kDistanceEdit, QString::number(m_distance)));
    // The distance is in the open job's length unit.
    optimiseRow->addWidget(
        AddLabel(kDistanceUnitLabel, s.jobMeasurementUnits == CAppSettings::kUnitsImperial ? 248 : 247));

    // Correlation graph.
    QGroupBox* graph = AddGroup(1386, 661);
    auto* graphGrid = new QGridLayout(graph);
    auto* types = Numbered(kGraphTypeList, new QComboBox(graph));
    // Pairs of caption word and graph type. The type is kept as item data, so the entries can be
    // reordered without changing what is stored.
    const std::pair<int, int> typeItems[] = {{254, 0}, {646, 1}, {647, 2}};
    for (const auto& [word, type] : typeItems)
        types->addItem(AppWord(word), type);
    SelectData(types, m_graphType);
    graphGrid->addWidget(AddLabel(1394, 645), 0, 0);
    graphGrid->addWidget(types, 0, 1);
    graphGrid->addWidget(AddCheckBox(kAllRecordingsBox, 662, m_allRecordings != 0), 1, 0, 1, 2);

    auto* layout = new QGridLayout(this);
    layout->addWidget(peaks, 0, 0);
    layout->addWidget(suppression, 0, 1);
    layout->addWidget(range, 1, 0);
    layout->addWidget(brackets, 1, 1);
    layout->addWidget(optimise, 2, 0);
    layout->addWidget(graph, 2, 1);
    layout->setRowStretch(3, 1);

    // These come last because they look controls up by number, and a control not yet made would be
    // found as null.
    EnablePeakMethodEdits();
    EnableOutOfBracketsControls();
}

// Each item's data is its mode, so selecting and reading go by mode and not by position. Mode 2,
// for example, selects the background entry.
QComboBox* CPeakDetectionPage::MarkerModeList(int id, int noneWord, qint32 mode)
{
    auto* list = Numbered(id, new QComboBox(this));
    list->addItem(AppWord(noneWord), 0);
    list->addItem(AppWord(kWordMarkWithColour), 1);
    list->addItem(AppWord(kWordMarkWithBackground), 2);
    SelectData(list, mode);
    return list;
}

CColourSwatch* CPeakDetectionPage::Swatch(int id, qint32 colour)
{
    auto* swatch = Numbered(id, new CColourSwatch(this));
    swatch->SetColourValue(colour);
    swatch->setMinimumSize(60, 20);
    return swatch;
}

// The length limit also cuts the text already set: a stored 1000 would show as 100.
QLineEdit* CPeakDetectionPage::PercentEdit(int id, qint32 value)
{
    QLineEdit* edit = AddEdit(id, QString::number(value));
    edit->setMaxLength(kPercentDigits);
    edit->setMaximumWidth(50);
    return edit;
}

// Disabling an edit does not exempt it: Validate reads and checks both whichever method is chosen,
// so the unused one must hold a number in range too.
void CPeakDetectionPage::EnablePeakMethodEdits()
{
    FindControl<QLineEdit>(kThresholdEdit)->setEnabled(m_method == 0);
    FindControl<QLineEdit>(kPeaksEdit)->setEnabled(m_method == 1);
}

void CPeakDetectionPage::EnableOutOfBracketsControls()
{
    // Modes 1 and 2 both enable the percentage. The two swatches are left alone and stay usable in
    // mode 0.
    const bool marks = m_outOfBracketsMode != kMarkNothing;
    for (int label : {1377, 1391})
        FindControl<QLabel>(label)->setEnabled(marks);
    FindControl<QLineEdit>(kOutOfBracketsEdit)->setEnabled(marks);
}

bool CPeakDetectionPage::Validate()
{
    // One exchange gathers the outcome of the checks, and failed() is asked after the group.
    // Values go straight into the page's members, so a refused page may already hold some new
    // ones; the settings are untouched because OnOK is not run.
    tw::ui::DataExchange exchange(true);
    const auto percent = [&exchange, this](int edit, int& value) {
        exchange.text(FindControl<QLineEdit>(edit), value);
        exchange.minMaxInt(value, kLowestPercent, kHighestPercent);
    };
    percent(kThresholdEdit, m_threshold);
    percent(kPeaksEdit, m_numberOfPeaks);
    exchange.check(FindControl<QCheckBox>(kShowThresholdBox), m_showThreshold);
    exchange.check(FindControl<QCheckBox>(kMidPeakBox), m_midPeakSuppression);
    constexpr float kLargest = std::numeric_limits<float>::max();
    // A width may be 0 but not negative; the upper limit is just the largest float.
    const auto width = [&exchange, this](int edit, float& value) {
        exchange.text(FindControl<QLineEdit>(edit), value);
        exchange.minMaxFloat(value, 0, kLargest);
    };
    width(kMidPeakWidthEdit, m_midPeakWidth);
    width(kNormalWidthEdit, m_normalPeakWidth);
    percent(kRangeFromEdit, m_rangeFrom);
    percent(kRangeToEdit, m_rangeTo);
    // A percent beyond 0-100 would mark nothing or everything.
    percent(kOutOfBracketsEdit, m_outOfBracketsPercent);
    exchange.check(FindControl<QCheckBox>(kOptimiseBox), m_optimise);
    exchange.text(FindControl<QLineEdit>(kDistanceEdit), m_distance);
    // Markers closer than the distance are thinned out: it must be a
    // distance, above 0.
    exchange.minMaxFloat(m_distance, std::numeric_limits<float>::min(), kLargest);
    if (exchange.failed())
        return false;
    // Lists offer only fixed choices and need no range check, so they are read once the typed
    // values have passed.
    ReadSelection(FindControl<QComboBox>(kRangeModeList), m_rangeMode);
    ReadSelection(FindControl<QComboBox>(kOutOfBracketsModeList), m_outOfBracketsMode);
    ReadSelection(FindControl<QComboBox>(kGraphTypeList), m_graphType);
    exchange.check(FindControl<QCheckBox>(kAllRecordingsBox), m_allRecordings);
    return !exchange.failed();
}

// Changes only the settings in memory; the sheet saves them once after the last page. Values whose
// controls are disabled are stored too, so the out-of-brackets percentage survives while its mode
// is 0.
void CPeakDetectionPage::OnOK()
{
    CAppSettings& s = *GetAppSettings();
    s.leakLocationRangeFrom = m_rangeFrom;
    s.leakLocationRangeTo = m_rangeTo;
    s.leakLocationRangeRgb = FindControl<CColourSwatch>(kRangeColour)->GetColourValue();
    s.leakLocationRangeBackgroundRgb = FindControl<CColourSwatch>(kRangeBackground)->GetColourValue();
    s.leakLocationRangeEnable = m_rangeMode;
    s.outOfBracketsRgb = FindControl<CColourSwatch>(kOutOfBracketsColour)->GetColourValue();
    s.outOfBracketsBackgroundRgb = FindControl<CColourSwatch>(kOutOfBracketsBackground)->GetColourValue();
    s.outOfBracketsEnable = m_outOfBracketsMode;
    s.outOfBracketsPercent = m_outOfBracketsPercent;
    s.peakDetectionThreshold = m_threshold;
    s.peakDetectionNumberOfPeaks = m_numberOfPeaks;
    s.peakDetectionMethod = m_method;
    s.midPeakSuppression = m_midPeakSuppression;
    s.midpeakWidthSecs = m_midPeakWidth;
    s.normalPeakWidthSecs = m_normalPeakWidth;
    s.displayThresholdOnGraph = m_showThreshold;
    s.alwaysDisplayAllRecordings = m_allRecordings;
    s.optimiseLeakMarkers = m_optimise;
    s.optimiseLeakMarkersDistance = m_distance;
    s.defaultCorrelationGraphType = m_graphType;
}
