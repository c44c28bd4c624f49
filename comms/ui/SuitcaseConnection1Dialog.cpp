/*
 * Asks a question with three answers and records which was chosen in m_result. The accepted or
 * rejected state alone cannot tell Yes from No, since both accept the dialog.
 */
#include "comms/ui/SuitcaseConnection1Dialog.h"

#include "comms/ui/QuestionLayout.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kWordTitle = 651;
constexpr int kWordYes = 653;
constexpr int kWordNo = 654;
constexpr int kWordCancel = 448;

}

CSuitcaseConnection1Dialog::CSuitcaseConnection1Dialog(const QString& message, QWidget* parent)
    : QDialog(parent)
    , m_result(tw::ui::IDCANCEL)
{
    setWindowTitle(DialogWord(kWordTitle));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* yes = buttons->addButton(DialogWord(kWordYes), QDialogButtonBox::YesRole);
    QPushButton* no = buttons->addButton(DialogWord(kWordNo), QDialogButtonBox::NoRole);
    QPushButton* cancel = buttons->addButton(DialogWord(kWordCancel), QDialogButtonBox::RejectRole);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &CSuitcaseConnection1Dialog::OnYes);
    connect(no, &QPushButton::clicked, this, &CSuitcaseConnection1Dialog::OnNo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Called once the buttons exist, as it places them; the returned label is kept for
    // GetMessageText.
    m_message = LayOutQuestion(*this, QStyle::SP_MessageBoxQuestion, message, buttons);
}

QString CSuitcaseConnection1Dialog::GetMessageText() const
{
    return m_message->text();
}

void CSuitcaseConnection1Dialog::OnYes()
{
    // The answer is stored before accept(), so it is already in place when the dialog's finishing
    // signals are sent.
    m_result = tw::ui::IDYES;
    accept();
}

// No is a real answer, not a dismissal, so it accepts the dialog as Yes does.
void CSuitcaseConnection1Dialog::OnNo()
{
    m_result = tw::ui::IDNO;
    accept();
}
