#pragma once

#include <QComboBox>

#include <functional>

namespace tw::ui {

// A list that tells when its drop-down opens and closes, so that a chart
// beside it can stop drawing while the open list lies over it.
//
// Only a list that opened reports its closing: a combo box also "closes"
// its list whenever it is hidden, as it is while its window is being
// destroyed, and the window that would hear of it may be half gone by then.
// An owner that goes before the list detaches it in its own destructor.
class DropDownList : public QComboBox
{
    Q_OBJECT

public:
    using Notice = std::function<void(bool open)>;

    DropDownList(Notice notice, QWidget* parent);

    // No more reports: the receiver is going.
    void detach() { m_notice = nullptr; }
    // Tells what this list tells when its own drop-down opens or closes: a
    // stand-in for the list shown elsewhere (a toolbar's overflow menu)
    // reports through it, so that its owner hears of either alike.
    void report(bool open) const;

    void showPopup() override;
    void hidePopup() override;

private:
    Notice m_notice;
    bool m_open = false;
};

}
