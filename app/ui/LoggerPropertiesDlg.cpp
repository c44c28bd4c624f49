/*
 * Offers the logger IDs of a document's logger map in a combo box and keeps the text showing there
 * as the chosen ID. The constructor builds the widgets, then runs OnInitDialog for the texts and
 * the list, so the dialog is complete before DoModal. IDs are decoded from Cp1252 bytes for
 * display and encoded back in done, which OK and Cancel both reach.
 */
#include "app/ui/LoggerPropertiesDlg.h"

#include "app/ui/AppWords.h"
#include "document/LoggerMap.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWordLabel = 231;
constexpr int kWordCaption = 205;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

}

CLoggerPropertiesDlg::CLoggerPropertiesDlg(CBellvaneDoc* document, QWidget* parent)
    : QDialog(parent), m_loggers(new QComboBox(this)), m_label(new QLabel(this)), m_document(document),
      m_ok(new QPushButton(this)), m_cancel(new QPushButton(this))
{
    setObjectName(QString::number(kDialogId));
    m_loggers->setObjectName(QString::number(kLoggerListId));
    m_loggers->setEditable(false);
    m_loggers->setMinimumContentsLength(8);
    m_label->setObjectName(QString::number(kLabelId));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setBuddy(m_loggers);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_loggers, 0, 1);
    // The button column spans both rows; the empty second row takes spare height, so the label and
    // list stay at the top.
    layout->addLayout(buttons, 0, 2, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    OnInitDialog();
}

void CLoggerPropertiesDlg::OnInitDialog()
{
    m_label->setText(AppWord(kWordLabel));
    m_ok->setText(AppWord(kWordOk));
    m_cancel->setText(AppWord(kWordCancel));
    setWindowTitle(AppWord(kWordCaption));
    QStringList ids;
    // Without a document the list stays empty.
    if (m_document) {
        for (const QByteArray& id : m_document->GetLoggerMap().GetStoredIds())
            ids << tw::text::decodeCp1252(id);
    }
    // Sorted as text, as a sorted list box keeps them: "10" before "9".
    std::sort(ids.begin(), ids.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_loggers->addItems(ids);
    // A combo box selects the first item added to it when empty, so the selection is cleared after
    // filling; currentText is then empty until a choice is made.
    m_loggers->setCurrentIndex(-1);
}

int CLoggerPropertiesDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CLoggerPropertiesDlg::done(int result)
{
    // Stored before the base call, which closes the dialog and sends its finished signals, so
    // their handlers already see the new ID.
    m_loggerId = tw::text::encodeCp1252(m_loggers->currentText());
    QDialog::done(result);
}
