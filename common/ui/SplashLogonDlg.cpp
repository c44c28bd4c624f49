#include "common/ui/SplashLogonDlg.h"

#include "platform/ui/MessageService.h"
#include "platform/ui/WindowTimers.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Left edge of the painted titles, right of the picture area.
constexpr int kTitleLeft = 16;
constexpr int kTitleBand = 80;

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    layout->addLayout(buttons);
    resize(420, 180);
    connect(m_okButton, &QPushButton::clicked, this, &CSplashLogonDlg::accept);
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
    m_timed = true;
    return exec();
}

int CSplashLogonDlg::DoModal()
{
    m_timed = false;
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

bool CSplashLogonDlg::IsLogonRequired() const
{
    return false;
}

void CSplashLogonDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised)
        initialise();
}

void CSplashLogonDlg::initialise()
{
    m_initialised = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_logonRequired = IsLogonRequired();
    if (m_logonRequired)
        m_timed = false;
    if (m_timed)
        m_timers->setTimer(kSplashTimer, kSplashTimeout);
    m_okButton->setDefault(m_logonRequired);
}

void CSplashLogonDlg::OnLogon()
{
}

void CSplashLogonDlg::accept()
{
    if (!m_logonRequired) {
        m_timers->killTimer(kSplashTimer);
        done(tw::ui::IDOK);
        return;
    }
    OnLogon();
}

void CSplashLogonDlg::reject()
{
    m_timers->killTimer(kSplashTimer);
    done(m_logonRequired ? tw::ui::IDCANCEL : tw::ui::IDOK);
}

void CSplashLogonDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setFont(arial(30, true));
    const QRect name(kTitleLeft, 5, width() - kTitleLeft, 34);
    painter.setPen(Qt::white);
    painter.drawText(name.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, m_productName);
    painter.setPen(Qt::black);
    painter.drawText(name, Qt::AlignLeft | Qt::AlignTop, m_productName);
    painter.setFont(arial(18, false));
    painter.drawText(QRect(kTitleLeft, 35, width() - kTitleLeft, 20), Qt::AlignLeft | Qt::AlignTop, m_secondLine);
    painter.setFont(arial(16, false));
    painter.drawText(QRect(kTitleLeft, 55, width() - kTitleLeft, 20), Qt::AlignLeft | Qt::AlignTop, m_thirdLine);
}
