#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QTime>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// Asks for the start time and the sample frequency of plain data being
// imported. The time is taken to the second as entered (no logger grid
// applies to data that was recorded already) and read as local time. OK
// refuses a frequency that is not a whole number, or that no recording can
// carry (0, negative or above 16 bits), and the dialog stays open.
class CRecordingDetailsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 143;
    static constexpr int kMinSampleFrequency = 1;
    static constexpr int kMaxSampleFrequency = 65535;

    explicit CRecordingDetailsDlg(QWidget* parent = nullptr);

    // IDOK with the result set, or IDCANCEL.
    int DoModal();
    void OnOK();

    // Invalid until OK.
    QDateTime GetStartTime() const { return m_resultStartTime; }
    int GetSampleFrequency() const { return m_sampleFrequency; }

    QDateEdit* DateEdit() const { return m_dateEdit; }
    QTimeEdit* TimeEdit() const { return m_timeEdit; }
    QLineEdit* FrequencyEdit() const { return m_frequencyEdit; }
    QPushButton* OkButton() const { return m_okButton; }

private:
    void OnInitDialog();

    QDate m_startDate;
    QTime m_startTime;
    int m_sampleFrequency = 0;
    QString m_recordingTimeLabel;
    QString m_sampleFrequencyLabel;
    QDateTime m_resultStartTime;

    QDateEdit* m_dateEdit;
    QTimeEdit* m_timeEdit;
    QLineEdit* m_frequencyEdit;
    QLabel* m_recordingTimeText;
    QLabel* m_sampleFrequencyText;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};
