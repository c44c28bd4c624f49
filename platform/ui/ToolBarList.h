#pragma once

#include <QComboBox>
#include <QPointer>
#include <QWidgetAction>

class QToolBar;

namespace tw::ui {

// A drop-down list on a toolbar that stays in reach at any width of the
// toolbar. A toolbar moves what does not fit into its overflow menu, save
// its first item, which it always shows. A list either gives up width in a
// narrow toolbar, down to its arrow and a few characters, before the toolbar
// moves it into that menu, so that the toolbar never shows an empty stretch
// where the list could have stood; or it keeps its whole width, where its
// entries are told apart only by their ends, and the toolbar moves it (or
// the commands after it) into that menu whole. When the overflow takes a
// list, the overflow menu shows a twin of it over the same entries: choosing
// there chooses on the toolbar's list, which reports it as its own choice,
// and the twin of a list that tells when it drops down (DropDownList) tells
// it through that list. (A list added with QToolBar::addWidget has no place
// in that menu: the menu would leave it out and the user could not reach
// it.)
//
//     ToolBarList::add(*toolBar, new QComboBox, 26 * averageCharWidth);
class ToolBarList : public QWidgetAction
{
    Q_OBJECT

public:
    // What the list does in a toolbar too narrow for it: gives up width
    // before it leaves for the overflow menu, or leaves at its whole width.
    enum class Width { GivenUpFirst, KeptWhole };

    // Adds the list at the toolbar's end, `width` pixels wide where there is
    // room; the toolbar owns both.
    static ToolBarList* add(QToolBar& toolBar, QComboBox* list, int width, Width narrow = Width::GivenUpFirst);

    QComboBox* list() const { return m_list; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    ToolBarList(QToolBar& toolBar, QComboBox* list, int width, Width narrow);
    QComboBox* MakeTwin(QWidget* menu) const;
    QComboBox* NewTwin(QWidget* menu) const;

    QPointer<QComboBox> m_list;
    bool m_listPlaced = false;
    int m_width;
};

}
