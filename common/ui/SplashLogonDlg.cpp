/*
 * One dialog that serves as timed splash screen, About box and logon prompt. ShowSplash and
 * DoModal only set flags and run the dialog; the first showEvent calls initialise, which decides
 * from those flags and the password file whether a logon is needed. Without one, OK, closing and
 * the timeout all give IDOK. With one, the splash timer is not started, accept goes through
 * OnLogon, which closes the dialog only when the store reports the user as found, and reject gives
 * IDCANCEL.
 */
#include "common/ui/SplashLogonDlg.h"

#include "common/UserLogon.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowTimers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Left edge of the painted titles, right of the picture area.
constexpr int kTitleLeft = 16;
// Room the layout leaves for the three painted lines, the last of which ends at 55 + 20 = 75.
constexpr int kTitleBand = 80;
// Longest path the logon folder field shows.
constexpr int kFolderLimit = 260;

// Overwrites a password's bytes before they are let go.
void wipe(QByteArray& bytes)
{
    // Filling has to come first: clear alone would release the buffer with the password still in
    // it.
    bytes.fill('\0');
    bytes.clear();
}

QFont arial(int pixelHeight, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

}

CSplashLogonDlg::CSplashLogonDlg(const QString& productName, const QString& secondLine, const QString& thirdLine,
                                 QWidget* parent)
    : QDialog(parent),
      m_productName(productName),
      m_secondLine(secondLine),
      m_thirdLine(thirdLine),
      m_notice(new QLabel(this)),
      m_okButton(new QPushButton(QStringLiteral("OK"), this)),
      m_timers(new tw::ui::WindowTimers(this))
{
    setWindowTitle(productName);
    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(kTitleBand);
    m_notice->setWordWrap(true);
    layout->addWidget(m_notice);
    buildLogonForm();
    layout->addWidget(m_logonForm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    // Only a logon can be cancelled: it ends the program.
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->hide();
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    resize(420, 180);
    connect(m_okButton, &QPushButton::clicked, this, &CSplashLogonDlg::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CSplashLogonDlg::reject);
    connect(m_timers, &tw::ui::WindowTimers::tick, this, [this](int number) {
        if (number == kSplashTimer) {
            m_timers->killTimer(kSplashTimer);
            done(tw::ui::IDOK);
        }
    });
}

CSplashLogonDlg::~CSplashLogonDlg() = default;

int CSplashLogonDlg::ShowSplash()
{
    // Only a wish: initialise clears it when a logon is required, so that the prompt does not time
    // out.
    m_timed = true;
    return exec();
}

int CSplashLogonDlg::DoModal()
{
    // The About box: the user is already logged on.
    m_timed = false;
    // Makes initialise skip the password file check, so no logon is asked for and the store's own
    // flag stays untouched.
    m_aboutBox = true;
    return exec();
}

void CSplashLogonDlg::SetNoticeText(const QString& text)
{
    m_notice->setText(text);
}

QString CSplashLogonDlg::NoticeText() const
{
    return m_notice->text();
}

void CSplashLogonDlg::buildLogonForm()
{
    m_logonForm = new QWidget(this);
    auto* form = new QFormLayout(m_logonForm);
    form->setContentsMargins(0, 0, 0, 0);
    m_nameEdit = new QLineEdit(m_logonForm);
    m_nameEdit->setMaxLength(CUserLogon::kUserNameLimit);
    m_passwordEdit = new QLineEdit(m_logonForm);
    m_passwordEdit->setMaxLength(CUserLogon::kPasswordLimit);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_folderEdit = new QLineEdit(m_logonForm);
    m_folderEdit->setMaxLength(kFolderLimit);
    m_folderEdit->setReadOnly(true);
    form->addRow(QStringLiteral("User name:"), m_nameEdit);
    form->addRow(QStringLiteral("Password:"), m_passwordEdit);
    form->addRow(QStringLiteral("Logon folder:"), m_folderEdit);
    m_logonForm->hide();
}

bool CSplashLogonDlg::IsLogonRequired() const
{
    if (!GetUserLogon())
        return false;
    return CUserLogon::PasswordFileRequiresLogon(QString());
}

void CSplashLogonDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; placing it, starting the timer and trying a command
    // line logon belong to the first time only.
    if (!m_initialised)
        initialise();
}

