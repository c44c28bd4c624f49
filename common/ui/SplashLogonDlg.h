#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
namespace tw::ui {
class WindowTimers;
}

// The start-up splash, shown again as the About box: the product name, a
// second and third line and the maker's notice. Shown with ShowSplash it
// closes itself after its display time. In a program with a logon user store
// whose password file asks for a logon, it shows a logon form instead and
// closes with OK only after a successful logon; without a store every way
// out gives IDOK.
//
// The logon is checked against the password file of the folder that asked
// for it (the current folder): the folder is shown, not typed. The password
// field is masked, never pre-filled, and emptied after every check.
class CSplashLogonDlg : public QDialog
{
    Q_OBJECT

public:
    // The timed splash's display time, in milliseconds.
    static constexpr int kSplashTimeout = 3000;
    static constexpr int kSplashTimer = 0;

    CSplashLogonDlg(const QString& productName, const QString& secondLine, const QString& thirdLine,
                    QWidget* parent = nullptr);
    ~CSplashLogonDlg() override;

    // Runs the dialog as the timed splash; returns the modal result (IDOK,
    // or IDCANCEL when a logon was cancelled).
    int ShowSplash();
    // Runs it untimed, as the About box, which never asks for a logon.
    int DoModal();

    void SetNoticeText(const QString& text);
    void SetWrongPasswordText(const QString& text) { m_wrongPassword = text; }
    void SetUserNotFoundText(const QString& text) { m_userNotFound = text; }
    void SetPasswordFileOpenErrorText(const QString& text) { m_passwordFileOpenError = text; }
    void SetPasswordFileShortText(const QString& text) { m_passwordFileShort = text; }
    void SetPasswordFileHeaderErrorText(const QString& text) { m_passwordFileHeaderError = text; }
    void SetNoPasswordFileText(const QString& text) { m_noPasswordFile = text; }

    // Whether a logon must be made: never without a logon user store.
    virtual bool IsLogonRequired() const;

    // After the dialog ran: whether it asked for a logon, the logon folder
    // and the logged-on user's level.
    bool IsLogonForm() const { return m_logonRequired; }
    QString GetLogonPath() const { return m_logonPath; }
    int GetUserLevel() const { return m_userLevel; }

    // The logon fields, for tests.
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QLineEdit* PasswordEdit() const { return m_passwordEdit; }

    bool IsTimed() const { return m_timed; }
    tw::ui::WindowTimers& Timers() const { return *m_timers; }
    QString NoticeText() const;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // With a logon required: checks the typed logon and ends the dialog on
    // success; a failure is told in a box and the dialog stays open.
    virtual void OnLogon();

    QString m_wrongPassword;
    QString m_userNotFound;
    QString m_passwordFileOpenError;
    QString m_passwordFileShort;
    QString m_passwordFileHeaderError;
    QString m_noPasswordFile;

private:
    void initialise();
    void buildLogonForm();
    void showLogonForm();
    QString logonFailureText(int result) const;

    QString m_productName;
    QString m_secondLine;
    QString m_thirdLine;
    QLabel* m_notice;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton = nullptr;
    QWidget* m_logonForm = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QString m_logonPath;
    int m_userLevel = 0;
    tw::ui::WindowTimers* m_timers;
    bool m_timed = false;
    bool m_aboutBox = false;
    bool m_logonRequired = false;
    bool m_initialised = false;
};
