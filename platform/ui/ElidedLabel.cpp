#include "platform/ui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tw::ui {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::SetFullText(const QString& text)
{
    m_fullText = text;
    Elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Elide();
}

int ElidedLabel::WholeTextWidth() const
{
    // Eliding measures the text to the fraction of a pixel.
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText)));
    return text + width() - TextRoom();
}

// A frameless label's indent of -1 is none.
int ElidedLabel::TextRoom() const
{
    return contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
}

void ElidedLabel::Elide()
{
    const int room = TextRoom();
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(room, 0));
    setText(shown);
    // The whole text where the mouse rests, when the pane shows less of it.
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

}
