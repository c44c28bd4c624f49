/*
 * Asks one question and records the answer in m_result before the dialog closes. The constructor
 * settles from allowCancel which buttons show and what they say, and reject reads the same flag
 * again to choose between confirming and cancelling.
 */
#include "comms/ui/SuitcaseConnection2Dialog.h"

#include "comms/ui/QuestionLayout.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWordTitle = 652;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

}

CSuitcaseConnection2Dialog::CSuitcaseConnection2Dialog(const QString& message, bool allowCancel, QWidget* parent)
    : QDialog(parent)
    , m_allowCancel(allowCancel)
    , m_result(tw::ui::IDCANCEL)
{
    setWindowTitle(DialogWord(kWordTitle));
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(DialogWord(kWordOk), QDialogButtonBox::AcceptRole);
    // Without a way out the one button left confirms.
    m_cancel = buttons->addButton(DialogWord(allowCancel ? kWordCancel : kWordOk), QDialogButtonBox::RejectRole);
    // Both buttons exist in either mode, so the accessors return real buttons. Without cancel, the
    // one left visible is wired to reject, which then acts as OnOK.
    m_ok->setVisible(allowCancel);
    (allowCancel ? m_ok : m_cancel)->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CSuitcaseConnection2Dialog::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CSuitcaseConnection2Dialog::reject);

    m_message = LayOutQuestion(*this, QStyle::SP_MessageBoxInformation, message, buttons);
}

QString CSuitcaseConnection2Dialog::GetMessageText() const
{
    return m_message->text();
}

void CSuitcaseConnection2Dialog::OnOK()
{
    m_result = tw::ui::IDOK;
    accept();
}

void CSuitcaseConnection2Dialog::reject()
{
    // Escape and the close box arrive here without a button click, so the flag is tested here.
    // OnOK closes through accept and does not come back to this method.
    if (!m_allowCancel) {
        OnOK();
        return;
    }
    m_result = tw::ui::IDCANCEL;
    QDialog::reject();
}
