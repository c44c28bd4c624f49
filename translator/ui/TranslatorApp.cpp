/*
 * Starts the translator and owns its long-lived objects. InitInstance creates the settings, the
 * logon user store and the word table, publishes each through its global setter, then builds the
 * document and the window that works on it. The window is shown before the splash dialog, which
 * may turn out to be a logon form; a cancelled logon or a missing right makes InitInstance return
 * false. The destructor withdraws the published pointers again.
 */
#include "translator/ui/TranslatorApp.h"

#include "common/ResourceIcon.h"
#include "common/UserLogon.h"
#include "common/WordTable.h"
#include "common/ui/SplashLogonDlg.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowPlacement.h"
#include "translator/SystemSettings.h"
#include "translator/TranslatorDoc.h"
#include "translator/ui/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QDir>

namespace {

// Words of the logon messages and the notice line.
constexpr int kWordNotice = 208;
constexpr int kWordWrongPassword = 213;
constexpr int kWordUserNotFound = 214;
constexpr int kWordFileOpenError = 215;
constexpr int kWordFileShort = 216;
constexpr int kWordHeaderError = 217;
constexpr int kWordNoPasswordFile = 218;

// Serves both the start-up splash and the about box, so the two show the same texts. The word
// table must exist by then; the caller decides how the dialog is run.
std::unique_ptr<CSplashLogonDlg> makeSplash(const CWordTable& words)
{
    auto splash = std::make_unique<CSplashLogonDlg>(QString::fromLatin1(CTranslatorApp::kTitle), GetProgramVersion(),
                                                    QString());
    splash->SetNoticeText(words.GetDisplayString(kWordNotice));
    splash->SetWrongPasswordText(words.GetDisplayString(kWordWrongPassword));
    splash->SetUserNotFoundText(words.GetDisplayString(kWordUserNotFound));
    splash->SetPasswordFileOpenErrorText(words.GetDisplayString(kWordFileOpenError));
    splash->SetPasswordFileShortText(words.GetDisplayString(kWordFileShort));
    splash->SetPasswordFileHeaderErrorText(words.GetDisplayString(kWordHeaderError));
    splash->SetNoPasswordFileText(words.GetDisplayString(kWordNoPasswordFile));
    return splash;
}

}

QString GetProgramVersion()
{
    return QStringLiteral("V4.61.9.4");
}

// Constructor and destructor are defined here because the header only forward-declares the types
// held by unique_ptr, and deleting them needs the complete types.
CTranslatorApp::CTranslatorApp() = default;

CTranslatorApp::~CTranslatorApp()
{
    // The window goes first because it was given the document and the settings. Each global
    // pointer is cleared before its object is destroyed, so nobody can fetch a dangling one in
    // between. The document is released last, with the members, and so outlives the window.
    m_mainFrame.reset();
    SetWordTable(nullptr);
    m_words.reset();
    SetSystemSettings(nullptr);
    m_settings.reset();
    SetUserLogon(nullptr);
    m_userLogon.reset();
}

bool CTranslatorApp::InitInstance()
{
    tw::ui::WindowPlacement::install();
    QApplication::setWindowIcon(ResourceIcon(QStringLiteral("translator"), kResourceId));
    m_settings = std::make_unique<CSystemSettings>();
    SetSystemSettings(m_settings.get());
    m_userLogon = std::make_unique<CUserLogon>();
    SetUserLogon(m_userLogon.get());
    // A missing word file leaves every numbered text "*****". Loading it from
    // the program's folder makes that folder current; the logon and the
    // suite's configuration belong to the folder the program was started in,
    // so that one becomes current again.
    const QString startFolder = QDir::currentPath();
    m_words = std::make_unique<CWordTable>();
    m_words->Load({{QString::fromLatin1(kWordFileBaseName), 0, kWordCount}});
    QDir::setCurrent(startFolder);
    SetWordTable(m_words.get());
    m_settings->Load();

    m_document = std::make_unique<CTranslatorDoc>();
    m_mainFrame = std::make_unique<CMainFrame>(*m_document, m_settings.get());
    QObject::connect(m_mainFrame->AboutAction(), &QAction::triggered, [this] { OnAppAbout(); });
    m_mainFrame->show();

    const std::unique_ptr<CSplashLogonDlg> splash = makeSplash(*m_words);
    if (splash->ShowSplash() == tw::ui::IDCANCEL)
        return false;
    // When the dialog was no logon form there is no user level to check: the program runs without
    // a rights test, and the database path is not set here.
    if (!splash->IsLogonForm())
        return true;
    const QString logonFolder = splash->GetLogonPath();
    // The order matters: the right is asked for only once the rights were loaded. A failed load
    // and a right of 0 end the same way, with one message and no program.
    if (!m_userLogon->LoadModuleRights(logonFolder, splash->GetUserLevel()) ||
        m_userLogon->GetModuleRight(CUserLogon::kTranslatorModule, 0) == 0) {
        tw::ui::messageService().showMessage(m_words->GetDisplayString(kWordNoRightCaption),
                                             m_words->GetDisplayString(kWordNoRight), tw::ui::MessageButtons::Ok,
                                             tw::ui::MessageIcon::Error, nullptr);
        return false;
    }
    m_settings->SetDatabasePath(logonFolder);
    return true;
}

void CTranslatorApp::OnAppAbout()
{
    const std::unique_ptr<CSplashLogonDlg> about = makeSplash(*m_words);
    about->DoModal();
}
