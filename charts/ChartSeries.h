#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

// A position on a chart's x axis. On time axes it is a Unix time, so it is
// 64 bits wide to run past 2038.
using ChartX = qint64;

// X-axis kinds of a series; the same codes are the chart's x modes.
enum ChartXKind : int {
    XKindSeconds = 0,    // one x unit = one second of Unix time, read as UTC
    XKindHundredths = 1, // one x unit = 1/100 s after the earliest start of the shown series
    XKindIndex = 2,      // one x unit = one sample
    XKindValues = 3,     // one x unit = one sample, each sample with its own x value
};

// A horizontal line across the plot at a y value.
struct ChartYReferenceLine
{
    bool enabled = false;
    float value = 0.0f;
    QString label; // null: no label
    int labelXOffset = 10; // pixels from the plot's left edge
    // Where the label was last drawn: left, right, top and bottom above the
    // line, top and bottom below it.
    std::array<qint16, 6> labelRect{};
    bool labelAbove = false;
};

// A vertical line across the plot at a chart x, or at a real value on a value axis.
struct ChartXReferenceLine
{
    bool enabled = false;
    bool realValued = false;
    ChartX x = 0;
    float value = 0.0f;
    QString label;
    int labelYOffset = 10; // pixels from the plot's top edge
    // Top, bottom, left and right left of the line, left and right right of it.
    std::array<qint16, 6> labelRect{};
    bool labelLeft = false;
};

struct ChartTextNote
{
    ChartX anchorX = 0; // chart x, on the sample grid
    QString text;
    float labelValue = 0.0f;
    ChartX labelX = 0;
    std::array<qint16, 4> hitRect{-1, -1, -1, -1}; // left, right, top, bottom; -1 when not drawn
    int vertical = 0;
    int colour = -1; // palette index; -1 takes the series colour
    bool yLocked = false;
    bool xLocked = false;
    bool alwaysShown = true;
};

// Chart x from..to of a run of samples that carry one flag bit.
struct ChartFlagRange
{
    ChartX fromX = 0;
    ChartX toX = 0;
    bool operator==(const ChartFlagRange&) const = default;
};

struct ChartSeriesData
{
    static constexpr int kYReferenceLines = 7;
    static constexpr int kXReferenceLines = 4;
    static constexpr int kFlagBits = 16;

    std::vector<float> values;
    std::vector<float> xValues;          // value axis: the x value of each sample
    std::vector<quint16> flagWords;      // bit b: the sample belongs to flag range list b
    int count = 96;
    ChartX firstX = 0;                    // chart x of sample 0
    qint64 startSeconds = 0;             // hundredths axis: Unix time of sample 0
    int startHundredths = 0;
    ChartX xStep = 900;                   // chart x units per sample
    ChartX xOrigin = 800000000;
    ChartX xEnd = 0;                      // firstX + xStep * count
    float yMax = 400.0f;
    float yMin = 189.0f;
    QString name;
    int scaleGroup = 0;                  // shown automatic series of one group share a y range
    QString valueFormat = QStringLiteral("%.1f");
    QString axisLabelFormat = QStringLiteral("%.1f");
    std::list<ChartTextNote> notes;      // sorted by anchor x
    bool staircase = false;
    float firstValue = 0.0f;             // index axes: real x at index 0
    float lastValue = 100.0f;            // index axes: real x at index count
    QString title;
    QString units;
    std::vector<std::pair<QString, QString>> labelTable; // index axis labels, first and second row
    std::array<ChartYReferenceLine, kYReferenceLines> yLines;
    std::array<ChartXReferenceLine, kXReferenceLines> xLines;
    int userWord = 1;
    std::array<std::vector<ChartFlagRange>, kFlagBits> flagRanges;

    // The value of sample i, or none when the series has no value there.
    bool HasValue(int index) const { return index >= 0 && index < count && index < static_cast<int>(values.size()); }
};

// The data of one chart series. Charts share series: each chart that shows
// one holds a std::shared_ptr to it, and the last holder frees it. Concrete
// charts fill the data block directly and then rebuild the series in the
// charts that show it.
class CChartSeries
{
public:
    explicit CChartSeries(int xKind, const QString& title = QString());
    virtual ~CChartSeries() = default;

    CChartSeries(const CChartSeries&) = delete;
    CChartSeries& operator=(const CChartSeries&) = delete;

    ChartSeriesData& Data() { return m_data; }
    const ChartSeriesData& Data() const { return m_data; }
    int GetXKind() const { return m_xKind; }

    // The defaults of the kind: 96 samples 900 s apart from 800000900 for
    // times, 100 samples over 0 to 100 for index axes.
    void ApplyDefaults();
    void SetTitle(const QString& title);
    void SetUnits(const QString& units);

    // Rebuilds the 16 flag range lists from the flag words: a run of samples
    // with bit b set becomes one range from (x of its first sample - x step)
    // to the x of its last sample.
    void BuildFlagRanges();
    void FreeNotes();
    void FreeFlagRanges();

    // Replaces every value that is not a finite number by 0, so that ranges
    // and ticks computed from the series always end.
    void MakeValuesFinite();

    // Memory that a concrete chart keeps with the series, freed with it.
    void AttachBuffer(QByteArray buffer) { m_buffers.push_back(std::move(buffer)); }
    const std::vector<QByteArray>& AttachedBuffers() const { return m_buffers; }

private:
    ChartSeriesData m_data;
    int m_xKind;
    std::vector<QByteArray> m_buffers;
};
