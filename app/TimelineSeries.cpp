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
        // The window begins at the first recording, or a day before now when
        // that lies further back; earlier marks then lie before the window.
        const qint64 back = std::max(offset, -kLongestPast);
        start = now + back;
        offset -= back;
    }
    qint64 samples = count > 0 ? duration * count + offset + gap * (count - 1) + 1 : 0;
    samples = std::min(samples, kLongestSpan);

    ChartSeriesData& data = Data();
    m_marks.clear();
    if (samples > 0) {
        data.values.assign(std::size_t(samples), 0.0f);
        qint64 markOffset = offset;
        for (int index = 0; index < count && markOffset < samples; ++index) {
            m_marks.push_back({markOffset, start + markOffset, TimeLabel(start + markOffset)});
            const qint64 from = std::max<qint64>(markOffset, 0);
            const qint64 to = std::min(markOffset + duration, samples);
            for (qint64 second = from; second < to; ++second)
                data.values[std::size_t(second)] = 1.0f;
            markOffset += duration + gap;
        }
    } else {
        data.values.assign(1, 0.0f);
    }
    data.count = int(data.values.size());
    data.xOrigin = start;
    data.firstX = start;
    data.xStep = 1;
    data.xEnd = start + data.count;
    data.yMin = 0.0f;
    data.yMax = 1.0f;
}

bool CTimelineSeries::UpdateLabels(qint64 newStart)
{
    const qint64 shift = newStart - Data().xOrigin;
    if (shift == 0)
        return false;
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
