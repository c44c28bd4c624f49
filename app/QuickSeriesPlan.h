#pragma once

#include "app/RecordingSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One series of equal recordings for every connected logger, repeated
// `repeatCount` more times: when each recording starts, how much of a
// logger's memory the whole lot fills, and the schedule change that
// programs it.
struct QuickSeriesPlan {
    // Samples a logger's recording memory holds.
    static constexpr qint64 kLoggerMemory = 655360;

    int recordings = 5;         // in one series, 1 to 9
    int repeatCount = 0;        // series after the first, 0 to 9
    int intervalMinutes = 15;   // start to start within a series
    int periodSeconds = 10;     // length of each recording
    // Hours between series when positive, minutes when negative (-15, -30, -45).
    int repeatPeriodCode = 24;
    // 1: a series begins the repeat period after the end of the previous
    // series' last recording; otherwise after the previous series' start.
    int repeatMode = 0;
    // The recording parameters every entry takes; `samples` is what the
    // entries that are not part of the series keep.
    RecordingSettings recording;

    static constexpr int kEntries = CLoggerHeader::kScheduleEntries;

    int TotalRecordings() const { return recordings * (repeatCount + 1); }
    bool FitsSchedule() const { return TotalRecordings() <= kEntries; }
    // Counted in 64 bits: a long period at a high rate times 90 recordings
    // overflows 32.
    qint64 TotalSamples() const;
    bool FitsMemory() const { return TotalSamples() <= kLoggerMemory; }
    // The seconds recorded and the share of the memory, as whole numbers.
    int RecordedSeconds() const;
    int MemoryPercent() const;
    // Recordings of one series must not overlap.
    bool IntervalHoldsRecording() const { return recordings < 2 || qint64(intervalMinutes) * 60 >= periodSeconds; }

    static qint64 RepeatPeriodSeconds(int code);
    // A moment (seconds since 1970) moved up to the loggers' next start step.
    static qint64 NextStartOnGrid(qint64 seconds);

    // The start of every recording, in entry order, for a series starting at
    // `seriesStart`.
    QList<QDateTime> StartTimes(const QDateTime& seriesStart) const;
    // All 32 entries: the series' recordings, then entries that never run
    // (1 January 2000), each with the same parameters.
    ScheduleChange BuildChange(const QDateTime& seriesStart) const;
};
