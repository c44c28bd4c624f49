#include "platform/ui/ToolBarList.h"

#include "platform/ui/DropDownList.h"

#include <QComboBox>
#include <QMenu>
#include <QToolBar>

namespace tw::ui {

namespace {

// What a squeezed list still shows of its current entry, in widths of a
// capital X; the list keeps room of its own for some more beside them, and
// about six average characters show: enough to tell the entries apart by
// their numbers.
constexpr int kLeastCharacters = 2;

}

ToolBarList* ToolBarList::add(QToolBar& toolBar, QComboBox* list, int width, Width narrow)
{
    auto* action = new ToolBarList(toolBar, list, width, narrow);
    toolBar.addAction(action);
    return action;
}

ToolBarList::ToolBarList(QToolBar& toolBar, QComboBox* list, int width, Width narrow)
    : QWidgetAction(&toolBar), m_list(list), m_width(width)
{
    list->setParent(&toolBar);
    list->hide();
    // As wide as asked, however few its entries: the toolbar grows the list
    // up to its width where it has room. Where it has not, a list that gives
    // up width asks for its arrow and a few characters, but as a wish rather
    // than a hard minimum: the toolbar may give it a pixel or two less beside
    // the overflow button, and a list held wider would lie under its
    // neighbour. A list kept whole holds its width as its minimum, which
    // the toolbar honours by moving it.
    list->setSizePolicy(QSizePolicy::Expanding, list->sizePolicy().verticalPolicy());
    list->setMinimumContentsLength(kLeastCharacters);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMaximumWidth(width);
    if (narrow == Width::KeptWhole)
        list->setMinimumWidth(width);
    setToolTip(list->toolTip());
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

QComboBox* ToolBarList::NewTwin(QWidget* menu) const
{
    // Its owner hears of the twin dropping down as of the list itself, and
    // stops drawing under it alike.
    if (const auto* reporting = qobject_cast<const DropDownList*>(m_list.data())) {
        return new DropDownList(
            [source = QPointer(reporting)](bool open) {
                if (source)
                    source->report(open);
            },
            menu);
    }
    return new QComboBox(menu);
}

QComboBox* ToolBarList::MakeTwin(QWidget* menu) const
{
    QComboBox* twin = NewTwin(menu);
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
