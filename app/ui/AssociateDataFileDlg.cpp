/*
 * Runs a modal dialog that shows a file name and takes a logger ID for it. DoModal copies the
 * members into the widgets before the event loop starts, and OnOK brings the ID back once it has
 * passed the checks. A refused ID keeps the dialog open, and both refusing and cancelling leave
 * the stored ID as it was.
 */
#include "app/ui/AssociateDataFileDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/LabelledFieldsLayout.h"
#include "document/LoggerRename.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWordDataFile = 159;
constexpr int kWordCaption = 160;
constexpr int kWordLoggerId = 269;
constexpr int kWordEnterId = 119;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

}

CAssociateDataFileDlg::CAssociateDataFileDlg(QWidget* parent)
    : QDialog(parent), m_fileEdit(new QLineEdit(this)), m_idEdit(new QLineEdit(this)), m_fileText(new QLabel(this)),
      m_idText(new QLabel(this))
{
    setObjectName(QString::number(kDialogId));
    m_fileEdit->setReadOnly(true);
    const DialogButtons buttons = LayOutLabelledFields(*this, {{m_fileText, m_fileEdit}, {m_idText, m_idEdit}});
    m_okButton = buttons.ok;
    m_cancelButton = buttons.cancel;
    connect(m_okButton, &QPushButton::clicked, this, &CAssociateDataFileDlg::OnOK);
    // 259 x 47 dialog units.
    resize(460, 90);
}

int CAssociateDataFileDlg::DoModal()
{
    // Has to come before exec, as the constructor leaves the labels, the buttons and both fields
    // without text.
    OnInitDialog();
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CAssociateDataFileDlg::OnInitDialog()
{
    m_fileLabel = AppWord(kWordDataFile);
    m_idLabel = AppWord(kWordLoggerId);
    m_fileText->setText(m_fileLabel);
    m_idText->setText(m_idLabel);
    setWindowTitle(AppWord(kWordCaption));
    m_okButton->setText(AppWord(kWordOk));
    m_cancelButton->setText(AppWord(kWordCancel));
    tw::ui::DataExchange exchange(false);
    exchange.text(m_fileEdit, m_fileName);
    // The ID is kept as Windows-1252 bytes, while the field works on a QString.
    QString id = tw::text::decodeCp1252(m_loggerId);
    exchange.text(m_idEdit, id);
    exchange.maxChars(id, kMaxIdLength);
    // A long path shows its file name rather than its folders.
    m_fileEdit->setCursorPosition(m_fileEdit->text().size());
}

void CAssociateDataFileDlg::OnOK()
{
    tw::ui::DataExchange exchange(true);
    QString typed;
    exchange.text(m_idEdit, typed);
    // Checked before trimming, so blanks around the ID count towards the 8 characters.
    exchange.maxChars(typed, kMaxIdLength);
    if (exchange.failed())
        return;
    const QByteArray id = tw::document::NormaliseTypedLoggerId(tw::text::encodeCp1252(typed.trimmed()));
    // Tested after normalising, because typed text can become empty on the way: blanks alone are
    // trimmed to nothing.
    if (id.isEmpty()) {
        exchange.fail(AppWord(kWordEnterId));
        return;
    }
    // Stored before the dialog closes, so that GetLoggerId has the new ID when DoModal returns
    // IDOK.
    m_loggerId = id;
    accept();
}
