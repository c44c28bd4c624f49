/*
 * A label that opens an address on a left click and changes its look for hovered and visited
 * links. A mouse move starts the hover state and a timer, whose checkHover ends both once the
 * pointer has left. Open hands the address to the installed opener, or to the desktop when there
 * is none. refreshLook alone turns the state flags into font and colour, so it has to follow each
 * change to them.
 */
#include "common/ui/LinkStatic.h"

#include "common/WordSentence.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QTimer>

const QColor CLinkStatic::kLinkColour(0, 0, 140);
const QColor CLinkStatic::kVisitedColour(85, 26, 139);
const QColor CLinkStatic::kHoverColour(255, 0, 0);

namespace {

// The box of a link that could not be opened: no program takes it.
constexpr int kWordCannotOpenLink = 825;
constexpr int kWordNoAssociation = 826;

CLinkStatic::Opener& installedOpener()
{
    // One opener shared by all links and created on first use; while it is empty, openLink goes to
    // the desktop.
    static CLinkStatic::Opener opener;
    return opener;
}

bool openLink(const QUrl& url)
{
    if (installedOpener())
        return installedOpener()(url);
    return QDesktopServices::openUrl(url);
}

}

CLinkStatic::CLinkStatic(const QString& text, QWidget* parent) : QLabel(text, parent), m_hoverTimer(new QTimer(this))
{
    m_hoverTimer->setInterval(kHoverPeriod);
    connect(m_hoverTimer, &QTimer::timeout, this, &CLinkStatic::checkHover);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    refreshLook();
}

void CLinkStatic::SetOpener(Opener opener)
{
    installedOpener() = std::move(opener);
}

void CLinkStatic::SetURL(const QString& url)
{
    m_url = url;
    // Only an empty label takes the address as its text; text already set is kept.
    if (text().isEmpty())
        setText(url);
    setToolTip(url);
    fitSize();
}

void CLinkStatic::SetUnderline(Underline mode)
{
    m_underline = mode;
    refreshLook();
}

void CLinkStatic::SetAutoSize(bool adjustToFit)
{
    m_adjustToFit = adjustToFit;
    fitSize();
}

void CLinkStatic::fitSize()
{
    if (m_adjustToFit)
        adjustSize();
}

void CLinkStatic::refreshLook()
{
    QFont shown = font();
    shown.setUnderline(m_underline == UnderlineAlways || (m_underline == UnderlineHover && m_hovering));
    setFont(shown);
    QPalette shades = palette();
    // Hovering outranks visited, and visited outranks the plain link colour.
    shades.setColor(QPalette::WindowText, m_hovering ? kHoverColour : (m_visited ? kVisitedColour : kLinkColour));
    setPalette(shades);
}

void CLinkStatic::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_hovering) {
        m_hovering = true;
        refreshLook();
        // Started only on entering, since a restart on each move would keep putting the check off.
        m_hoverTimer->start();
    }
    QLabel::mouseMoveEvent(event);
}

void CLinkStatic::checkHover()
{
    // Asks for the real pointer position, so the hover also ends when no further mouse event
    // reaches the label.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    m_hovering = false;
    m_hoverTimer->stop();
    refreshLook();
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    // A button released outside the label opens nothing, so a press can still be called off by
    // moving away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Open();
    QLabel::mouseReleaseEvent(event);
}

void CLinkStatic::Open()
{
    // Both outcomes below then drop the hover look; the next mouse move over the label brings it
    // back.
    m_hovering = false;
    const QString address = m_url.isEmpty() ? text() : m_url;
    // fromUserInput completes an address written without a scheme. Only a successful open marks
    // the link as visited.
    if (openLink(QUrl::fromUserInput(address))) {
        m_visited = true;
        refreshLook();
        return;
    }
    refreshLook();
    QApplication::beep();
    tw::ui::messageService().showMessage(QCoreApplication::applicationName(),
                                         tw::words::WordSentence(tw::words::ProgramWord(kWordCannotOpenLink))
                                             + QStringLiteral("\n\n")
                                             + tw::words::WordSentence(tw::words::ProgramWord(kWordNoAssociation)),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning, this);
}

QString CLinkStatic::ErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31:
        return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        // A number without a case shows itself: 4 gives "Unknown Error (4) occurred."
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}
