/*
 * Shows one stored colour as a filled rectangle and lets the mouse report or change it. Setting by
 * palette index, by 32-bit value or through the colour dialog goes through SetColour, which stores
 * the colour and schedules the repaint. Painting then fills the widget and draws the text over it,
 * if there is one.
 */
#include "app/ui/ColourSwatch.h"

#include "charts/ChartPalette.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

CColourSwatch::CColourSwatch(QWidget* parent) : QWidget(parent), m_font(QStringLiteral("Arial"))
{
    m_font.setPixelSize(14);
    m_font.setStyleHint(QFont::SansSerif);
    setMinimumSize(24, 18);
}

void CColourSwatch::SetColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void CColourSwatch::SetPaletteIndex(int index)
{
    // The index changes only here; a colour set directly or picked in the dialog leaves it as it
    // was.
    m_paletteIndex = index;
    SetColour(PaletteIndexToColor(index));
}

void CColourSwatch::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CColourSwatch::SetColourValue(qint32 value)
{
    // Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
    SetColour(QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff));
}

qint32 CColourSwatch::GetColourValue() const
{
    return qint32(m_colour.red() | (m_colour.green() << 8) | (m_colour.blue() << 16));
}

void CColourSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
    if (m_text.isEmpty())
        return;
    painter.setFont(m_font);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

void CColourSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(m_paletteIndex, m_colour);
    QWidget::mousePressEvent(event);
}

void CColourSwatch::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pickerEnabled)
        return;
    // Cancelling the dialog returns an invalid colour, so the swatch keeps its present one.
    const QColor chosen = QColorDialog::getColor(m_colour, this);
    if (chosen.isValid())
        SetColour(chosen);
}
