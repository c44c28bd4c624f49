#include "platform/ui/ElidedList.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLayout>
#include <QListView>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tw::ui {
namespace {

// The least a list shows of its entry beside its arrow.
constexpr int kLeastCharacters = 8;

}

ElidedList::ElidedList(QWidget* parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The drop-down is as wide as the longest entry up to the screen's
    // width; an entry wider still wraps onto more lines there.
    auto* entries = new QListView(this);
    setView(entries);
    setItemDelegate(new QStyledItemDelegate(this));
    entries->setWordWrap(true);
    entries->setTextElideMode(Qt::ElideNone);
    entries->setUniformItemSizes(false);
    entries->setResizeMode(QListView::Adjust);
}

QSize ElidedList::minimumSizeHint() const
{
    const QSize whole = QComboBox::minimumSizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize least(fontMetrics().horizontalAdvance(QLatin1Char('x')) * kLeastCharacters, whole.height());
    const int leastWidth = style()->sizeFromContents(QStyle::CT_ComboBox, &option, least, this).width();
    return {std::min(leastWidth, whole.width()), whole.height()};
}

int ElidedList::TextRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    // The label is drawn a pixel in from either side of the field.
    return std::max(room.width() - 2, 0);
}

bool ElidedList::IsCut() const
{
    // Eliding measures the text to the fraction of a pixel.
    return std::ceil(QFontMetricsF(font()).horizontalAdvance(currentText())) > TextRoom();
}

QString ElidedList::WholeEntryTip() const
{
    // A paragraph, which a tooltip wraps where a plain line would run off
    // the screen.
    return IsCut() ? QStringLiteral("<p>%1</p>").arg(currentText().toHtmlEscaped()) : QString();
}

void ElidedList::showPopup()
{
    QWidget* popup = view()->window();
    const int room = screen() ? screen()->availableGeometry().width() : popup->width();
    const int frame = 2 * (view()->frameWidth() + popup->contentsMargins().left());
    const int wanted = std::clamp(view()->sizeHintForColumn(0) + frame, width(), std::max(room, width()));
    popup->resize(wanted, popup->height());
    if (popup->layout())
        popup->layout()->activate();
    view()->doItemsLayout();
    QComboBox::showPopup();
}

void ElidedList::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, TextRoom());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool ElidedList::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QComboBox::event(event);
    if (const QString tip = WholeEntryTip(); !tip.isEmpty())
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this, rect());
    else
        QToolTip::hideText();
    return true;
}

}
