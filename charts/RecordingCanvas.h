#pragma once

#include "charts/ChartCanvas.h"

#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

// A canvas that draws nothing and keeps a log of every call, with the state
// each drawing call was made in, so that what a chart draws can be checked
// without a display. Text is measured either with the real metrics of the
// font (QFontMetrics) or, for layouts checked to the pixel, with a fixed
// character cell: every character the cell's width, every line its height.
class CRecordingCanvas : public CChartCanvas
{
public:
    enum class Kind { FillRect, Rectangle, Line, Polyline, Polygon, Text, StateChange, BeginOffscreen, EndOffscreen };

    struct Call
    {
        Kind kind;
        Change change = Change::Pen;  // for StateChange calls
        ChartRect rect;               // FillRect, Rectangle, off-screen calls
        std::vector<QPoint> points;   // Line (two points), Polyline, Polygon, Text (its corner)
        QString text;
        State state;                  // the state the call was made in
    };

    explicit CRecordingCanvas(QSize deviceSize, std::optional<QSize> fixedCell = std::nullopt);

    void FillRect(const ChartRect& rect) override;
    void DrawRectangle(const ChartRect& rect) override;
    void DrawLine(QPoint from, QPoint to) override;
    void DrawPolyline(const QPoint* points, int count) override;
    void DrawPolygon(const QPoint* points, int count) override;
    void DrawText(QPoint topLeft, const QString& text) override;
    QSize MeasureText(const ChartFont& font, const QString& text) const override;
    void BeginOffscreen(const ChartRect& rect) override;
    void EndOffscreen() override;

    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<Call> CallsOf(Kind kind) const;
    // The drawn texts, in drawing order.
    std::vector<QString> Texts() const;
    // The first text call with exactly this text, or null.
    const Call* FindText(const QString& text) const;
    void Clear() { m_calls.clear(); }

protected:
    ChartRect DeviceRect() const override;
    void StateChanged(Change change) override;

private:
    void Record(Kind kind, ChartRect rect, std::vector<QPoint> points, QString text = {});

    QSize m_deviceSize;
    std::optional<QSize> m_fixedCell;
    std::vector<Call> m_calls;
};
