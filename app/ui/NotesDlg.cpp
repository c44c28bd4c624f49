/*
 * Shows the job's note text in a small modeless window and writes every edit straight back to the
 * document, so there is no OK or Cancel step. The text is kept as Windows-1252 bytes and converted
 * on the way in and out. The name buttons go through the clipboard and the editor's own paste, so
 * pasted names are stored and limited just like typing. The document is held by reference and must
 * outlive the window.
 */
#include "app/ui/NotesDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/BellvaneApp.h"
#include "correlation/ui/CorrelationView.h"
#include "document/NotePadText.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/docview/Frame.h"
#include "platform/text/Cp1252.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QToolButton>

namespace {

// pinIcon draws with fixed coordinates made for this size: the upright needle ends at y = 15, the
// last row. Another size needs new coordinates.
constexpr int kIconSize = 16;

// The pin standing in the board while pinned, lying beside it while not.
QIcon pinIcon(bool pinned)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 2));
    painter.setBrush(Qt::red);
    if (pinned) {
        painter.drawLine(8, 7, 8, 15);
        painter.drawEllipse(QPoint(8, 5), 4, 4);
    } else {
        painter.drawLine(2, 14, 9, 7);
        painter.drawEllipse(QPoint(11, 5), 4, 4);
    }
    return QIcon(pixmap);
}

}

CNotesDlg::CNotesDlg(CBellvaneDoc& document, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_document(document)
{
    setObjectName(QStringLiteral("CNotesDlg"));
    setModal(false);
    setWindowTitle(AppProductName() + QLatin1Char(' ') + AppWord(kWordCaption));

    m_pin = new QToolButton(this);
    m_pin->setObjectName(QString::number(kPinId));
    m_pin->setAutoRaise(true);
    m_pin->setGeometry(0, 0, kButtonStrip, kButtonStrip);
    connect(m_pin, &QToolButton::clicked, this, [this] { SetPinned(!m_pinned); });
    // Needs m_pin to exist, since it also sets the icon.
    SetPinned(true);
    int left = kButtonStrip + 4;
    // A braced list is evaluated left to right, so the buttons are created in this order; each
    // starts where the one before it ends.
    for (QToolButton* button : {addButton(kFirstNameId, QStringLiteral("1"), 0),
                                addButton(kSecondNameId, QStringLiteral("2"), 1),
                                addButton(kBothNamesId, QStringLiteral("1\u21922"), 2)}) {
        button->move(left, 0);
        left += button->width();
    }

    // The edit is the default control: Enter makes a new line.
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QString::number(kEditId));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (const CNotePadText* notes = m_document.GetNotePad())
        m_edit->setPlainText(tw::text::decodeCp1252(notes->GetText()));
    // Connected only after the stored text is loaded; otherwise opening the pad would count as an
    // edit and mark the job as changed.
    connect(m_edit, &QPlainTextEdit::textChanged, this, &CNotesDlg::onTextEdited);
    m_edit->setFocus();

    // Sizing waits until m_edit exists, because resizeEvent uses it unchecked.
    resize(300, 200);
    if (const QScreen* screen = this->screen()) {
        const QRect desktop = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on an area 1920 wide from 0, a
        // frame 300 wide goes to x = 1620.
        move(desktop.right() + 1 - frameGeometry().width(), desktop.top());
    }
    show();
}

QToolButton* CNotesDlg::addButton(int id, const QString& text, int mode)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(id));
    button->setText(text);
    button->setFixedHeight(kButtonStrip);
    button->setMinimumWidth(kButtonStrip + 4);
    button->adjustSize();
    connect(button, &QToolButton::clicked, this, [this, mode] { PasteIntoNote(mode); });
    return button;
}

// Unpinning does not hide the pad at once; changeEvent reads the flag when the window next loses
// activation.
void CNotesDlg::SetPinned(bool pinned)
{
    m_pinned = pinned;
    m_pin->setIcon(pinIcon(pinned));
}

void CNotesDlg::ShowPad()
{
    show();
    raise();
    activateWindow();
}

void CNotesDlg::PasteIntoNote(int mode)
{
    CBellvaneApp* application = GetBellvaneApp();
    auto* view = application ? qobject_cast<CCorrelationView*>(application->m_pLastCorrelationView.data()) : nullptr;
    const tw::docview::Frame* frame = view ? view->GetParentFrame() : nullptr;
    // Without a usable correlation window the click does nothing, and the clipboard keeps its
    // contents.
    if (!frame || !frame->isEnabled() || !frame->windowTitle().contains(AppWord(kWordCorrelation)))
        return;
    view->CopyPairNamesToClipboard(mode);
    // Inserts at the cursor, replacing any selection, and fires textChanged, which runs
    // onTextEdited.
    m_edit->paste();
}

void CNotesDlg::onTextEdited()
{
    CNotePadText& notes = m_document.EnsureNotePad();
    const QByteArray text = tw::text::encodeCp1252(m_edit->toPlainText());
    notes.SetText(text);
    // The limit counts encoded bytes; a text of exactly kMaxTextLength stays as typed. The blocker
    // keeps setPlainText from calling this slot again.
    if (text.size() > CNotePadText::kMaxTextLength) {
        // What the job file cannot hold is not kept on screen either.
        const QSignalBlocker blocker(m_edit);
        m_edit->setPlainText(tw::text::decodeCp1252(notes.GetText()));
        // setPlainText puts the cursor at the start, so typing would otherwise continue there.
        m_edit->moveCursor(QTextCursor::End);
    }
    // A keystroke is no major operation: it marks the job without the
    // automatic save that those trigger.
    m_document.tw::docview::Document::SetModifiedFlag(true);
}

void CNotesDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Hiding on activation too would hide the pad the note pad command just
    // showed; only losing it hides an unpinned pad.
    if (event->type() == QEvent::ActivationChange && !m_pinned && isVisible() && !isActiveWindow())
        hide();
}

void CNotesDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_edit->setGeometry(0, kButtonStrip, width(), height() - kButtonStrip);
}
