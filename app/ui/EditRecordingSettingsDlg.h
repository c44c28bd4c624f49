#pragma once

#include "app/RecordingSettings.h"

#include <QByteArray>
#include <QDialog>

class CBellvaneDoc;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimeEdit;

// One entry of a logger's recording schedule: start date and time, sample
// frequency, number of samples, notch and low-pass filter, with the
// recording's length shown beside the fields. OK moves the start onto the
// loggers' 4-second grid and checks every value against what the loggers
// accept; the caller reads the settings back after IDOK.
class CEditRecordingSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 139;

    // `entry` is 0 to 31; the group box names the logger and entry + 1.
    CEditRecordingSettingsDlg(CBellvaneDoc* document, const QByteArray& loggerId, int entry, QWidget* parent,
                              const RecordingSettings& settings);

    int DoModal();
    void OnOK();
    const RecordingSettings& GetSettings() const { return m_settings; }

    QDateEdit* DateEdit() const { return m_date; }
    QTimeEdit* TimeEdit() const { return m_time; }
    QLineEdit* SampleFrequencyEdit() const { return m_sampleFrequency; }
    QLineEdit* SamplesEdit() const { return m_samples; }
    QLineEdit* LowPassEdit() const { return m_lowPass; }
    QComboBox* NotchList() const { return m_notch; }
    QLabel* Duration() const { return m_duration; }
    QGroupBox* Group() const { return m_group; }

private:
    void UpdateDuration();

    QDateEdit* m_date;
    QTimeEdit* m_time;
    QGroupBox* m_group;
    QComboBox* m_notch;
    QLineEdit* m_lowPass;
    QLineEdit* m_sampleFrequency;
    QLineEdit* m_samples;
    QLabel* m_duration;
    RecordingSettings m_settings;
};
