#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// How every chart looks, as the settings keep it and the graph options pages
// edit it. Colours are indexes into the chart palette; line styles are pen
// styles 0-4 (solid, dash, dot, dash-dot, dash-dot-dot), widths 1-4 pixels.

// A chart font.
struct GraphFont
{
    qint32 height = 0;
    qint32 weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    // Zero-terminated.
    std::array<char, 128> faceName{};

    QByteArray FaceName() const;
    // Cut to 127 bytes, so the terminator always fits.
    void SetFaceName(const QByteArray& face);

    bool operator==(const GraphFont&) const = default;
};

// The four chart switches.
struct GraphFlags
{
    quint8 showGrid = 1;
    quint8 textNotes = 1;
    quint8 cursorLine = 1;
    // Fonts grow and shrink with the chart.
    quint8 fontScaling = 0;

    bool operator==(const GraphFlags&) const = default;
};

struct GraphStyleBlock
{
    std::array<quint8, 8> lineColours{};
    std::array<quint8, 8> lineStyles{};
    quint8 axisColour = 0;
    quint8 backgroundColour = 0;
    quint8 gridColour = 0;
    quint8 textColour = 0;
    std::array<quint8, 8> lineWidths{};
    quint8 axisLineStyle = 0;
    quint8 axisLineWidth = 0;
    quint8 gridLineStyle = 0;
    quint8 gridLineWidth = 0;
    // The current (first shown) and second series may be drawn in a style of
    // their own instead of their slot's.
    quint8 currentSeriesOverride = 0;
    quint8 currentSeriesLineStyle = 0;
    quint8 currentSeriesLineWidth = 0;
    quint8 secondSeriesOverride = 0;
    quint8 secondSeriesLineStyle = 0;
    quint8 secondSeriesLineWidth = 0;
    // 0 plain, 1 background gradient, 2 series gradient.
    quint8 plotBackgroundStyle = 0;
    GraphFont textFont;
    GraphFont axisFont;

    bool operator==(const GraphStyleBlock&) const = default;
};
