#pragma once

#include "app/ScheduleList.h"

#include <QDialog>

#include <functional>
#include <memory>

class CBellvaneDoc;
class CRecordingTimelineChart;
class CTimelineSeries;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

// The recordings scheduled on the job's loggers: a count-down to the next
// one, the series on a timeline and a table of those still to come. It
// follows the clock each second and changes nothing in the job.
class CScheduledRecordingsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 189;
    static constexpr int kListId = 1105;
    static constexpr int kWordCaption = 146;
    static constexpr int kWordCancel = 448;
    static constexpr int kWordNumber = 280;
    static constexpr int kWordStart = 273;
    static constexpr int kWordDuration = 281;
    static constexpr int kWordLoggers = 282;
    static constexpr int kWordSeconds = 234;
    static constexpr int kWordRecordingNow = 283;
    static constexpr int kWordNextRecording = 284;
    static constexpr int kWordNoRecording = 285;
    static constexpr int kTimerPeriodMs = 1000;

    // `clock` gives the present time in seconds since 1970; by default the
    // system's.
    explicit CScheduledRecordingsDlg(CBellvaneDoc* document, QWidget* parent = nullptr,
                                     std::function<qint64()> clock = {});
    ~CScheduledRecordingsDlg() override;

    // Ends only by Cancel.
    int DoModal();

    // Each second: the list again once its first recording is over, the
    // count-down, the timeline's colour and time cursor.
    void OnTimer();

    QTreeWidget* List() const { return m_list; }
    QLabel* CountdownCaption() const { return m_countdownCaption; }
    QLabel* CountdownTime() const { return m_countdownTime; }
    CRecordingTimelineChart* Chart() const { return m_chart; }
    const CScheduleList& GetScheduleList() const { return m_schedule; }

    // The count-down's caption word and time text for `secondsToStart`
    // seconds to the first recording (0 or less: it has begun).
    static int CountdownWord(qint64 secondsToStart);
    static QString CountdownTimeText(qint64 secondsToStart);

private:
    void OnInitDialog();
    void FillList();
    void AutoSizeColumns();
    void DrawCountdown();
    void UpdateTimeline();
    bool HasLoggersColumn() const;

    std::function<qint64()> m_clock;
    CScheduleList m_schedule;
    QWidget* m_countdown;
    QLabel* m_countdownCaption;
    QLabel* m_countdownTime;
    CRecordingTimelineChart* m_chart;
    std::shared_ptr<CTimelineSeries> m_timeline;
    QTreeWidget* m_list;
    QPushButton* m_cancelButton;
    QTimer* m_timer;
};
