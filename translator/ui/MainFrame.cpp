/*
 * Builds the translator's main window and carries out its commands on a document and a view that
 * shows the document's words in a grid. A load runs from two dialogs to the document, then to the
 * grid, the title and the actions, and ends with a report of what could not be read. Saving and
 * choosing the language take their path and language name from the document, so they work on what
 * the last load set there. Results and questions reach the user through the shared message
 * service, and a refused question ends the command before anything is changed. The constructor's
 * steps depend on each other: the actions must exist before the menus, the tool bar and the help
 * bar use them, and the clock's format before the status bar is made.
 */
#include "translator/ui/MainFrame.h"

#include "common/WordTable.h"
#include "common/ui/HelpBar.h"
#include "common/ui/TechSupportDlg.h"
#include "platform/print/PrintRun.h"
#include "platform/settings/SettingsFile.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"
#include "translator/LanguageChoice.h"
#include "translator/SystemSettings.h"
#include "translator/TranslatorDoc.h"
#include "translator/ui/SelectFileDlg.h"
#include "translator/ui/SelectLanguageDlg.h"
#include "translator/ui/TranslatorGrid.h"
#include "translator/ui/TranslatorView.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <ctime>

using tw::ui::MessageButtons;
using tw::ui::MessageIcon;

namespace {

// Words of the help bar: its two tabs, its search label, the first text of
// its results list and the text shown when a search finds nothing.
constexpr int kWordContentsTab = 723;
constexpr int kWordResultsTab = 724;
constexpr int kWordSearchLabel = 725;
// Serves twice: as a text given to the help bar's constructor and as the tip of its search box.
constexpr int kWordSearchBox = 726;
constexpr int kWordSearchButton = 727;
constexpr int kWordCloseButton = 728;
constexpr int kWordNoResults = 729;
constexpr int kWordTabs = 730;
// The tip of the width button tells what the next press will do, so this number and the next take
// turns on it.
constexpr int kWordWiden = 731;
constexpr int kWordNarrow = 732;
// Shown both in the status bar and in the technical support dialog.
constexpr int kWordNotice = 208;

// The text of a numbered word in the display language. Without a loaded word table it is the
// table's own text for a missing word, so callers never have to test for null.
QString word(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}

// True only for IDOK: whatever else the message service returns counts as a refusal, so callers
// can simply return on false.
bool askOkCancel(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon)
{
    return tw::ui::messageService().showMessage(caption, text, MessageButtons::OkCancel, icon, owner) ==
           tw::ui::IDOK;
}

void tell(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon)
{
    tw::ui::messageService().showMessage(caption, text, MessageButtons::Ok, icon, owner);
}

}

CMainFrame::CMainFrame(CTranslatorDoc& document, const CSystemSettings* settings, QWidget* parent)
    : QMainWindow(parent), m_document(document), m_view(new CTranslatorView(document, this))
{
    // A blank, the date in this system's order, two blanks and the time.
    m_clockFormat = QLatin1Char(' ') +
                    (settings ? settings->GetDateFormatString() : CSystemSettings::DateFormatOf(3)) +
                    QStringLiteral("  %H:%M:%S");
    // The main window takes ownership of the view here.
    setCentralWidget(m_view);
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    createHelpBar();
    // Must follow createHelpBar, which makes the dock and leaves the help action checked. Without
    // settings the bar stays shown.
    if (settings && !settings->IsHelpBarShown())
        HideHelpBar();
    resize(900, 640);
    updateTitle();
    updateActions();
    // Comes last, when the window around the view is complete.
    m_view->OnInitialUpdate();
}

// The view, the actions, the clock label, its timer and the help dock are children of the window,
// so Qt deletes them with it. The document is held by reference and is not the window's to delete.
CMainFrame::~CMainFrame() = default;

