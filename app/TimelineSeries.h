#pragma once

#include "charts/ChartSeries.h"

#include <QString>

#include <vector>

// A series of recordings over time as a chart series: one value a second
// (or a few seconds, see kMostValues), 1 while a recording runs and 0
// between, with a mark at each recording's start that carries its time of
// day. The x axis counts seconds since 1970.
class CTimelineSeries : public CChartSeries
{
public:
    struct TimelineMark {
        qint64 offset = 0;   // seconds from the series start
        qint64 time = 0;     // seconds since 1970
        QString label;       // "%H:%M:%S", local time
    };

    // No plot has this many pixel columns. A series longer than this many
    // seconds (old recordings still in a logger reach back years) holds one
    // value for several seconds, 1 when any of them records, so that its
    // memory follows what can be drawn and a short recording stays seen.
    static constexpr qint64 kMostValues = 8192;

    // Blue until the first recording starts, red from then on.
    static constexpr int kColourWaiting = 9;
    static constexpr int kColourRecording = 12;

    CTimelineSeries();

    // `count` recordings of `duration` seconds, `gap` seconds apart (end to
    // start), the first `offset` seconds after `now` (before it when
    // negative).
    void SetSchedule(qint64 offset, qint64 duration, qint64 gap, int count, qint64 now);
    // Labels the marks as if the series began at `newStart` (the series
    // itself does not move); true when the labels changed.
    bool UpdateLabels(qint64 newStart);
    // Gives `colourSlot` the colour for `now`; true when it changed.
    bool UpdateColour(int& colourSlot, qint64 now);

    const std::vector<TimelineMark>& GetMarks() const { return m_marks; }
    qint64 GetStart() const { return Data().xOrigin; }
    bool IsRelabelled() const { return m_relabelled; }

    static QString TimeLabel(qint64 time);

private:
    // Sets the values that hold a second of the recording from `offset`
    // (within the series' `seconds`) to 1.
    void MarkRecording(qint64 offset, qint64 duration, qint64 seconds);

    std::vector<TimelineMark> m_marks;
    bool m_relabelled = true;
};
