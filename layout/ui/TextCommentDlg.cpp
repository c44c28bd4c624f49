/*
 * Edits a comment's text and its angle through the public members m_text and m_orientation. The
 * caller sets them, exec() copies them into the controls, and the results are read back from the
 * same members. The text is written back only when accept() has managed to encode it, while the
 * angle follows the list at each selection.
 */
#include "layout/ui/TextCommentDlg.h"

#include "layout/ui/LayoutWords.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CTextCommentDlg::CTextCommentDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CTextCommentDlg"));
    setWindowTitle(LayoutWord(kWordCaption));
    auto* layout = new QVBoxLayout(this);
    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("257"));
    layout->addWidget(m_textEdit);
    layout->addWidget(new QLabel(LayoutWord(kWordOrientation), this));
    m_orientationList = new QComboBox(this);
    m_orientationList->setObjectName(QStringLiteral("1285"));
    m_orientationList->addItem(LayoutWord(kWordHorizontal), 0);
    m_orientationList->addItem(LayoutWord(kWordVertical) + QStringLiteral(" (90\u00b0)"), 90);
    m_orientationList->addItem(LayoutWord(kWordVertical) + QStringLiteral(" (270\u00b0)"), 270);
    // Adds 0 to 355 in steps of 5 at indexes 3 to 74, after the three named items. The values 0,
    // 90 and 270 are therefore in the list twice.
    for (int degrees = 0; degrees < 360; degrees += 5)
        m_orientationList->addItem(QStringLiteral("%1\u00b0").arg(degrees), degrees);
    layout->addWidget(m_orientationList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LayoutWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(LayoutWord(kWordCancel));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextCommentDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the items are added, because adding the first one already changes the
    // current index and would overwrite m_orientation.
    connect(m_orientationList, &QComboBox::currentIndexChanged, this, &CTextCommentDlg::OnOrientationChanged);
    resize(360, 240);
}

void CTextCommentDlg::OnInitDialog()
{
    m_textEdit->setPlainText(tw::text::decodeCp1252(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The three named items win over the angle items of the same value.
    int selected = -1;
    // Stops at the first match: 90 selects index 1 and not index 21, while 45 selects index 12.
    for (int index = 0; index < m_orientationList->count() && selected < 0; ++index) {
        if (m_orientationList->itemData(index).toInt() == m_orientation)
            selected = index;
    }
    // An angle that is not in the list, such as 47, leaves nothing selected.
    // OnOrientationChanged() ignores the index -1, so m_orientation keeps 47 unless the user picks
    // an item.
    m_orientationList->setCurrentIndex(selected);
}

int CTextCommentDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CTextCommentDlg::OnOrientationChanged(int index)
{
    if (index >= 0)
        m_orientation = m_orientationList->itemData(index).toInt();
}

bool CTextCommentDlg::EncodeCommentText(const QString& text, QByteArray& bytes)
{
    QString lines = text;
    // Reduces CR LF to LF first; otherwise an existing CR LF would turn into CR CR LF. Each line
    // break then counts as two bytes towards the limit.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray encoded = tw::text::encodeCp1252(lines);
    // A character the encoding lacks comes back as '?': refused, not saved
    // as a question mark.
    if (tw::text::decodeCp1252(encoded) != lines || encoded.size() > kMaxTextBytes)
        return false;
    bytes = encoded;
    return true;
}

// A refused text leaves the dialog open with the typed text in place and m_text unchanged.
void CTextCommentDlg::accept()
{
    QByteArray text;
    if (!EncodeCommentText(m_textEdit->toPlainText(), text)) {
        tw::ui::messageService().showMessage(
            LayoutWord(kWordError),
            tw::text::decodeCp1252(tw::text::formatChecked(LayoutWordBytes(kWordTextRefused), {kMaxTextBytes})),
            tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error, this);
        return;
    }
    m_text = text;
    QDialog::accept();
}
