/*
 * Works out what a repeated series takes of a logger's memory and lays it out as a schedule.
 * BuildChange gets the starts from StartTimes, writes one entry for each and fills the remaining
 * entries with a past date. Starts beyond the last entry are dropped there, so FitsSchedule has to
 * be asked beforehand. The series start is used as given; moving it onto the grid is the caller's
 * step.
 */
#include "app/QuickSeriesPlan.h"

#include "document/DataConvert.h"

#include <cmath>

namespace {

// A whole number from a single-precision value, halves away from zero.
int Rounded(float value)
{
    return int(std::lround(value));
}

// Loggers start on whole multiples of the start step; a recording's length
// taken up to the next one (or itself when it is one already).
qint64 StepsCovering(qint64 seconds)
{
    const qint64 step = RecordingSettings::kStartStepSeconds;
    // 10 s becomes (10 / 4 + 1) * 4 = 12, while 8 s stays 8.
    return seconds % step == 0 ? seconds : (seconds / step + 1) * step;
}

}

qint64 QuickSeriesPlan::TotalSamples() const
{
    return qint64(recording.sampleFrequency) * recordings * (qint64(repeatCount) + 1) * periodSeconds;
}

int QuickSeriesPlan::RecordedSeconds() const
{
    return recording.sampleFrequency > 0 ? Rounded(float(TotalSamples()) / float(recording.sampleFrequency)) : 0;
}

// Five recordings of 10 s at 4800 Hz are 240000 samples, about 36.6, which gives 37. A plan too
// large for the memory gives more than 100.
int QuickSeriesPlan::MemoryPercent() const
{
    // One per cent is 6553 samples of the 655360.
    return Rounded(float(TotalSamples()) * 0.00015260186f);
}

qint64 QuickSeriesPlan::RepeatPeriodSeconds(int code)
{
    // Code 24 gives 86400 s and code -15 gives 900 s.
    return code > 0 ? qint64(code) * 3600 : qint64(code) * -60;
}

qint64 QuickSeriesPlan::NextStartOnGrid(qint64 seconds)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds);
    return RecordingSettings::NextStartOnGrid(moment.date(), moment.time()).toSecsSinceEpoch();
}

QList<QDateTime> QuickSeriesPlan::StartTimes(const QDateTime& seriesStart) const
{
    QList<QDateTime> starts;
    const qint64 interval = qint64(intervalMinutes) * 60;
    const qint64 repeatPeriod = RepeatPeriodSeconds(repeatPeriodCode);
    if (repeatMode == 1) {
        QDateTime time = seriesStart;
        for (int series = 0; series <= repeatCount; ++series) {
            for (int index = 0; index < recordings; ++index) {
                if (index > 0)
                    time = time.addSecs(interval);
                starts.append(time);
            }
            // Here the time is still the start of the series' last recording, so its length is
            // added along with the period. With 10 s recordings and code -15 the next series
            // begins 12 + 900 = 912 s later.
            time = time.addSecs(repeatPeriod + StepsCovering(periodSeconds));
        }
        return starts;
    }
    QDateTime time = seriesStart;
    for (int k = 0; k < TotalRecordings(); ++k) {
        // Each later series is placed from the series start, which discards the interval just
        // added and keeps the length of a series out of the spacing.
        if (k > 0 && k % recordings == 0)
            time = seriesStart.addSecs(qint64(k / recordings) * repeatPeriod);
        starts.append(time);
        time = time.addSecs(interval);
    }
    return starts;
}

ScheduleChange QuickSeriesPlan::BuildChange(const QDateTime& seriesStart) const
{
    ScheduleChange change(std::array<ScheduleEntry, kEntries>{});
    RecordingSettings used = recording;
    used.samples = int(qint64(periodSeconds) * recording.sampleFrequency);
    const QList<QDateTime> starts = StartTimes(seriesStart);
    for (int index = 0; index < starts.size() && index < kEntries; ++index) {
        used.startTime = starts[index];
        change.SetEntry(index, used);
    }
    // Entries in the past never run.
    RecordingSettings unused = recording;
    unused.startTime = CDataConvert::MakeLocalTime(2000, 1, 1, 0, 0, 0);
    // Together the two loops set every index, so the change lists all the entries and not just
    // those of the series.
    for (int index = int(starts.size()); index < kEntries; ++index)
        change.SetEntry(index, unused);
    return change;
}