void CMainFrame::createActions()
{
    // An action made here belongs to the window as well as to the menus, so its shortcut works in
    // the whole window. An empty key sequence gives it none. The handlers take no argument: the
    // checked state that triggered carries is dropped.
    const auto make = [this](const QString& text, const QKeySequence& keys, const QString& statusTip,
                             void (CMainFrame::*handler)()) {
        auto* action = new QAction(text, this);
        action->setShortcut(keys);
        action->setStatusTip(statusTip);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        return action;
    };
    m_loadAction = make(QStringLiteral("Load Words"), QKeySequence(Qt::CTRL | Qt::Key_O),
                        QStringLiteral("Open a file to translate"), &CMainFrame::OnLoadWords);
    m_loadAction->setToolTip(QStringLiteral("Load Word File"));
    m_loadAction->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_saveAction = make(QStringLiteral("Save Words"), QKeySequence(Qt::CTRL | Qt::Key_S),
                        QStringLiteral("Save the current translation"), &CMainFrame::OnSaveWords);
    m_saveAction->setToolTip(QStringLiteral("Save Word File"));
    m_saveAction->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_useLanguageAction = make(QStringLiteral("Use This Language"), QKeySequence(),
                               QStringLiteral("Make the programs in the translation's folder show this language"),
                               &CMainFrame::OnUseLanguage);
    m_printPreviewAction = make(QStringLiteral("Print Preview..."), QKeySequence(Qt::CTRL | Qt::Key_P),
                                QStringLiteral("Show the word list as it will be printed"),
                                &CMainFrame::OnPrintPreview);
    m_exitAction = new QAction(QStringLiteral("E&xit"), this);
    // Goes through closeEvent, so leaving by the menu asks the same question as closing the
    // window.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    m_helpAction = make(QStringLiteral("&Help Topics"), QKeySequence(Qt::Key_F1), QStringLiteral("Show or hide the help"),
                        &CMainFrame::OnToggleHelpBar);
    // Qt flips the check mark itself before the handler runs; ShowHelpBar and HideHelpBar then set
    // it to the state of the bar.
    m_helpAction->setCheckable(true);
    m_helpAction->setToolTip(QStringLiteral("Help"));
    m_helpAction->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    m_supportAction = new QAction(QStringLiteral("Technical Support..."), this);
    connect(m_supportAction, &QAction::triggered, this, &CMainFrame::OnTechnicalSupport);
    // The program's About handler is connected by the application.
    m_aboutAction = new QAction(QStringLiteral("&About translator..."), this);
}

void CMainFrame::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(m_loadAction);
    file->addAction(m_saveAction);
    file->addAction(m_useLanguageAction);
    file->addSeparator();
    file->addAction(m_printPreviewAction);
    file->addSeparator();
    file->addAction(m_exitAction);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(m_helpAction);
    help->addSeparator();
    help->addAction(m_supportAction);
    help->addAction(m_aboutAction);
    // The state is worked out anew each time the File menu opens, so a change of the document that
    // did not call updateActions still shows there.
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::updateActions);
}

// The buttons are the same action objects as the menu entries, so the help button's check mark and
// the menu's change together.
void CMainFrame::createToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("standardToolBar"));
    bar->addAction(m_loadAction);
    bar->addAction(m_saveAction);
    bar->addSeparator();
    bar->addAction(m_helpAction);
}

void CMainFrame::createStatusBar()
{
    const QString notice = word(kWordNotice);
    statusBar()->showMessage(notice);
    // The message becomes empty when a timed text runs out or a menu's status tip is cleared; the
    // notice then comes back. Showing it emits this signal again, but with a text that is not
    // empty, which ends the round.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this, notice](const QString& message) {
        if (message.isEmpty())
            statusBar()->showMessage(notice);
    });
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("clockPane"));
    // Measured in the label's own font, so that the pane has room for a full date and time from
    // the start.
    m_clock->setMinimumWidth(QFontMetrics(m_clock->font()).horizontalAdvance(QStringLiteral(" 00//00//0000  00:00:00")));
    statusBar()->addPermanentWidget(m_clock);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CMainFrame::OnTimer);
    timer->start(kClockPeriod);
    // Fills the clock at once instead of after the first period. It reads m_clockFormat, which the
    // constructor has set by now.
    OnTimer();
}

void CMainFrame::createHelpBar()
{
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("helpBarDock"));
    // An empty widget takes the place of the dock's own title bar. With no dock features either,
    // the user cannot close, move or float the dock, which keeps m_helpBarShown true to what is
    // seen.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // Named as the main program names its help bar: the name is painted as
    // the bar's title.
    m_helpBar = new CHelpBar(dock, QStringLiteral("Translator"), QStringLiteral("Translator Help"),
                             word(kWordContentsTab), word(kWordResultsTab), word(kWordSearchLabel),
                             word(kWordSearchBox), word(kWordNoResults));
    dock->setWidget(m_helpBar);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    m_helpDock = dock;
    const std::pair<int, int> tips[] = {{CHelpBar::kTabsControl, kWordTabs},
                                        {CHelpBar::kCloseCommand, kWordCloseButton},
                                        {CHelpBar::kSearchBoxControl, kWordSearchBox},
                                        {CHelpBar::kSearchCommand, kWordSearchButton},
                                        {CHelpBar::kWidthCommand, kWordWiden}};
    for (const auto& [control, number] : tips) {
        // A control the bar does not have gives null and simply gets no tip.
        if (QWidget* widget = m_helpBar->Control(control))
            widget->setToolTip(word(number));
    }
    // The bar only reports which button was pressed; the window acts on it, since closing also
    // concerns the dock and the help action.
    connect(m_helpBar, &CHelpBar::commandRequested, this, [this](int id) {
        if (id == CHelpBar::kCloseCommand) {
            HideHelpBar();
        } else if (id == CHelpBar::kSearchCommand) {
            m_helpBar->Search();
        } else if (id == CHelpBar::kWidthCommand) {
            // ToggleWidth returns the new state: once the bar is wide the tip changes from word
            // 731 to 732, and back at the next press. The first tip is set above as for a narrow
            // bar.
            const bool wide = m_helpBar->ToggleWidth();
            if (QWidget* button = m_helpBar->Control(CHelpBar::kWidthCommand))
                button->setToolTip(word(wide ? kWordNarrow : kWordWiden));
        }
    });
    m_helpAction->setChecked(true);
}

