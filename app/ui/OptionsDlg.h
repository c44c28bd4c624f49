#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class CBellvaneDoc;
class COptionsPage;
class CPortScanner;
class QPlainTextEdit;
class QTabWidget;

// The Options sheet: one tab per group of settings. OK has every page check
// what it shows first; only when all passed are the pages applied, in a
// fixed order, and the configuration file written once. A failed check
// keeps the sheet open on its page and changes nothing; Cancel changes
// nothing either.
class COptionsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 145;
    static constexpr int kTabControl = 173;
    static constexpr int kDescriptionEdit = 260;

    // What the sheet needs besides the settings: the open job (may be
    // none), which looks for the ports, and what follows a new default
    // job folder.
    struct Services
    {
        CBellvaneDoc* document = nullptr;
        const CPortScanner* portScanner = nullptr;
        std::function<void()> defaultFolderChanged;
    };

    explicit COptionsDlg(const Services& services, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // Checks every page, then applies them and saves; false, with the
    // failing page shown, when a check failed.
    bool OnOK();

    QTabWidget* Tabs() const { return m_tabs; }
    // The page of a tab; tabs are numbered as the sheet lists them.
    COptionsPage* Page(int tab) const { return m_pages.value(tab); }
    QString Description() const;

private:
    void OnSelChangeTab(int tab);

    QTabWidget* m_tabs;
    QPlainTextEdit* m_description;
    QList<COptionsPage*> m_pages;
    QList<int> m_descriptionWords;
};
