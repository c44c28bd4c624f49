#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
namespace tw::ui {
class WindowTimers;
}

// The start-up splash, shown again as the About box: the product name, a
// second and third line and the maker's notice. Shown with ShowSplash it
// closes itself after its display time. A program with a logon user store
// asks for a logon in it instead; this program has none, so every way out
// gives IDOK.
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
    // Runs it untimed, as the About box.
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

    bool IsTimed() const { return m_timed; }
    tw::ui::WindowTimers& Timers() const { return *m_timers; }
    QString NoticeText() const;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // With a logon required: checks the typed logon and ends the dialog on
    // success. The program without a logon user store has nothing to check.
    virtual void OnLogon();

    QString m_wrongPassword;
    QString m_userNotFound;
    QString m_passwordFileOpenError;
    QString m_passwordFileShort;
    QString m_passwordFileHeaderError;
    QString m_noPasswordFile;

private:
    void initialise();

    QString m_productName;
    QString m_secondLine;
    QString m_thirdLine;
    QLabel* m_notice;
    QPushButton* m_okButton;
    tw::ui::WindowTimers* m_timers;
    bool m_timed = false;
    bool m_logonRequired = false;
    bool m_initialised = false;
};
