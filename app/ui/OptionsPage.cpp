#include "app/ui/OptionsPage.h"

#include "app/ui/AppWords.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

COptionsPage::COptionsPage(int dialogId, QWidget* parent) : QWidget(parent), m_dialogId(dialogId)
{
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
