#pragma once

#include <QComboBox>

#include <functional>

// A drop-down list that tells when its list opens and closes, so that the
// window's charts stop drawing meanwhile and do not paint over the open list.
// Only a list that opened reports its closing: hiding the control itself,
// as a window being destroyed does, is no closing, and the window that would
// be told may already be half gone.
class CDropDownList : public QComboBox
{
public:
    CDropDownList(std::function<void(bool open)> notify, QWidget* parent);

    void showPopup() override;
    void hidePopup() override;

private:
    std::function<void(bool open)> m_notify;
    bool m_open = false;
};
