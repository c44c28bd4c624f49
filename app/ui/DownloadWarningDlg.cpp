/*
 * Puts a question with three buttons, two of which close the dialog. The constructor builds the
 * widgets and wires download to accept and cancel to reject, and DoModal turns that result into
 * IDOK or IDCANCEL. The schedule button leads to OnViewSchedule instead, which runs a second modal
 * dialog on the document while this one waits.
 */
#include "app/ui/DownloadWarningDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/ScheduledRecordingsDlg.h"
#include "layout/LayoutRenderer.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CDownloadWarningDlg::CDownloadWarningDlg(CBellvaneDoc* document, QWidget* parent)
    : QDialog(parent), m_document(document), m_scheduleButton(new QPushButton(AppWord(kWordSchedule), this))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(AppWord(kWordCaption));
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::Plain)));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* message = new QLabel(AppWord(kWordMessage), this);
    message->setObjectName(QString::number(kMessageId));
    message->setWordWrap(true);
    m_scheduleButton->setObjectName(QString::number(kScheduleButtonId));
    connect(m_scheduleButton, &QPushButton::clicked, this, &CDownloadWarningDlg::OnViewSchedule);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole keeps the button box from emitting accepted or rejected for this button, so a
    // click runs only the slot connected above.
    buttons->addButton(m_scheduleButton, QDialogButtonBox::ActionRole);
    buttons->addButton(AppWord(kWordDownload), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(AppWord(kWordCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(message, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(420);
}

int CDownloadWarningDlg::DoModal()
{
    // Escape and the window's close box count as a rejection in Qt, so they come back as IDCANCEL
    // too.
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CDownloadWarningDlg::OnViewSchedule()
{
    if (m_document == nullptr)
        return;
    CScheduledRecordingsDlg schedule(m_document);
    // The result is dropped: whatever happens in the schedule, the question here still needs its
    // own answer.
    schedule.DoModal();
}
