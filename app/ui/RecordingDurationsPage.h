#pragma once

#include "app/ui/OptionsPage.h"

#include <QByteArray>

#include <array>

class QComboBox;
class QLineEdit;

// The Options sheet's tab of the four named recording durations (one per
// kind of pipe; their names are also word texts 47-50 that the recording
// dialogs show) and the notch and low-pass filters of new recordings.
class CRecordingDurationsPage : public COptionsPage
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 202;
    static constexpr std::array<int, 4> kNameEdits = {257, 258, 259, 263};
    static constexpr std::array<int, 4> kPeriodEdits = {260, 261, 262, 264};
    static constexpr int kNotchList = 1262;
    static constexpr int kLowPassList = 1280;
    // A duration is at least a second; a logger counts samples of a
    // recording in 16 bits of seconds at most this long.
    static constexpr int kShortestPeriod = 1;
    static constexpr int kLongestPeriod = 9999;

    explicit CRecordingDurationsPage(QWidget* parent);

    bool Validate() override;
    void OnOK() override;

    // The low-pass value that will be stored: one of the four choices.
    int GetLowPassFilter() const { return m_lowPassFilter; }

private:
    std::array<QString, 4> m_names;
    std::array<int, 4> m_periods{};
    int m_notchFilter;
    int m_lowPassFilter;
    QComboBox* m_notch;
    QComboBox* m_lowPass;
};
