/*
 * Reports true before the list opens and false after it has closed, so the receiver's pause spans
 * the whole time it shows.
 */
#include "charts/ui/DrawingPauseCombo.h"

CDrawingPauseCombo::CDrawingPauseCombo(DroppedCallback dropped, QWidget* parent)
    : QComboBox(parent), m_dropped(std::move(dropped))
{
}

void CDrawingPauseCombo::showPopup()
{
    Report(true);
    QComboBox::showPopup();
}

void CDrawingPauseCombo::hidePopup()
{
    QComboBox::hidePopup();
    Report(false);
}

void CDrawingPauseCombo::Report(bool dropped)
{
    // Empty after Detach; calling an empty std::function would throw.
    if (m_dropped)
        m_dropped(dropped);
}
