/*
 * Edits three public values that the caller sets before DoModal. DoModal has OnInitDialog copy
 * them into the widgets and then runs the dialog; OnOK checks the ID, the site text and the serial
 * number in that order and writes them back together once all have passed. A refusal keeps the
 * dialog open, and both a refusal and a cancel leave the values as they were. Texts are CP1252
 * bytes in the members and QString in the widgets.
 */
#include "app/ui/EditLoggerPropertiesDlg.h"

#include "app/ui/AppWords.h"
#include "common/AppSettings.h"
#include "document/LoggerHeader.h"
#include "document/LoggerRename.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kWordCaption = 205;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;
constexpr int kWordLoggerId = 231;
constexpr int kWordSite = 270;
constexpr int kWordSerialNumber = 210;
constexpr int kWordEnterId = 119;
constexpr int kWordIdTaken = 727;
constexpr int kAdvancedMode = 1;

}

CEditLoggerPropertiesDlg::CEditLoggerPropertiesDlg(QWidget* parent)
    : QDialog(parent), m_idEdit(new QLineEdit(this)), m_siteEdit(new QPlainTextEdit(this)),
      m_serialEdit(new QLineEdit(this))
{
    setObjectName(QString::number(kDialogId));
    // The ID box can limit its own length; QPlainTextEdit has no such setting, so OnOK checks the
    // site's length itself.
    m_idEdit->setMaxLength(CLoggerHeader::kIdLength);
    m_serialEdit->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setText(AppWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(AppWord(kWordCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditLoggerPropertiesDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    const auto label = [this](int word, Qt::Alignment vertical) {
        auto* text = new QLabel(AppWord(word), this);
        text->setAlignment(Qt::AlignRight | vertical);
        return text;
    };
    layout->addWidget(label(kWordLoggerId, Qt::AlignVCenter), 0, 0);
    layout->addWidget(m_idEdit, 0, 1);
    layout->addWidget(label(kWordSite, Qt::AlignTop), 1, 0);
    layout->addWidget(m_siteEdit, 1, 1);
    layout->addWidget(label(kWordSerialNumber, Qt::AlignVCenter), 2, 0);
    layout->addWidget(m_serialEdit, 2, 1);
    layout->addWidget(buttons, 0, 2, 3, 1);
    layout->setColumnStretch(1, 1);
    // 235 x 92 dialog units.
    resize(470, 200);
}

int CEditLoggerPropertiesDlg::DoModal()
{
    // The values arrive after construction, so the widgets can only be filled here, and it must
    // happen before exec shows them.
    OnInitDialog();
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CEditLoggerPropertiesDlg::OnInitDialog()
{
    setWindowTitle(AppWord(kWordCaption));
    m_idEdit->setText(tw::text::decodeCp1252(m_loggerId));
    // The site's lines are separated by CR; the edit shows them as lines.
    m_siteEdit->setPlainText(tw::text::decodeCp1252(m_siteText).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    m_serialEdit->setText(QString::number(m_serialNumber));
    // Replaces the read-only state set in the constructor, so a mode changed in the options counts
    // the next time DoModal runs.
    m_serialEdit->setReadOnly(GetAppSettings()->softwareMode != kAdvancedMode);
}

void CEditLoggerPropertiesDlg::Refuse(const QString& text, QWidget* control)
{
    tw::ui::messageService().showMessage(QString(), text, tw::ui::MessageButtons::Ok,
                                         tw::ui::MessageIcon::Warning, this);
    control->setFocus(Qt::OtherFocusReason);
}

void CEditLoggerPropertiesDlg::OnOK()
{
    // Trimming and normalising come before the tests, so an entry of nothing but spaces is refused
    // as empty, and the form compared with other loggers is the one stored.
    const QByteArray id = tw::document::NormaliseTypedLoggerId(tw::text::encodeCp1252(m_idEdit->text().trimmed()));
    if (id.isEmpty())
        return Refuse(AppWord(kWordEnterId), m_idEdit);
    // The question is asked even when the ID was not changed, so the callback has to leave out the
    // logger being edited; otherwise OK would be refused for its own ID.
    if (m_idTaken && m_idTaken(id)) {
        return Refuse(AppSentence(kWordIdTaken, tw::text::decodeCp1252(id)), m_idEdit);
    }
    QString site = m_siteEdit->toPlainText();
    // Each line break counts as one character, as does the CR that replaces it below: two lines of
    // 64 characters make 64 + 1 + 64 = 129, one over the limit of 128.
    if (site.size() > CLoggerHeader::kSiteTextLength) {
        return Refuse(tw::ui::DataExchange::standardText(tw::ui::DataExchange::Check::MaxChars,
                                                         {QString::number(CLoggerHeader::kSiteTextLength)}),
                      m_siteEdit);
    }
    // The number is read into a local, so a failed exchange leaves the member alone. A read-only
    // box goes through the same check.
    unsigned serial = m_serialNumber;
    tw::ui::DataExchange exchange(true);
    exchange.text(m_serialEdit, serial);
    exchange.minMaxUnsigned(serial, 0, kMaxSerialNumber);
    if (exchange.failed())
        return;
    m_loggerId = id;
    m_siteText = tw::text::encodeCp1252(site.replace(QLatin1Char('\n'), QLatin1Char('\r')));
    m_serialNumber = serial;
    accept();
}
