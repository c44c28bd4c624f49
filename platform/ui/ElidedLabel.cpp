#include "platform/ui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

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

void ElidedLabel::Elide()
{
    // A frameless label's indent of -1 is none.
    const int room = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(room, 0));
    setText(shown);
    // The whole text where the mouse rests, when the pane shows less of it.
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

}
