#pragma once

#include "document/LoggerHeader.h"
#include "document/LoggerRequest.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <array>

// One recording of a logger's schedule as the user edits it, in physical
// units, and the rules every recording dialog shares: the ranges the loggers
// accept, the duration readout, the start on the loggers' 4-second grid, and
// the schedule request (type 5) that programs changed entries.
struct RecordingSettings
{
    // What the loggers accept.
    static constexpr int kMinSampleFrequency = 720;
    static constexpr int kMaxSampleFrequency = 5500;
    static constexpr int kMinSamples = 1;
    // 655360 samples of memory hold this many at the loggers' packing.
    static constexpr int kMaxSamples = 1354410;
    static constexpr int kMinLowPass = 300;
    static constexpr int kMaxLowPass = 2300;
    // Loggers start recordings on whole multiples of this many seconds.
    static constexpr int kStartStepSeconds = 4;
    static constexpr int kScheduleRequest = 5;

    QDateTime startTime;
    qint32 sampleFrequency = 0;   // Hz
    qint32 samples = 0;
    qint32 notchFrequency = 50;   // Hz, 50 or 60
    qint32 lowPassFrequency = 0;  // Hz

    // The entry's values in hertz; a divisor or code of 0 gives 0 Hz.
    static RecordingSettings FromEntry(const ScheduleEntry& entry);
    // The entry as the loggers store it (notch code by "Sensor Type").
    ScheduleEntry ToEntry() const;
    // The entry starting at `start` instead.
    ScheduleEntry ToEntry(const QDateTime& start) const;

    // The readout beside the fields: "= 8.33 s" for 40000 samples at
    // 4800 Hz; empty when either text is no number or out of range.
    static QString DurationText(const QString& samplesText, const QString& frequencyText, const QString& unit);

    // The start the user picked, moved up to the next whole step: a second
    // of 0 becomes 4, 57 becomes 60 (the next minute), as local time.
    static QDateTime NextStartOnGrid(const QDate& date, const QTime& time);

    // The notch filter choices and the text of a frequency in them.
    static QString NotchText(int hertz);
    static QList<QString> NotchTexts() { return {NotchText(50), NotchText(60)}; }
    // 50 or 60 for its text; `current` for any other text.
    static int NotchFromText(const QString& text, int current);
};

// The schedule request (type 5) that programs entries of every connected
// logger: all 32 entries of `schedule` with the listed ones (0 to 31)
// replaced, the list ascending.
struct ScheduleChange
{
    std::array<ScheduleEntry, CLoggerHeader::kScheduleEntries> schedule;
    QList<qint16> entries;

    explicit ScheduleChange(const std::array<ScheduleEntry, CLoggerHeader::kScheduleEntries>& current)
        : schedule(current)
    {
    }

    // Entry `index` (0 to 31) takes the settings; false, nothing changed,
    // outside 0 to 31.
    bool SetEntry(int index, const RecordingSettings& settings);
    // A series: `count` entries from slot `firstSlot` (slots count from 1)
    // with the settings, starting `intervalMinutes` apart from the settings'
    // start. A series that would leave slots 1 to 32 is refused whole:
    // false, nothing changed.
    bool SetSeries(int firstSlot, int count, int intervalMinutes, const RecordingSettings& settings);
    static bool SeriesFits(int firstSlot, int count);

    CLoggerRequest BuildRequest() const;
};
