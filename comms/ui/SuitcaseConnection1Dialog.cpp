#include "comms/ui/SuitcaseConnection1Dialog.h"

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

constexpr int kWordTitle = 651;
constexpr int kWordYes = 653;
constexpr int kWordNo = 654;
constexpr int kWordCancel = 448;

QString word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

}

CSuitcaseConnection1Dialog::CSuitcaseConnection1Dialog(const QString& message, QWidget* parent)
    : QDialog(parent)
    , m_result(tw::ui::IDCANCEL)
{
    setWindowTitle(word(kWordTitle));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(320);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* yes = buttons->addButton(word(kWordYes), QDialogButtonBox::YesRole);
    QPushButton* no = buttons->addButton(word(kWordNo), QDialogButtonBox::NoRole);
    QPushButton* cancel = buttons->addButton(word(kWordCancel), QDialogButtonBox::RejectRole);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &CSuitcaseConnection1Dialog::OnYes);
    connect(no, &QPushButton::clicked, this, &CSuitcaseConnection1Dialog::OnNo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_message, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

QString CSuitcaseConnection1Dialog::GetMessageText() const
{
    return m_message->text();
}

void CSuitcaseConnection1Dialog::OnYes()
{
    m_result = tw::ui::IDYES;
    accept();
}

void CSuitcaseConnection1Dialog::OnNo()
{
    m_result = tw::ui::IDNO;
    accept();
}
