#pragma once

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A tab of the Options sheet. A page shows copies of the settings it edits;
// the sheet first has every page read and check its controls (Validate) and
// only when all passed has each copy its values into the settings (OnOK), so
// a refused value leaves every setting as it was.
class COptionsPage : public QWidget
{
    Q_OBJECT

public:
    COptionsPage(int dialogId, QWidget* parent);

    // The page's number, which its help topic is named after.
    int DialogId() const { return m_dialogId; }

    // Reads the controls into the page's values; false after the box of
    // the first value that failed its check, with the focus on its control.
    virtual bool Validate() = 0;
    // Stores the page's values into the settings. Never fails.
    virtual void OnOK() = 0;

    // A control of the page by its number.
    template <typename Control>
    Control* FindControl(int id) const
    {
        return findChild<Control*>(QString::number(id));
    }

protected:
    // Names a control after its number, so that tests and help find it.
    template <typename Control>
    Control* Numbered(int id, Control* control)
    {
        control->setObjectName(QString::number(id));
        return control;
    }
    QLabel* AddLabel(int id, int word);
    QCheckBox* AddCheckBox(int id, int word, bool checked);
    QLineEdit* AddEdit(int id, const QString& text);
    QPushButton* AddButton(int id, const QString& text);
    QGroupBox* AddGroup(int id, int word);
    // Two radio buttons in the group, ids 0 and 1 of the button group; the
    // one of the value starts checked, neither for any other value.
    QButtonGroup* AddRadioPair(QGroupBox* group, const int (&controls)[2], const int (&words)[2], int value);

private:
    int m_dialogId;
};
