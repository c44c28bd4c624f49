#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CMainFrame;
class CSystemSettings;
class CTranslatorDoc;
class CUserLogon;
class CWordTable;

// The translator program: its settings module, logon user store and word
// table, its one document and window, and the start-up that lets the
// program run only after a logon when the password file asks for one, and
// then only for a user whose level holds the translator's right.
class CTranslatorApp
{
public:
    static constexpr char kTitle[] = "Tarvek Translator";
    // The document template's resources, the frame's icon among them.
    static constexpr int kResourceId = 128;
    static constexpr char kWordFileBaseName[] = "gnrlword";
    static constexpr int kWordCount = 764;
    static constexpr int kWordNoRightCaption = 746;
    static constexpr int kWordNoRight = 747;

    CTranslatorApp();
    ~CTranslatorApp();

    CTranslatorApp(const CTranslatorApp&) = delete;
    CTranslatorApp& operator=(const CTranslatorApp&) = delete;

    // Builds everything and shows the window; false when the program is to
    // end at once (logon cancelled, or the user lacks the right).
    bool InitInstance();
    void OnAppAbout();

    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    CTranslatorDoc& GetDocument() const { return *m_document; }
    CSystemSettings& GetSettings() const { return *m_settings; }
    CUserLogon& GetUserLogon() const { return *m_userLogon; }

private:
    std::unique_ptr<CSystemSettings> m_settings;
    std::unique_ptr<CUserLogon> m_userLogon;
    std::unique_ptr<CWordTable> m_words;
    std::unique_ptr<CTranslatorDoc> m_document;
    std::unique_ptr<CMainFrame> m_mainFrame;
};

QString GetProgramVersion();
