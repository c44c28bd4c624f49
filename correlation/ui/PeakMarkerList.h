#pragma once

#include "correlation/CrossCorrelator.h"

#include <QByteArray>
#include <QRgb>

#include <vector>

// One peak of a correlation as the chart panes mark it.
struct PeakMarker
{
    float position = 0.0f;  // along the pipe from logger 1, in the job's length unit
    int curveIndex = 0;     // element of the correlation curve
    int plotPoint = 0;      // point of the lag panes' series (0 on the curve pane)
    float confidence = 0.0f; // percent
    bool inLeakRange = false;
    bool outOfBrackets = false;
};

// What the markers are judged by: the leak-range and out-of-brackets
// settings and the length of the path between the two loggers.
struct PeakMarkerRules
{
    bool leakRangeEnabled = false;
    int leakRangeFrom = 0; // confidence percent
    int leakRangeTo = 0;
    bool outOfBracketsEnabled = false;
    int outOfBracketsPercent = 0;
    float pathLength = 0.0f;
    QRgb leakRangeColour = qRgb(255, 0, 0);
    QRgb outOfBracketsColour = qRgb(0, 0, 255);

    // From the program's settings.
    static PeakMarkerRules FromSettings(float pathLength);
    // A colour setting stored as a 32-bit value with red in the low byte,
    // then green, then blue.
    static QRgb FromColourValue(qint32 value);
};

// The markers of one series of a peak or lag pane, with the one the user
// has chosen (clicking a pane moves on to the next) and its texts.
class CPeakMarkerList
{
public:
    // Markers for every peak of the result. For lag panes, the series' point
    // count and its x limit (milliseconds) place each peak's delay.
    void Build(const CCrossCorrelator& result, const PeakMarkerRules& rules, int lagPointCount = 0,
               double lagLimitMs = 0.0);

    int GetCount() const { return int(m_markers.size()); }
    const std::vector<PeakMarker>& GetMarkers() const { return m_markers; }
    int GetCurrent() const { return m_current; }
    void SetCurrent(int marker);
    // The next marker, wrapping to the first.
    void Advance();
    const PeakMarker* GetCurrentMarker() const;

    float GetPipeLength() const { return m_pipeLength; }
    // Texts of the current marker: distance from logger 1 and from logger 2
    // (FormatLength) and its confidence "%.1f%%".
    const QByteArray& GetDistance1Text() const { return m_distance1; }
    const QByteArray& GetDistance2Text() const { return m_distance2; }
    const QByteArray& GetConfidenceText() const { return m_confidence; }
    // Black outside the leak range, else the out-of-brackets or leak-range colour.
    QRgb GetCurrentColour() const;

    // The point of the lag panes at a delay (milliseconds, negative for the
    // first half of the curve): rounded away from the centre, plus one.
    static int LagPlotPoint(double delayMs, int pointCount, double lagLimitMs);

private:
    void UpdateTexts();

    std::vector<PeakMarker> m_markers;
    int m_current = 0;
    float m_pipeLength = 0.0f;
    PeakMarkerRules m_rules;
    QByteArray m_distance1;
    QByteArray m_distance2;
    QByteArray m_confidence;
};
