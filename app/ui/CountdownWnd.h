#pragma once

#include "app/ScheduleList.h"

#include <QBasicTimer>
#include <QFont>
#include <QWidget>

#include <functional>

// The band of the main window that counts down to the next scheduled
// recording of the open job, rebuilding its list every second. A double
// click opens the scheduled recordings.
class CCountdownWnd : public QWidget, public CScheduleList
{
    Q_OBJECT

public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 24;
    static constexpr int kTimerPeriod = 1000; // ms
    static constexpr int kWordNoRecording = 285;
    static constexpr int kWordRecordingNow = 283;
    static constexpr int kCommandScheduledRecordings = 32789;

    explicit CCountdownWnd(QWidget* parent = nullptr);

    // Seconds since 1970 UTC; tests set a clock of their own.
    void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // One tick: the list is built again from the open job's loggers.
    void Refresh();
    // What the band shows: the countdown, or a word when nothing is to come.
    QString Text() const;
    bool IsGreyed() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    qint64 Now() const;

    QBasicTimer m_timer;
    QFont m_largeFont;
    QFont m_smallFont;
    std::function<qint64()> m_clock;
};
