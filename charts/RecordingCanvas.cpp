/*
 * Appends drawing, off-screen and state-change calls to one list in call order, so a state change
 * can be matched with the drawing that follows it. Drawing overrides go through Record, while
 * StateChanged builds its own entry because it alone has a change to report. Measuring text leaves
 * no entry. The queries scan the list from its start without altering it.
 */
#include "charts/RecordingCanvas.h"

#include <QFontMetrics>

CRecordingCanvas::CRecordingCanvas(QSize deviceSize, std::optional<QSize> fixedCell)
    : m_deviceSize(deviceSize), m_fixedCell(fixedCell)
{
}

void CRecordingCanvas::Record(Kind kind, ChartRect rect, std::vector<QPoint> points, QString text)
{
    // Change::Pen is only a filler here, so a reader must check kind before using change.
    m_calls.push_back(Call{kind, Change::Pen, rect, std::move(points), std::move(text), GetState()});
}

void CRecordingCanvas::StateChanged(Change change)
{
    Call call{Kind::StateChange, change, {}, {}, {}, GetState()};
    m_calls.push_back(std::move(call));
}

void CRecordingCanvas::FillRect(const ChartRect& rect)
{
    Record(Kind::FillRect, rect, {});
}

void CRecordingCanvas::DrawRectangle(const ChartRect& rect)
{
    Record(Kind::Rectangle, rect, {});
}

void CRecordingCanvas::DrawLine(QPoint from, QPoint to)
{
    Record(Kind::Line, {}, {from, to});
}

void CRecordingCanvas::DrawPolyline(const QPoint* points, int count)
{
    // The points are copied, so the caller's array need not outlive the call.
    Record(Kind::Polyline, {}, std::vector<QPoint>(points, points + count));
}

void CRecordingCanvas::DrawPolygon(const QPoint* points, int count)
{
    Record(Kind::Polygon, {}, std::vector<QPoint>(points, points + count));
}

void CRecordingCanvas::DrawText(QPoint topLeft, const QString& text)
{
    Record(Kind::Text, {}, {topLeft}, text);
}

QSize CRecordingCanvas::MeasureText(const ChartFont& font, const QString& text) const
{
    // With a 7 x 12 cell, "Leak1" measures 35 x 12, whatever the font.
    if (m_fixedCell)
        return QSize(static_cast<int>(text.size()) * m_fixedCell->width(), m_fixedCell->height());
    const QFontMetrics metrics(font.font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void CRecordingCanvas::BeginOffscreen(const ChartRect& rect)
{
    Record(Kind::BeginOffscreen, rect, {});
}

void CRecordingCanvas::EndOffscreen()
{
    Record(Kind::EndOffscreen, {}, {});
}

ChartRect CRecordingCanvas::DeviceRect() const
{
    return ChartRect{0, 0, m_deviceSize.width(), m_deviceSize.height()};
}

std::vector<CRecordingCanvas::Call> CRecordingCanvas::CallsOf(Kind kind) const
{
    std::vector<Call> result;
    for (const Call& call : m_calls)
        if (call.kind == kind)
            result.push_back(call);
    return result;
}

std::vector<QString> CRecordingCanvas::Texts() const
{
    std::vector<QString> result;
    for (const Call& call : m_calls)
        if (call.kind == Kind::Text)
            result.push_back(call.text);
    return result;
}

const CRecordingCanvas::Call* CRecordingCanvas::FindText(const QString& text) const
{
    for (const Call& call : m_calls)
        if (call.kind == Kind::Text && call.text == text)
            return &call;
    // The pointer leads into the log itself, so the next recorded call or Clear may invalidate it.
    return nullptr;
}
