#pragma once

#include "translator/LanguageChoice.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeWidget;

// "Select/Enter New Language": the translations of the chosen master that
// exist, or a new language by name and three-character short name.
class CSelectLanguageDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kLanguageNameLimit = 30;
    static constexpr int kShortNameLimit = 3;

    CSelectLanguageDlg(const QString& folder, const QString& baseName, QWidget* parent = nullptr);

    // After OK: the master's and the translation's paths and the language.
    const LanguageChoice& GetChoice() const { return m_choice; }

    // For tests.
    QTreeWidget* LanguageList() const { return m_list; }
    QLineEdit* LanguageNameEdit() const { return m_nameEdit; }
    QLineEdit* ShortNameEdit() const { return m_shortNameEdit; }

    void FillLanguageList();
    // Takes the first selected row into the two fields.
    void TakeSelectedLanguage();
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sizeColumns();
    QString m_folder;
    QString m_baseName;
    LanguageChoice m_choice;
    QTreeWidget* m_list;
    QLineEdit* m_nameEdit;
    QLineEdit* m_shortNameEdit;
};