void CMainFrame::ShowHelpBar()
{
    m_helpBarShown = true;
    m_helpDock->show();
    // setChecked does not emit triggered, so this cannot call OnToggleHelpBar again.
    m_helpAction->setChecked(true);
}

void CMainFrame::HideHelpBar()
{
    m_helpBarShown = false;
    m_helpDock->hide();
    m_helpAction->setChecked(false);
}

void CMainFrame::OnToggleHelpBar()
{
    if (m_helpBarShown)
        HideHelpBar();
    else
        ShowHelpBar();
}

// Formats the current local time with m_clockFormat. With a date part of "%d/%m/%Y", for example,
// 5 March 2024 at 9:07:02 would read " 05/03/2024  09:07:02".
void CMainFrame::OnTimer()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[128] = {};
    const QByteArray format = m_clockFormat.toLatin1();
    // strftime returns 0 when the result does not fit, and the buffer's contents are then
    // undefined; the clock is left blank instead.
    if (!localtime_r(&now, &local) || std::strftime(text, sizeof text, format.constData(), &local) == 0)
        text[0] = '\0';
    // strftime writes in the encoding of the C locale, hence the local conversion here.
    m_clock->setText(QString::fromLocal8Bit(text));
}

// Only the file name is shown: a title of "/words/french.txt" gives "french.txt - translator", and
// an empty one "Transl - translator".
void CMainFrame::updateTitle()
{
    const QString title = m_document.GetTitle().isEmpty() ? QStringLiteral("Transl")
                                                          : QFileInfo(m_document.GetTitle()).fileName();
    setWindowTitle(title + QStringLiteral(" - translator"));
}

void CMainFrame::updateActions()
{
    m_useLanguageAction->setEnabled(m_document.HasWords() && !m_document.GetTranslationPath().isEmpty());
}

// Asks whenever words are loaded, whether or not they were edited. Giving up in either dialog
// leaves the loaded words as they are.
void CMainFrame::OnLoadWords()
{
    if (m_document.HasWords() &&
        !askOkCancel(this, QStringLiteral("Warning"),
                     QStringLiteral("Unsaved data will be lost when a new word file is loaded.\nSelect OK to continue."),
                     MessageIcon::Warning))
        return;
    CSelectFileDlg files(m_document.GetProgramFolder(), this);
    if (files.exec() != QDialog::Accepted)
        return;
    // Kept before the language is chosen, so the next load starts in this folder even if the
    // second dialog is cancelled.
    m_document.SetProgramFolder(files.GetFolder());
    CSelectLanguageDlg languages(files.GetFolder(), files.GetFileName(), this);
    if (languages.exec() != QDialog::Accepted)
        return;
    LoadWords(languages.GetChoice());
}

// Also usable without the dialogs, once a choice is at hand. The English file goes first because
// the translation is merged into its words; the grid, title and actions are then brought up to
// date before any warning appears, so the user sees what was loaded behind it.
void CMainFrame::LoadWords(const LanguageChoice& choice)
{
    m_document.LoadEnglishWordFile(choice.englishPath);
    m_document.MergeTranslationFile(choice.translationPath, choice.languageName);
    m_view->FillGrid();
    updateTitle();
    updateActions();
    QStringList problems;
    for (const WordFileReport* report : {&m_document.GetEnglishReport(), &m_document.GetTranslationReport()}) {
        const QString text = report->Describe();
        if (!text.isEmpty())
            problems.append(text);
    }
    // Put before the other problems, as the failure that matters most. A translation file gets no
    // such line: for it, the text of its report is all that is said.
    if (!m_document.GetEnglishReport().opened)
        problems.prepend(QStringLiteral("%1 could not be read.")
                             .arg(QDir::toNativeSeparators(m_document.GetEnglishPath())));
    if (!problems.isEmpty())
        tell(this, QStringLiteral("Warning"), problems.join(QLatin1Char('\n')), MessageIcon::Warning);
}