// Runs at the first show, not in the constructor, because m_timed and m_aboutBox are set in
// between.
void CSplashLogonDlg::initialise()
{
    m_initialised = true;
    // The top left corner is the screen's centre minus the dialog's own: on a 1920 by 1040 area at
    // the origin, (959, 519) - (209, 89) puts a 420 by 180 dialog at (750, 430).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_logonRequired = !m_aboutBox && IsLogonRequired();
    if (CUserLogon* store = GetUserLogon(); store && !m_aboutBox)
        store->SetLogonRequired(m_logonRequired);
    if (m_logonRequired)
        m_timed = false;
    if (m_timed)
        m_timers->setTimer(kSplashTimer, kSplashTimeout);
    m_okButton->setDefault(m_logonRequired);
    if (m_logonRequired)
        showLogonForm();
}

void CSplashLogonDlg::showLogonForm()
{
    // Fixed here, so that a later change of the current folder does not move the logon away from
    // the folder shown.
    m_logonPath = QDir::currentPath();
    m_folderEdit->setText(QDir::toNativeSeparators(m_logonPath));
    m_logonForm->show();
    m_cancelButton->show();
    resize(width(), sizeHint().height());
    m_nameEdit->setFocus();
    // A logon given on the command line is tried at once.
    CUserLogon::LogonArguments given = GetUserLogon()->ParseLogonArguments(QCoreApplication::arguments());
    if (given.userName) {
        m_nameEdit->setText(tw::text::decodeCp1252(*given.userName));
        if (given.password)
            m_passwordEdit->setText(QString::fromUtf8(*given.password));
        // Queued, because this still runs inside showEvent: the logon, which may close the dialog,
        // waits until control is back in the event loop.
        QMetaObject::invokeMethod(this, &CSplashLogonDlg::accept, Qt::QueuedConnection);
    }
    if (given.password)
        wipe(*given.password);
}

void CSplashLogonDlg::OnLogon()
{
    CUserLogon* store = GetUserLogon();
    const QString name = m_nameEdit->text();
    QByteArray password = m_passwordEdit->text().toUtf8();
    // The field is emptied on every attempt, so after a failure or a missing name the password has
    // to be typed again.
    m_passwordEdit->clear();
    if (!store || name.isEmpty() || password.isEmpty()) {
        wipe(password);
        return;
    }
    const int result = store->Logon(m_logonPath, tw::text::encodeCp1252(name), password);
    wipe(password);
    if (result == CUserLogon::kFound) {
        m_userLevel = store->GetUserLevel();
        done(tw::ui::IDOK);
        return;
    }
    // A password file that could not be read at all is named, with why.
    QString text = logonFailureText(result);
    if (!store->GetFileRefusal().isEmpty())
        text += QLatin1Char(' ') + store->GetFileRefusal();
    // The dialog stays open after the message, ready for another attempt.
    tw::ui::messageService().showMessage(windowTitle(), text, tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error,
                                         this);
}

QString CSplashLogonDlg::logonFailureText(int result) const
{
    switch (result) {
    case CUserLogon::kWrongPassword:
        return m_wrongPassword;
    case CUserLogon::kNoPasswordFile:
        return m_noPasswordFile;
    case CUserLogon::kHeaderError:
        return m_passwordFileHeaderError;
    case CUserLogon::kFileShort:
        return m_passwordFileShort;
    case CUserLogon::kOpenError:
        return m_passwordFileOpenError;
    default:
        return m_userNotFound;
    }
}

void CSplashLogonDlg::accept()
{
    if (!m_logonRequired) {
        m_timers->killTimer(kSplashTimer);
        done(tw::ui::IDOK);
        return;
    }
    // Closing is left to OnLogon, so OK with a wrong password keeps the dialog open.
    OnLogon();
}

void CSplashLogonDlg::reject()
{
    m_timers->killTimer(kSplashTimer);
    // Escape and the window's close button arrive here too. Leaving a splash or About box early
    // refuses nothing, so it counts as OK.
    done(m_logonRequired ? tw::ui::IDCANCEL : tw::ui::IDOK);
}

void CSplashLogonDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setFont(arial(30, true));
    const QRect name(kTitleLeft, 5, width() - kTitleLeft, 34);
    painter.setPen(Qt::white);
    // The white copy, one pixel down and right, must be drawn before the black one, which then
    // covers all but its edge.
    painter.drawText(name.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, m_productName);
    painter.setPen(Qt::black);
    painter.drawText(name, Qt::AlignLeft | Qt::AlignTop, m_productName);
    painter.setFont(arial(18, false));
    painter.drawText(QRect(kTitleLeft, 35, width() - kTitleLeft, 20), Qt::AlignLeft | Qt::AlignTop, m_secondLine);
    painter.setFont(arial(16, false));
    painter.drawText(QRect(kTitleLeft, 55, width() - kTitleLeft, 20), Qt::AlignLeft | Qt::AlignTop, m_thirdLine);
}
