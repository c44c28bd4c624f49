/*
 * Supplies the texts of a recording's header, one item at a time. A fixed list pairs each item's
 * name and width with a function that makes its value from the recording, the logger's id and an
 * optional second recording. FormatHeaderItems picks the entry by index and returns either its
 * name or its value, with the same width for both, so titles and values can share columns.
 */
#include "document/ModelServices.h"
#include "document/Recording.h"

#include <array>

namespace {

constexpr int kWordLoggerId = 230;

// Counter ticks from `later` back to `sync`, as the loggers' own tools show
// them: a wrapped difference loses one tick more.
quint32 CounterDifference(quint32 sync, quint32 later)
{
    // Unsigned subtraction wraps modulo 2^32: sync 10 and later 5 give 5, while sync 5 and later
    // 10 give 4294967291, which the step below lowers to 4294967290.
    quint32 difference = sync - later;
    if (later >= sync)
        --difference;
    return difference;
}

struct HeaderItem
{
    // Null only for the logger id, whose title comes from WordText.
    const char* name;
    int width;   // in units of four characters
    QByteArray (*value)(const CRecording&, const QByteArray&, const CRecording*);
};

QByteArray Number(quint32 value)
{
    return QByteArray::number(value);
}

QByteArray Time(const QDateTime& time)
{
    return CDataConvert::FormatDateText(time);
}

const std::array<HeaderItem, CRecording::kHeaderItemCount>& HeaderItems()
{
    using R = const CRecording&;
    using Id = const QByteArray&;
    using Second = const CRecording*;
    // An entry's position is the index callers pass, so reordering changes what each index means.
    // With one entry too few the code would still compile and leave a null function at the end:
    // change the list and kHeaderItemCount together.
    static const std::array<HeaderItem, CRecording::kHeaderItemCount> items = {{
        {nullptr, 3, [](R, Id id, Second) { return id; }},
        {"Recording Number", 6, [](R r, Id, Second) { return Number(r.params.recordingNumber); }},
        {"Count Value", 5, [](R r, Id, Second) { return Number(r.params.countValue); }},
        {"Software Clock Start Record Time", 9, [](R r, Id, Second) { return Time(r.params.softwareClockStart); }},
        {"RTC Start Recording Time", 8, [](R r, Id, Second) { return Time(r.params.rtcStart); }},
        {"Recording Samples", 6, [](R r, Id, Second) { return Number(r.params.recordingSamples); }},
        {"Notch Filter", 4, [](R r, Id, Second) { return Number(r.params.notchFilter); }},
        {"Low Pass Filter", 5, [](R r, Id, Second) { return Number(r.params.lowPassFilter); }},
        {"Sample Frequency", 6, [](R r, Id, Second) { return Number(r.params.sampleFrequency); }},
        {"First Stage Gain", 5, [](R r, Id, Second) { return Number(r.params.firstStageGain); }},
        {"Second Stage Gain", 6, [](R r, Id, Second) { return Number(r.params.secondStageGain); }},
        {"Logger Sync Counter", 6, [](R r, Id, Second) { return Number(r.stamps.syncCounter); }},
        {"Logger Sync Time", 8, [](R r, Id, Second) { return Time(r.stamps.syncTime); }},
        {"Logger Read Sync Counter", 8, [](R r, Id, Second) { return Number(r.stamps.readSyncCounter); }},
        {"Logger Read Sync Time", 7, [](R r, Id, Second) { return Time(r.stamps.readSyncTime); }},
        {"Sync - Read Sync", 6, [](R r, Id, Second) { return Number(r.GetSyncCounterDifference()); }},
        {"Sync - Count Value", 6,
         [](R r, Id, Second) { return Number(CounterDifference(r.stamps.syncCounter, r.params.countValue)); }},
        // Wide enough for "-2147483648 - (-1234.5678 Seconds)" to stay apart
        // from the end of the row.
        {"Clock Drift - (in 24 Hours)", 9,
         [](R r, Id, Second second) {
             return second ? r.FormatClockDrift(*second) : QByteArrayLiteral("0 - (0.0000 Seconds)");
         }},
    }};
    return items;
}

}

std::optional<QByteArray> CRecording::FormatHeaderItems(int index, const QByteArray& loggerId, bool nameOnly,
                                                        bool keepSpaces, int& width, const CRecording* second) const
{
    width = 0;
    // A bad index leaves the width at 0 and never reaches the list.
    if (index < 0 || index >= kHeaderItemCount)
        return std::nullopt;
    const HeaderItem& item = HeaderItems()[static_cast<size_t>(index)];
    width = item.width;
    QByteArray text;
    if (nameOnly)
        text = item.name ? QByteArray(item.name) : tw::document::WordText(kWordLoggerId);
    else
        text = item.value(*this, loggerId, second);
    // Names and values are both changed: "Notch Filter" becomes "Notch_Filter".
    if (!keepSpaces)
        text.replace(' ', '_');
    return text;
}
