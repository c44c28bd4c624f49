#include "correlation/ui/BandEdit.h"

#include <QStyle>
#include <QStyleOptionFrame>

#include <limits>

namespace {

// The edges are kept as 16-bit whole numbers; a band has no negative edge.
const QString kWidestEdge = QString::number(std::numeric_limits<qint16>::max());
// The line edit's own spacing between its frame and its text, on each side.
constexpr int kTextSpacing = 2;
// The text cursor after the last digit.
constexpr int kCursorWidth = 1;

}

CBandEdit::CBandEdit(QWidget* parent) : QLineEdit(parent) {}

int CBandEdit::WidthFor(const QString& text) const
{
    const QMargins textMargin = textMargins();
    const QMargins margins = contentsMargins();
    const int contentWidth = fontMetrics().horizontalAdvance(text) + 2 * kTextSpacing + kCursorWidth +
                             textMargin.left() + textMargin.right() + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 0;
    option.features = QStyleOptionFrame::None;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(contentWidth, height()), this).width();
}

QSize CBandEdit::minimumSizeHint() const
{
    const QSize least = QLineEdit::minimumSizeHint();
    return {std::max(least.width(), WidthFor(kWidestEdge)), least.height()};
}
