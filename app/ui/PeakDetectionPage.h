#pragma once

#include "app/ui/OptionsPage.h"

class CColourSwatch;
class QButtonGroup;
class QComboBox;
class QLineEdit;

// The Options sheet's tab of how correlations find peaks (a number of peaks
// or a percentage threshold, with suppression widths), how leak positions
// are marked (the leak location range and the out-of-brackets markers, with
// their colours), the leak marker optimisation, and two defaults of the
// correlation graphs.
class CPeakDetectionPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 211;
    static constexpr int kThresholdRadio = 245;
    static constexpr int kPeaksRadio = 248;
    static constexpr int kThresholdEdit = 250;
    static constexpr int kPeaksEdit = 187;
    static constexpr int kShowThresholdBox = 1305;
    static constexpr int kMidPeakBox = 1175;
    static constexpr int kMidPeakWidthEdit = 188;
    static constexpr int kNormalWidthEdit = 189;
    static constexpr int kRangeModeList = 1388;
    static constexpr int kRangeFromEdit = 260;
    static constexpr int kRangeToEdit = 261;
    static constexpr int kRangeColour = 1196;
    static constexpr int kRangeBackground = 1201;
    static constexpr int kOutOfBracketsModeList = 1389;
    static constexpr int kOutOfBracketsEdit = 262;
    static constexpr int kOutOfBracketsColour = 1206;
    static constexpr int kOutOfBracketsBackground = 1211;
    static constexpr int kOptimiseBox = 1380;
    static constexpr int kDistanceEdit = 257;
    static constexpr int kDistanceUnitLabel = 1382;
    static constexpr int kGraphTypeList = 1385;
    static constexpr int kAllRecordingsBox = 1393;

    explicit CPeakDetectionPage(QWidget* parent);

    bool Validate() override;
    void OnOK() override;

    // The threshold edit serves method 0, the number of peaks method 1.
    void EnablePeakMethodEdits();
    // The percent edit and its labels serve only out-of-brackets modes
    // that mark something.
    void EnableOutOfBracketsControls();

private:
    QComboBox* MarkerModeList(int id, int noneWord, qint32 mode);
    CColourSwatch* Swatch(int id, qint32 colour);
    QLineEdit* PercentEdit(int id, qint32 value);

    int m_method;
    int m_threshold;
    int m_numberOfPeaks;
    int m_showThreshold;
    int m_midPeakSuppression;
    float m_midPeakWidth;
    float m_normalPeakWidth;
    int m_rangeFrom;
    int m_rangeTo;
    int m_rangeMode;
    int m_outOfBracketsMode;
    int m_outOfBracketsPercent;
    int m_optimise;
    float m_distance;
    int m_graphType;
    int m_allRecordings;
    QButtonGroup* m_methods;
};
