/*
 * Lays out equally spaced recordings as an array of ones and zeros, with a labelled mark at each
 * start. SetSchedule rebuilds all of it; UpdateLabels and UpdateColour later change only label
 * texts and a colour, never the values. The relabelled flag that UpdateLabels sets lasts until the
 * next UpdateColour clears it.
 */
#include "app/TimelineSeries.h"

#include <QDateTime>

#include <algorithm>

CTimelineSeries::CTimelineSeries() : CChartSeries(XKindSeconds)
{
    SetSchedule(0, 0, 0, 0, QDateTime::currentSecsSinceEpoch());
}

QString CTimelineSeries::TimeLabel(qint64 time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("HH:mm:ss"));
}

void CTimelineSeries::SetSchedule(qint64 offset, qint64 duration, qint64 gap, int count, qint64 now)
{
    qint64 start = now;
    if (offset < 0) {
        start = now + offset;
        offset = 0;
    }
    // The added second leaves a zero after the last recording: offset 5, two of 10 seconds and a
    // gap of 20 make 46.
    const qint64 seconds = count > 0 ? duration * count + offset + gap * (count - 1) + 1 : 0;
    ChartSeriesData& data = Data();
    m_marks.clear();
    data.xStep = 1;
    if (seconds > 0) {
        // Rounded up, so 10000 seconds take a step of 2 and 5000 values.
        data.xStep = (seconds + kMostValues - 1) / kMostValues;
        data.values.assign(std::size_t((seconds + data.xStep - 1) / data.xStep), 0.0f);
        qint64 markOffset = offset;
        for (int index = 0; index < count; ++index) {
            m_marks.push_back({markOffset, start + markOffset, TimeLabel(start + markOffset)});
            MarkRecording(markOffset, duration, seconds);
            markOffset += duration + gap;
        }
    } else {
        // Without recordings one zero value keeps the series from being empty.
        data.values.assign(1, 0.0f);
    }
    data.count = int(data.values.size());
    data.xOrigin = start;
    data.firstX = start;
    data.xEnd = start + data.xStep * data.count;
    data.yMin = 0.0f;
    data.yMax = 1.0f;
}

void CTimelineSeries::MarkRecording(qint64 offset, qint64 duration, qint64 seconds)
{
    const qint64 from = std::max<qint64>(offset, 0);
    const qint64 to = std::min(offset + duration, seconds);
    if (from >= to)
        return;
    ChartSeriesData& data = Data();
    // The end is exclusive, so its last second is to - 1: with a step of 2, seconds 3 to 5 set
    // values 1 and 2.
    std::fill(data.values.begin() + from / data.xStep, data.values.begin() + (to - 1) / data.xStep + 1, 1.0f);
}

bool CTimelineSeries::UpdateLabels(qint64 newStart)
{
    const qint64 shift = newStart - Data().xOrigin;
    if (shift == 0)
        return false;
    // The marks' own times stay as they are, so repeated shifts do not add up.
    for (TimelineMark& mark : m_marks)
        mark.label = TimeLabel(mark.time + shift);
    m_relabelled = true;
    return true;
}

bool CTimelineSeries::UpdateColour(int& colourSlot, qint64 now)
{
    m_relabelled = false;
    if (m_marks.empty())
        return false;
    const int colour = now < m_marks.front().time ? kColourWaiting : kColourRecording;
    if (colour == colourSlot)
        return false;
    colourSlot = colour;
    return true;
}
