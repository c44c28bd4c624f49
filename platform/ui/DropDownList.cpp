/*
 * Sends a notice before the drop-down opens and after it has closed.
 */
#include "platform/ui/DropDownList.h"

namespace tw::ui {

DropDownList::DropDownList(Notice notice, QWidget* parent) : QComboBox(parent), m_notice(std::move(notice))
{
}

void DropDownList::report(bool open) const
{
    if (m_notice)
        m_notice(open);
}

void DropDownList::showPopup()
{
    m_open = true;
    report(true);
    QComboBox::showPopup();
}

void DropDownList::hidePopup()
{
    QComboBox::hidePopup();
    if (!m_open)
        return;
    // Cleared before the report, so a hidePopup() called from within the notice returns early.
    m_open = false;
    report(false);
}

}
