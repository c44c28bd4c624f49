/*
 * Paints one task cell and turns mouse presses into signals for the bar that holds it. A left
 * press sets the pressed state and emits pressed; the release emits clicked only if that state
 * still holds and the pointer is inside the cell. The setters change the state and request a
 * repaint, and paintEvent draws from that state alone.
 */
#include "app/ui/WizardBarGridCell.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr QColor kBlueEnd(55, 123, 246);
constexpr QColor kCurrentEnd(239, 150, 16);
constexpr QColor kDisabledText(192, 192, 192);
constexpr QColor kEdge(0, 0, 128);
constexpr int kImageLeft = 5;
constexpr int kTextLeft = 30;
// A pressed cell's picture and text move this far down and right.
constexpr int kPushedIn = 2;

}

CWizardBarGridCell::CWizardBarGridCell(int row, QWidget* parent)
    : QWidget(parent), m_row(row), m_font(QStringLiteral("MS Shell Dlg"))
{
    m_font.setPixelSize(12);
    m_font.setBold(true);
    m_font.setStyleHint(QFont::SansSerif);
    setObjectName(QStringLiteral("task%1").arg(row));
}

void CWizardBarGridCell::SetTask(const QString& text, const QIcon& image)
{
    m_text = text;
    m_image = image;
    update();
}

// This changes only the painting and what IsEnabled returns. A greyed cell still emits clicked,
// and CWizardBar::OnTaskClicked turns it down.
void CWizardBarGridCell::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void CWizardBarGridCell::SetCurrent(bool current)
{
    m_current = current;
    update();
}

void CWizardBarGridCell::SetPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

QColor CWizardBarGridCell::GradientColour(const QColor& start, const QColor& end, int line, int height)
{
    const auto channel = [&](int from, int to) { return std::min(255, from + (to - from) * line / (height + 1)); };
    return QColor(channel(start.red(), end.red()), channel(start.green(), end.green()),
                  channel(start.blue(), end.blue()));
}

void CWizardBarGridCell::DrawGradient(QPainter& painter, const QRect& area) const
{
    const QColor end = m_current ? kCurrentEnd : kBlueEnd;
    const int height = area.height();
    int bandTop = 0;
    QColor bandColour = GradientColour(kLightBlue, end, 0, height);
    // Neighbouring lines of the same colour are collected into one band and filled together. The
    // extra pass at line == height paints the last band, for which no next colour is needed.
    for (int line = 1; line <= height; ++line) {
        const QColor next = line < height ? GradientColour(kLightBlue, end, line, height) : QColor();
        if (line < height && next == bandColour)
            continue;
        painter.fillRect(QRect(area.left(), area.top() + bandTop, area.width(), line - bandTop), bandColour);
        bandTop = line;
        bandColour = next;
    }
}

void CWizardBarGridCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_footer) {
        painter.fillRect(rect(), kLightBlue);
        return;
    }
    // The whole cell is filled first, because a pressed cell's gradient leaves a strip at the left
    // and top uncovered.
    painter.fillRect(rect(), kLightBlue);
    // Pressing moves only the left and top edges, so the right and bottom border lines stay in
    // place.
    QRect area = rect();
    if (m_pressed)
        area.adjust(kPushedIn, kPushedIn, 0, 0);
    DrawGradient(painter, area);
    const int middle = area.top() + area.height() / 2;
    if (!m_image.isNull())
        painter.drawPixmap(area.left() + kImageLeft, middle - 8,
                           m_image.pixmap(16, 16, m_enabled ? QIcon::Normal : QIcon::Disabled));
    painter.setFont(m_font);
    painter.setPen(m_enabled ? QColor(Qt::black) : kDisabledText);
    painter.drawText(QRect(area.left() + kTextLeft, area.top(), area.width() - kTextLeft, area.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, m_text);
    painter.setPen(kEdge);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());
}

void CWizardBarGridCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_footer)
        return;
    // The state is set before the signal, whose receiver releases the other cells but not this
    // one.
    SetPressed(true);
    emit pressed(this);
}

void CWizardBarGridCell::mouseReleaseEvent(QMouseEvent* event)
{
    // Leaving the cell or pressing another one clears m_pressed, and the release then counts for
    // nothing.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The cell is released before clicked is emitted, so it no longer counts as pressed while the
    // task runs.
    SetPressed(false);
    if (rect().contains(event->position().toPoint()))
        emit clicked(m_row);
}

void CWizardBarGridCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press and release before it already ran the task: a double click
    // is one gesture and runs it once.
    event->accept();
}

// Moving off the cell gives up the press; coming back with the button still down does not restore
// it.
void CWizardBarGridCell::leaveEvent(QEvent* event)
{
    SetPressed(false);
    QWidget::leaveEvent(event);
}
