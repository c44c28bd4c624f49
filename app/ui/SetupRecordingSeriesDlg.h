#pragma once

#include "app/RecordingSettings.h"

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// Describes a series of equal recordings for one logger: from which schedule
// slot, how many, how far apart, starting when, and with which recording
// parameters. It only collects and checks the values; the caller programs
// them (ScheduleChange::SetSeries lays them into the slots).
class CSetupRecordingSeriesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 164;
    static constexpr int kFirstSlotEdit = 251;
    static constexpr int kRecordingsEdit = 252;
    static constexpr int kIntervalEdit = 253;
    static constexpr int kFrequencyEdit = 178;
    static constexpr int kSamplesEdit = 180;
    static constexpr int kNotchList = 192;
    static constexpr int kLowPassEdit = 185;
    static constexpr int kReadout = 254;
    static constexpr int kMostRecordings = 32;
    // The interval is a 16-bit number of minutes.
    static constexpr int kLongestInterval = 32767;

    // `firstSlot` counts from 1; `start` is a local time.
    CSetupRecordingSeriesDlg(int firstSlot, QWidget* parent, const QDateTime& start, int sampleFrequency,
                             int samples, int notch, int lowPass);

    int DoModal();
    // Reads and checks the fields; ends the dialog when they pass.
    void OnOK();

    int GetFirstSlot() const { return m_firstSlot; }
    int GetRecordingCount() const { return m_recordings; }
    int GetIntervalMinutes() const { return m_intervalMinutes; }
    QDateTime GetStartTime() const { return m_settings.startTime; }
    // The recording parameters, the start time included.
    const RecordingSettings& GetSettings() const { return m_settings; }

    QLineEdit* Edit(int id) const;
    QComboBox* NotchList() const { return m_notchList; }
    QDateEdit* StartDate() const { return m_startDate; }
    QTimeEdit* StartTimeEdit() const { return m_startTimeEdit; }
    QLabel* Readout() const { return m_readout; }
    QPushButton* OkButton() const { return m_okButton; }

    void UpdateRecordingTime();

private:
    void BuildControls();
    void OnInitDialog();
    bool Exchange(bool save);

    int m_firstSlot;
    int m_recordings = 1;
    int m_intervalMinutes = 15;
    RecordingSettings m_settings;

    QGroupBox* m_timeGroup;
    QGroupBox* m_parametersGroup;
    QLabel* m_labels[8];
    QLineEdit* m_edits[6];
    QDateEdit* m_startDate;
    QTimeEdit* m_startTimeEdit;
    QComboBox* m_notchList;
    QLabel* m_readout;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};
