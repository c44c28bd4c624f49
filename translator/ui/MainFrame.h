#pragma once

#include <QMainWindow>
#include <QString>

class CHelpBar;
class CSystemSettings;
class CTranslatorDoc;
class CTranslatorView;
class QAction;
class QLabel;
struct LanguageChoice;

// The translator's window: menus and toolbar for loading and saving word
// files, the word grid, a status bar with a clock and the help bar.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kClockPeriod = 1000; // milliseconds

    CMainFrame(CTranslatorDoc& document, const CSystemSettings* settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CTranslatorView* GetView() const { return m_view; }
    CHelpBar* GetHelpBar() const { return m_helpBar; }

    // The commands, as the menus, toolbar and keys run them.
    void OnLoadWords();
    void OnSaveWords();
    void OnUseLanguage();
    void OnPrintPreview();
    void OnTechnicalSupport();
    void OnToggleHelpBar();

    // The step after the two dialogs of Load Words: load the master, merge
    // the translation, fill the grid and tell what could not be read.
    void LoadWords(const LanguageChoice& choice);

    void ShowHelpBar();
    void HideHelpBar();
    bool IsHelpBarShown() const { return m_helpBarShown; }

    // The clock pane's text for now, and the format it is made with.
    QString GetClockFormat() const { return m_clockFormat; }
    void OnTimer();
    QLabel* ClockPane() const { return m_clock; }

    // Actions by name, for the about command of the program and for tests.
    QAction* LoadAction() const { return m_loadAction; }
    QAction* SaveAction() const { return m_saveAction; }
    QAction* UseLanguageAction() const { return m_useLanguageAction; }
    QAction* AboutAction() const { return m_aboutAction; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createHelpBar();
    void updateTitle();
    void updateActions();

    CTranslatorDoc& m_document;
    CTranslatorView* m_view;
    CHelpBar* m_helpBar = nullptr;
    QWidget* m_helpDock = nullptr;
    bool m_helpBarShown = true;
    QString m_clockFormat;
    QLabel* m_clock = nullptr;
    QAction* m_loadAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_useLanguageAction = nullptr;
    QAction* m_printPreviewAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_helpAction = nullptr;
    QAction* m_supportAction = nullptr;
    QAction* m_aboutAction = nullptr;
};
