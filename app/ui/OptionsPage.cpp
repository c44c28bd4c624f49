/*
 * Makes the controls that option pages are built from, each named after its number so that
 * FindControl can look it up again. They start as children of the page; a layout may move them
 * into a group box, where the lookup still finds them because it searches all levels.
 */
#include "app/ui/OptionsPage.h"

#include "app/ui/AppWords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

COptionsPage::COptionsPage(int dialogId, QWidget* parent) : QWidget(parent), m_dialogId(dialogId)
{
    // Page 211 is named "page211", which keeps it apart from controls, whose names are bare
    // numbers.
    setObjectName(QStringLiteral("page%1").arg(dialogId));
}

QLabel* COptionsPage::AddLabel(int id, int word)
{
    return Numbered(id, new QLabel(AppWord(word), this));
}

QCheckBox* COptionsPage::AddCheckBox(int id, int word, bool checked)
{
    auto* box = Numbered(id, new QCheckBox(AppWord(word), this));
    box->setChecked(checked);
    return box;
}

QLineEdit* COptionsPage::AddEdit(int id, const QString& text)
{
    return Numbered(id, new QLineEdit(text, this));
}

QPushButton* COptionsPage::AddButton(int id, const QString& text)
{
    return Numbered(id, new QPushButton(text, this));
}

QGroupBox* COptionsPage::AddGroup(int id, int word)
{
    return Numbered(id, new QGroupBox(AppWord(word), this));
}

// The group must have no layout yet, as it gets one here. Value 1 checks the second button; value
// 5 checks neither, and the button group's checkedId() is then -1.
QButtonGroup* COptionsPage::AddRadioPair(QGroupBox* group, const int (&controls)[2], const int (&words)[2], int value)
{
    auto* buttons = new QButtonGroup(this);
    auto* column = new QVBoxLayout(group);
    for (int i = 0; i < 2; ++i) {
        auto* radio = Numbered(controls[i], new QRadioButton(AppWord(words[i]), group));
        radio->setChecked(value == i);
        buttons->addButton(radio, i);
        column->addWidget(radio);
    }
    return buttons;
}
