#include "comms/ui/SuitcaseConnection2Dialog.h"

#include "document/ModelServices.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kWordTitle = 652;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

QString word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

}

CSuitcaseConnection2Dialog::CSuitcaseConnection2Dialog(const QString& message, bool allowCancel, QWidget* parent)
    : QDialog(parent)
    , m_allowCancel(allowCancel)
    , m_result(tw::ui::IDCANCEL)
{
    setWindowTitle(word(kWordTitle));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(320);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(word(kWordOk), QDialogButtonBox::AcceptRole);
    // Without a way out the one button left confirms.
    m_cancel = buttons->addButton(word(allowCancel ? kWordCancel : kWordOk), QDialogButtonBox::RejectRole);
    m_ok->setVisible(allowCancel);
    (allowCancel ? m_ok : m_cancel)->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CSuitcaseConnection2Dialog::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CSuitcaseConnection2Dialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_message, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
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
    if (!m_allowCancel) {
        OnOK();
        return;
    }
    m_result = tw::ui::IDCANCEL;
    QDialog::reject();
}