// Up to two questions come before the write: one only when saving would lose texts that could not
// be read, then one for every save. A refusal of either leaves the file untouched.
void CMainFrame::OnSaveWords()
{
    if (!m_document.HasWords()) {
        tell(this, QStringLiteral("Error"), QStringLiteral("Nothing To Save"), MessageIcon::Error);
        return;
    }
    // For display only; the document saves to its own path.
    const QString path = QDir::toNativeSeparators(m_document.GetTranslationPath());
    if (m_document.SaveNeedsConfirmation() &&
        !askOkCancel(this, QStringLiteral("Warning"),
                     QStringLiteral("Not every text of the word files could be read. Saving replaces %1 with the "
                                    "texts shown, and the texts that could not be read are lost.\nSelect OK to save "
                                    "anyway.")
                         .arg(path),
                     MessageIcon::Warning))
        return;
    if (!askOkCancel(this, path, QStringLiteral("Select OK to create the language file"), MessageIcon::None))
        return;
    QString error;
    if (!m_document.SaveWordFile(&error)) {
        tell(this, QStringLiteral("Error"),
             QStringLiteral("The language file %1 could not be saved: %2").arg(path, error), MessageIcon::Error);
        return;
    }
    // Shown for five seconds, after which the handler set in createStatusBar brings the notice
    // back.
    statusBar()->showMessage(QStringLiteral("Saved %1").arg(path), 5000);
}

// Needs a translation file that exists on disk, not just words in memory, since the programs are
// to read their texts from it.
void CMainFrame::OnUseLanguage()
{
    const QFileInfo translation(m_document.GetTranslationPath());
    if (!m_document.HasWords() || !translation.exists()) {
        tell(this, QStringLiteral("Error"), QStringLiteral("Save the language file before using it."),
             MessageIcon::Error);
        return;
    }
    QString error;
    // The path is split into folder and suffix: "/opt/suite/words.fra" gives "/opt/suite" and
    // "fra". The language name is passed on as Windows-1252 bytes and decoded only for the message
    // below.
    if (!CWordTable::WriteDefaultLanguage(translation.path(), m_document.GetLanguageName(),
                                          translation.suffix().toLatin1(), &error)) {
        tell(this, QStringLiteral("Error"), QStringLiteral("The language could not be chosen: %1").arg(error),
             MessageIcon::Error);
        return;
    }
    tell(this, QStringLiteral("Language"),
         QStringLiteral("Programs started in %1 now show their texts in %2.")
             .arg(QDir::toNativeSeparators(translation.path()), tw::text::decodeCp1252(m_document.GetLanguageName())),
         MessageIcon::Information);
}

// Hands over the view's grid rather than the document. The printer is a local object and lives
// only until the preview call returns.
void CMainFrame::OnPrintPreview()
{
    QPrinter printer;
    tw::print::printPreview(*m_view->Grid(), printer, this);
}

void CMainFrame::OnTechnicalSupport()
{
    // The maker's addresses are settings, so that a reseller can put its own.
    tw::settings::SettingsFile file(tw::settings::SettingsFile::UserFileName(
        QCoreApplication::organizationName(), QCoreApplication::applicationName(), QStringLiteral("conf")));
    // A reference into the local file object, which therefore has to stay alive while the values
    // are read.
    tw::settings::IniSettings& settings = file.Settings();
    settings.beginGroup(QStringLiteral("Technical Support"));
    CTechSupportDlg dialog(
        QStringLiteral("Technical Support"), QStringLiteral("Web:"), QStringLiteral("Help:"), QStringLiteral("Sales:"),
        settings.value(QStringLiteral("Web Address"), QStringLiteral("https://www.tarvek-technologies.example/")).toString(),
        settings.value(QStringLiteral("Help Address"), QStringLiteral("support@tarvek-technologies.example")).toString(),
        settings.value(QStringLiteral("Sales Address"), QStringLiteral("sales@tarvek-technologies.example")).toString(),
        this);
    // Set before DoModal, which holds this function until the dialog is done.
    dialog.SetNoticeText(word(kWordNotice));
    dialog.DoModal();
}

// As with loading, the question depends only on whether words are loaded, not on whether they were
// changed or saved. An ignored event keeps the window open.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_document.HasWords() &&
        !askOkCancel(this, QStringLiteral("Warning"),
                     QStringLiteral("Unsaved data will be lost on exit.\nSelect OK to continue."), MessageIcon::Warning)) {
        event->ignore();
        return;
    }
    event->accept();
}
