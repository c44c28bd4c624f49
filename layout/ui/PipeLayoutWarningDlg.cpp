/*
 * Shows a message with a check box that mirrors the multiplePathWarnings setting. exec() loads the
 * box from the settings before the dialog opens, and accept() stores it and saves the
 * configuration before the dialog closes. Leaving by any way other than OK does not reach
 * accept(), so the setting stays as it was.
 */
#include "layout/ui/PipeLayoutWarningDlg.h"

#include "common/AppSettings.h"
#include "layout/ui/LayoutWords.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CPipeLayoutWarningDlg::CPipeLayoutWarningDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CPipeLayoutWarningDlg"));
    setWindowTitle(LayoutWord(kWordCaption));
    auto* layout = new QVBoxLayout(this);
    auto* messageRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("1258"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    messageRow->addWidget(icon);
    auto* message = new QLabel(LayoutWord(kWordMessage), this);
    message->setObjectName(QStringLiteral("1257"));
    message->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    messageRow->addWidget(message, 1);
    layout->addLayout(messageRow);
    m_showAgain = new QCheckBox(LayoutWord(kWordShowAgain), this);
    m_showAgain->setObjectName(QStringLiteral("1256"));
    layout->addWidget(m_showAgain);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LayoutWord(kWordOk));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPipeLayoutWarningDlg::accept);
}

// Without settings the box starts unchecked.
void CPipeLayoutWarningDlg::OnInitDialog()
{
    const CAppSettings* settings = GetAppSettings();
    m_showAgain->setChecked(settings != nullptr && settings->multiplePathWarnings != 0);
}

// Loading here rather than in the constructor means a dialog that is run again shows the current
// setting.
int CPipeLayoutWarningDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CPipeLayoutWarningDlg::accept()
{
    // Without settings there is nothing to store, and the dialog still closes as accepted.
    if (CAppSettings* settings = GetAppSettings()) {
        settings->multiplePathWarnings = m_showAgain->isChecked() ? 1 : 0;
        settings->SaveConfig();
    }
    QDialog::accept();
}
