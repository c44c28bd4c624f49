/*
 * Reports true before the list shows and false after it has hidden; the flag keeps repeated hides
 * silent.
 */
#include "correlation/ui/DropDownList.h"

CDropDownList::CDropDownList(std::function<void(bool open)> notify, QWidget* parent)
    : QComboBox(parent), m_notify(std::move(notify))
{
}

void CDropDownList::showPopup()
{
    m_open = true;
    m_notify(true);
    QComboBox::showPopup();
}

void CDropDownList::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_open)
        return;
    m_open = false;
    m_notify(false);
}
