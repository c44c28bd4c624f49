/*
 * Asks for a recording's start date, time and sample frequency. DoModal fills the fields before
 * showing them, and OnOK copies them to the members only once the frequency has passed its check.
 * After a cancel the result time is invalid and the frequency is unchanged.
 */
#include "app/ui/RecordingDetailsDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/LabelledFieldsLayout.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

constexpr int kWordCaption = 161;
constexpr int kWordRecordingTime = 162;
constexpr int kWordSampleFrequency = 274;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

}

CRecordingDetailsDlg::CRecordingDetailsDlg(QWidget* parent)
    : QDialog(parent), m_dateEdit(new QDateEdit(this)), m_timeEdit(new QTimeEdit(this)),
      m_frequencyEdit(new QLineEdit(this)), m_recordingTimeText(new QLabel(this)),
      m_sampleFrequencyText(new QLabel(this))
{
    setObjectName(QString::number(kDialogId));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // A row of the layout takes one widget per label, so both pickers share this container;
    // without margins it lines up with the field below.
    auto* when = new QWidget(this);
    auto* pickers = new QHBoxLayout(when);
    pickers->setContentsMargins(0, 0, 0, 0);
    pickers->addWidget(m_dateEdit, 1);
    pickers->addWidget(m_timeEdit, 1);
    const DialogButtons buttons =
        LayOutLabelledFields(*this, {{m_recordingTimeText, when}, {m_sampleFrequencyText, m_frequencyEdit}});
    m_okButton = buttons.ok;
    m_cancelButton = buttons.cancel;
    connect(m_okButton, &QPushButton::clicked, this, &CRecordingDetailsDlg::OnOK);
    // 287 x 46 dialog units.
    resize(500, 90);
}

int CRecordingDetailsDlg::DoModal()
{
    // Filled at each call, so a dialog used again starts from the present time, but with the last
    // accepted frequency.
    OnInitDialog();
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CRecordingDetailsDlg::OnInitDialog()
{
    m_recordingTimeLabel = AppWord(kWordRecordingTime);
    m_sampleFrequencyLabel = AppWord(kWordSampleFrequency);
    m_recordingTimeText->setText(m_recordingTimeLabel);
    m_sampleFrequencyText->setText(m_sampleFrequencyLabel);
    setWindowTitle(AppWord(kWordCaption));
    m_okButton->setText(AppWord(kWordOk));
    m_cancelButton->setText(AppWord(kWordCancel));
    const QDateTime now = QDateTime::currentDateTime();
    m_startDate = now.date();
    // Drops the milliseconds, which the field does not show: 14:05:09.730 becomes 14:05:09.
    m_startTime = QTime(now.time().hour(), now.time().minute(), now.time().second());
    // Cleared here, so a time from an earlier use cannot pass for a new answer.
    m_resultStartTime = QDateTime();
    m_dateEdit->setDate(m_startDate);
    m_timeEdit->setTime(m_startTime);
    tw::ui::DataExchange exchange(false);
    exchange.text(m_frequencyEdit, m_sampleFrequency);
}

void CRecordingDetailsDlg::OnOK()
{
    tw::ui::DataExchange exchange(true);
    // The field is read into a copy, so a refused entry leaves m_sampleFrequency as it was.
    int frequency = m_sampleFrequency;
    exchange.text(m_frequencyEdit, frequency);
    // A recording carries its frequency in 16 bits, and nothing can be
    // played or correlated at 0 Hz.
    exchange.minMaxInt(frequency, kMinSampleFrequency, kMaxSampleFrequency);
    // A failed exchange keeps the dialog open for correction.
    if (exchange.failed())
        return;
    m_sampleFrequency = frequency;
    m_startDate = m_dateEdit->date();
    m_startTime = m_timeEdit->time();
    m_resultStartTime = QDateTime(m_startDate, m_startTime, Qt::LocalTime);
    accept();
}
