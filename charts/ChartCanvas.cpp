/*
 * Keeps the current drawing state in one struct: a setter writes its part first and calls
 * StateChanged afterwards, so a canvas that reads GetState() in that call finds the new value.
 * Save and Restore push and pop whole copies of it.
 */
#include "charts/ChartCanvas.h"

void CChartCanvas::SetPen(const ChartPen& pen)
{
    m_state.pen = pen;
    StateChanged(Change::Pen);
}

void CChartCanvas::SetBrush(const ChartBrush& brush)
{
    m_state.brush = brush;
    StateChanged(Change::Brush);
}

void CChartCanvas::SetTextColour(QRgb colour)
{
    m_state.textColour = colour;
    StateChanged(Change::TextColour);
}

void CChartCanvas::SetBackground(QRgb colour, bool opaque)
{
    m_state.backgroundColour = colour;
    m_state.opaqueBackground = opaque;
    StateChanged(Change::Background);
}

void CChartCanvas::SetFont(const ChartFont& font)
{
    m_state.font = font;
    StateChanged(Change::Font);
}

void CChartCanvas::SetClipRect(const ChartRect& rect)
{
    // Once set, the clip goes away only through a Restore to a state saved before it.
    m_state.clipped = true;
    m_state.clip = rect;
    StateChanged(Change::Clip);
}

ChartRect CChartCanvas::GetClipRect() const
{
    return m_state.clipped ? m_state.clip : DeviceRect();
}

void CChartCanvas::Save()
{
    m_saved.push_back(m_state);
    StateChanged(Change::Save);
}

void CChartCanvas::Restore()
{
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
    StateChanged(Change::Restore);
}
