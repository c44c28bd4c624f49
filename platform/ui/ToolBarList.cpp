#include "platform/ui/ToolBarList.h"

#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>

namespace tw::ui {

namespace {

// What a squeezed list still shows of its current entry, in average
// characters: enough to tell the entries apart by their numbers.
constexpr int kLeastCharacters = 6;

}

ToolBarList* ToolBarList::add(QToolBar& toolBar, QComboBox* list, int width)
{
    auto* action = new ToolBarList(toolBar, list, width);
    toolBar.addAction(action);
    return action;
}

ToolBarList::ToolBarList(QToolBar& toolBar, QComboBox* list, int width)
    : QWidgetAction(&toolBar), m_list(list), m_width(width)
{
    const bool first = toolBar.actions().isEmpty();
    list->setParent(&toolBar);
    list->hide();
    // As wide as asked, however few its entries: the toolbar grows the list
    // up to its width where it has room.
    list->setSizePolicy(QSizePolicy::Expanding, list->sizePolicy().verticalPolicy());
    list->setMaximumWidth(width);
    list->setMinimumWidth(first ? LeastWidth() : width);
    setToolTip(list->toolTip());
}

int ToolBarList::LeastWidth() const
{
    // The list's frame and arrow as its style draws them, around the characters.
    QStyleOptionComboBox option;
    option.initFrom(m_list);
    option.frame = m_list->hasFrame();
    const int chrome = m_list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(0, 0), m_list).width();
    return std::min(m_width, chrome + kLeastCharacters * m_list->fontMetrics().averageCharWidth());
}

QWidget* ToolBarList::createWidget(QWidget* parent)
{
    // The toolbar asks first and gets the list itself; the overflow menu
    // asks each time the toolbar moves the list into it.
    if (!m_listPlaced && qobject_cast<QToolBar*>(parent)) {
        m_listPlaced = true;
        m_list->setParent(parent);
        return m_list;
    }
    return m_list ? MakeTwin(parent) : nullptr;
}

QComboBox* ToolBarList::MakeTwin(QWidget* menu) const
{
    auto* twin = new QComboBox(menu);
    twin->setFont(m_list->font());
    twin->setIconSize(m_list->iconSize());
    twin->setMaxVisibleItems(m_list->maxVisibleItems());
    twin->setToolTip(m_list->toolTip());
    twin->setModel(m_list->model());
    twin->setCurrentIndex(m_list->currentIndex());
    twin->setMinimumWidth(m_width);
    connect(m_list, &QComboBox::currentIndexChanged, twin, &QComboBox::setCurrentIndex);
    connect(twin, &QComboBox::activated, m_list, [list = m_list, menu](int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
        if (auto* overflow = qobject_cast<QMenu*>(menu))
            overflow->close();
    });
    return twin;
}

}
