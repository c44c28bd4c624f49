/*
 * Converts schedule entries between the loggers' codes and physical units, and collects changed
 * entries into the request that programs them. FromEntry and ToEntry are the two directions of the
 * conversion. A ScheduleChange starts from a given schedule; SetSeries works through SetEntry,
 * which stores the converted entry and notes its index. BuildRequest then hands over both the
 * schedule and the list of indexes.
 */
#include "app/RecordingSettings.h"

#include "document/DataConvert.h"

#include <algorithm>

RecordingSettings RecordingSettings::FromEntry(const ScheduleEntry& entry)
{
    RecordingSettings settings;
    settings.startTime = entry.startTime;
    settings.sampleFrequency = qint32(CDataConvert::DivisorToRate(entry.divisor));
    settings.samples = qint32(entry.samples);
    settings.notchFrequency = CDataConvert::NotchCodeToHz(entry.notchCode);
    settings.lowPassFrequency = qint32(CDataConvert::CodeToRate(entry.lowPassCode));
    return settings;
}

ScheduleEntry RecordingSettings::ToEntry() const
{
    return ToEntry(startTime);
}

ScheduleEntry RecordingSettings::ToEntry(const QDateTime& start) const
{
    ScheduleEntry entry;
    entry.samples = quint32(samples);
    entry.notchCode = CDataConvert::NotchHzToCode(quint16(notchFrequency));
    // This helper and the one for the divisor are called against the direction of their names:
    // hertz go in, a code or divisor comes out.
    entry.lowPassCode = CDataConvert::CodeToRate8(quint32(lowPassFrequency));
    entry.divisor = CDataConvert::DivisorToRate16(quint32(sampleFrequency));
    entry.startTime = start;
    return entry;
}

QString RecordingSettings::DurationText(const QString& samplesText, const QString& frequencyText, const QString& unit)
{
    bool samplesRead = false;
    bool frequencyRead = false;
    const long long count = samplesText.trimmed().toLongLong(&samplesRead);
    const long long frequency = frequencyText.trimmed().toLongLong(&frequencyRead);
    // The lower limit on the frequency also keeps the division below from ever meeting a zero.
    if (!samplesRead || !frequencyRead || count < kMinSamples || count > kMaxSamples
        || frequency < kMinSampleFrequency || frequency > kMaxSampleFrequency)
        return {};
    const float seconds = float(count) / float(frequency);
    return QString::fromLatin1(tw::document::FormatC("= %.2f ", double(seconds))) + unit;
}

QDateTime RecordingSettings::NextStartOnGrid(const QDate& date, const QTime& time)
{
    // The result can be 60, as for second 57, and goes on unchanged; MakeLocalTime has to carry it
    // into the next minute.
    const int second = int(CDataConvert::RoundToStep(float(time.second()), float(kStartStepSeconds), 0));
    return CDataConvert::MakeLocalTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), second);
}

QString RecordingSettings::NotchText(int hertz)
{
    return QStringLiteral("%1Hz").arg(hertz);
}

int RecordingSettings::NotchFromText(const QString& text, int current)
{
    // Compares with the text NotchText makes, so both stay in step if the wording changes. The
    // match is exact: "50 Hz" with a space keeps the current value.
    for (const int hertz : {50, 60}) {
        if (text == NotchText(hertz))
            return hertz;
    }
    return current;
}

bool ScheduleChange::SetEntry(int index, const RecordingSettings& settings)
{
    if (index < 0 || index >= CLoggerHeader::kScheduleEntries)
        return false;
    schedule[std::size_t(index)] = settings.ToEntry();
    // An entry set twice is listed once and holds the later settings; sorting keeps the list
    // ascending whatever the order of the calls.
    if (!entries.contains(qint16(index))) {
        entries.append(qint16(index));
        std::sort(entries.begin(), entries.end());
    }
    return true;
}

bool ScheduleChange::SeriesFits(int firstSlot, int count)
{
    // Three entries from slot 30 end at 30 + 3 - 1 = 32 and fit; four would end at 33.
    return firstSlot >= 1 && count >= 1 && firstSlot + count - 1 <= CLoggerHeader::kScheduleEntries;
}

bool ScheduleChange::SetSeries(int firstSlot, int count, int intervalMinutes, const RecordingSettings& settings)
{
    // Checked before the first write, so a refused series leaves no part of itself behind.
    if (!SeriesFits(firstSlot, count))
        return false;
    RecordingSettings entry = settings;
    for (int k = 0; k < count; ++k) {
        // Slot 1 is index 0. The start moves on only after the entry is stored, so the first one
        // keeps the settings' own start.
        SetEntry(firstSlot - 1 + k, entry);
        entry.startTime = entry.startTime.addSecs(qint64(intervalMinutes) * 60);
    }
    return true;
}

CLoggerRequest ScheduleChange::BuildRequest() const
{
    CLoggerRequest request(RecordingSettings::kScheduleRequest, entries);
    // Bytes outside the schedule go out as zero: only the entries are sent.
    request.header = CLoggerHeader();
    // Has to follow the new header above, which would otherwise wipe the schedule.
    request.header.SetSchedule(schedule);
    return request;
}
