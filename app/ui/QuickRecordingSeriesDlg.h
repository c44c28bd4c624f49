#pragma once

#include "app/QuickSeriesPlan.h"

#include <QDialog>

#include <functional>
#include <memory>

class CBellvaneDoc;
class CCellIndicator;
class CLoggerJob;
class CRecordingTimelineChart;
class CTimelineSeries;
class QAbstractButton;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QTimer;

// Programs one series of equal recordings into every connected logger: when
// it starts (at a date and time, or after a wait), how long each recording
// lasts (by kind of pipe or user defined), how many there are and how far
// apart, and, in the advanced part, how often the series repeats. A
// timeline follows the clock and a bar shows the share of a logger's memory
// the recordings fill. OK saves the choices as the defaults and programs the
// loggers; the dialog ends with OK only when that succeeded.
class CQuickRecordingSeriesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 203;
    static constexpr int kTimerPeriodMs = 1000;
    // Interval and wait lists: minutes of each entry.
    static constexpr int kMinuteChoices[] = {1, 2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 120, 180};
    // Repeat-period list: hours when positive, minutes when negative.
    static constexpr int kRepeatPeriodChoices[] = {-15, -30, -45, 1, 2, 3, 6, 12, 24, 48};
    static constexpr int kUserDefinedPeriod = 3;
    static constexpr int kMostRecordings = 9;
    static constexpr int kMostRepeats = 9;
    static constexpr int kLongestPeriod = 9999;

    // `clock` gives the present time in seconds since 1970; by default the
    // system's.
    explicit CQuickRecordingSeriesDlg(CBellvaneDoc* document, QWidget* parent = nullptr,
                                      std::function<qint64()> clock = {});
    ~CQuickRecordingSeriesDlg() override;

    // IDOK once the loggers were programmed, IDCANCEL otherwise.
    int DoModal();

    // The start of the series for the choices shown, at `now`.
    QDateTime SeriesStart(qint64 now) const;
    // The choices shown as a plan, with the recording settings of the
    // program's defaults.
    QuickSeriesPlan GetPlan() const;

    void UpdateTimeline();
    // Shows the memory the recordings fill; false when they do not fit.
    bool UpdateMemoryEstimate();
    void ShowAdvanced();
    void OnTimer();
    // Checks the choices and programs the loggers; ends the dialog on success.
    void OnOK();

    // Controls, for the program's tests.
    QRadioButton* StartAtButton() const { return m_startAt; }
    QRadioButton* StartAfterWaitButton() const { return m_startAfterWait; }
    QDateEdit* StartDate() const { return m_startDate; }
    QTimeEdit* StartTime() const { return m_startTime; }
    QComboBox* WaitList() const { return m_waitList; }
    QRadioButton* PeriodButton(int choice) const { return m_periodButtons[std::size_t(choice)]; }
    QSpinBox* UserPeriod() const { return m_userPeriod; }
    QSpinBox* Recordings() const { return m_recordings; }
    QComboBox* IntervalList() const { return m_intervalList; }
    QSpinBox* RepeatCount() const { return m_repeatCount; }
    QComboBox* RepeatPeriodList() const { return m_repeatPeriodList; }
    QComboBox* RepeatModeList() const { return m_repeatModeList; }
    QPushButton* AdvancedButton() const { return m_advancedButton; }
    QPushButton* OkButton() const { return m_okButton; }
    QGroupBox* RepeatGroup() const { return m_repeatGroup; }
    CCellIndicator* MemoryBar() const { return m_memoryBar; }
    CRecordingTimelineChart* Chart() const { return m_chart; }

private:
    enum class Answer { Yes, No, Cancel };

    void BuildControls();
    void OnInitDialog();
    void SetStartMethodControls();
    void OnPeriodChoice(int choice);
    int PeriodSeconds() const;
    void SaveDefaults() const;
    Answer ConfirmSynchronisation() const;
    // Queues the identification, the schedule and the suitcases' re-read and
    // runs them; a job outcome (kJobFailed when anything could not be queued).
    int BuildAndRunSchedule(CLoggerJob& job, const QDateTime& seriesStart);
    bool RefuseIfTooMany(const QuickSeriesPlan& plan) const;
    bool RefuseIfUnfit(const QuickSeriesPlan& plan, qint64 now) const;
    void ShowError(int captionWord, const QString& text) const;

    CBellvaneDoc* m_document;
    std::function<qint64()> m_clock;
    int m_startMethod = 0;
    int m_periodChoice = 0;
    bool m_advanced = false;

    QRadioButton* m_startAt;
    QRadioButton* m_startAfterWait;
    QDateEdit* m_startDate;
    QTimeEdit* m_startTime;
    QComboBox* m_waitList;
    QGroupBox* m_startGroup;
    QGroupBox* m_periodGroup;
    std::array<QRadioButton*, 4> m_periodButtons{};
    QSpinBox* m_userPeriod;
    QLabel* m_recordingsLabel;
    QSpinBox* m_recordings;
    QLabel* m_intervalLabel;
    QComboBox* m_intervalList;
    QLabel* m_memoryLabel;
    CCellIndicator* m_memoryBar;
    QGroupBox* m_repeatGroup;
    QComboBox* m_repeatModeList;
    QLabel* m_repeatCountLabel;
    QSpinBox* m_repeatCount;
    QLabel* m_repeatPeriodLabel;
    QComboBox* m_repeatPeriodList;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QPushButton* m_advancedButton;
    CRecordingTimelineChart* m_chart;
    std::shared_ptr<CTimelineSeries> m_timeline;
    QTimer* m_timer;
};

// Runs the dialog for the job; on OK marks the job modified and answers true.
bool QuickRecordingSeriesSetup(CBellvaneDoc& document, QWidget* parent);
