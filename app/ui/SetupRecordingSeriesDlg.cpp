/*
 * Collects the values of a recording series and lets the dialog end only when they pass the
 * checks. BuildControls has to run before OnInitDialog, which fills the controls from the members.
 * Exchange moves the numbers between edits and members in either direction, while start time and
 * notch are handled outside it. OnOK writes those two before the checks, so the getters count as
 * the user's answer only after IDOK.
 */
#include "app/ui/SetupRecordingSeriesDlg.h"

#include "app/ui/AppWords.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kWordCaption = 96;
constexpr int kWordTimeGroup = 162;
constexpr int kWordParametersGroup = 155;
constexpr int kWordSeconds = 234;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

// Edits in the order of the controls array, with their labels' words.
constexpr int kEditIds[] = {CSetupRecordingSeriesDlg::kFirstSlotEdit, CSetupRecordingSeriesDlg::kRecordingsEdit,
                            CSetupRecordingSeriesDlg::kIntervalEdit,  CSetupRecordingSeriesDlg::kFrequencyEdit,
                            CSetupRecordingSeriesDlg::kSamplesEdit,   CSetupRecordingSeriesDlg::kLowPassEdit};
// First slot, number of recordings, interval, start time; frequency,
// samples, notch, low-pass.
constexpr int kLabelWords[] = {97, 156, 157, 158, 274, 275, 276, 277};

}

// Number of recordings and interval aren't passed in: the dialog opens with their defaults, 1
// recording and 15 minutes.
CSetupRecordingSeriesDlg::CSetupRecordingSeriesDlg(int firstSlot, QWidget* parent, const QDateTime& start,
                                                   int sampleFrequency, int samples, int notch, int lowPass)
    : QDialog(parent), m_firstSlot(firstSlot)
{
    m_settings.startTime = start;
    m_settings.sampleFrequency = sampleFrequency;
    m_settings.samples = samples;
    m_settings.notchFrequency = notch;
    m_settings.lowPassFrequency = lowPass;
    BuildControls();
    OnInitDialog();
}

// The position in kEditIds is the position in m_edits: kFrequencyEdit stands fourth and gives
// m_edits[3]. An id that isn't a line edit, such as kNotchList or kReadout, gives null.
QLineEdit* CSetupRecordingSeriesDlg::Edit(int id) const
{
    for (std::size_t index = 0; index < std::size(kEditIds); ++index) {
        if (kEditIds[index] == id)
            return m_edits[index];
    }
    return nullptr;
}

void CSetupRecordingSeriesDlg::BuildControls()
{
    for (QLabel*& label : m_labels) {
        label = new QLabel(this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (std::size_t index = 0; index < std::size(kEditIds); ++index) {
        m_edits[index] = new QLineEdit(this);
        m_edits[index]->setObjectName(QString::number(kEditIds[index]));
    }
    m_startDate = new QDateEdit(this);
    m_startDate->setCalendarPopup(true);
    m_startTimeEdit = new QTimeEdit(this);
    m_startTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_notchList = new QComboBox(this);
    m_readout = new QLabel(this);
    m_okButton = new QPushButton(this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);

    m_timeGroup = new QGroupBox(this);
    auto* time = new QGridLayout(m_timeGroup);
    // In these three rows label and edit share an index. The edits span two columns because the
    // start row below sets date and time side by side.
    for (int row = 0; row < 3; ++row) {
        time->addWidget(m_labels[row], row, 0);
        time->addWidget(m_edits[std::size_t(row)], row, 1, 1, 2);
    }
    time->addWidget(m_labels[3], 3, 0);
    time->addWidget(m_startDate, 3, 1);
    time->addWidget(m_startTimeEdit, 3, 2);

    m_parametersGroup = new QGroupBox(this);
    auto* parameters = new QGridLayout(m_parametersGroup);
    // From here the indexes part: the start time has label 3 but no line edit, so frequency is
    // label 4 with edit 3. The notch list does the same with label 6, which leaves low-pass at
    // label 7 with edit 5.
    parameters->addWidget(m_labels[4], 0, 0);
    parameters->addWidget(m_edits[3], 0, 1);
    parameters->addWidget(m_readout, 0, 2);
    parameters->addWidget(m_labels[5], 1, 0);
    parameters->addWidget(m_edits[4], 1, 1);
    parameters->addWidget(m_labels[6], 2, 0);
    parameters->addWidget(m_notchList, 2, 1);
    parameters->addWidget(m_labels[7], 3, 0);
    parameters->addWidget(m_edits[5], 3, 1);
    // Holds room for the read-out even while its text is short.
    parameters->setColumnMinimumWidth(2, 90);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto* groups = new QVBoxLayout;
    groups->addWidget(m_timeGroup);
    groups->addWidget(m_parametersGroup);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &CSetupRecordingSeriesDlg::OnOK);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The recording time depends on these two fields alone, so it follows them as the user types.
    for (QLineEdit* edit : {Edit(kFrequencyEdit), Edit(kSamplesEdit)})
        connect(edit, &QLineEdit::textChanged, this, &CSetupRecordingSeriesDlg::UpdateRecordingTime);
}

void CSetupRecordingSeriesDlg::OnInitDialog()
{
    for (std::size_t index = 0; index < std::size(kLabelWords); ++index)
        m_labels[index]->setText(AppWord(kLabelWords[index]));
    m_timeGroup->setTitle(AppWord(kWordTimeGroup));
    m_parametersGroup->setTitle(AppWord(kWordParametersGroup));
    setWindowTitle(AppWord(kWordCaption));
    m_okButton->setText(AppWord(kWordOk));
    m_cancelButton->setText(AppWord(kWordCancel));
    // Goes from members to edits, so the opening values must be in m_settings by now.
    Exchange(false);
    // The items must be in before the selection below, since findText searches them; it answers -1
    // for a text it doesn't find, which selects nothing.
    m_notchList->addItems(RecordingSettings::NotchTexts());
    m_startDate->setDate(m_settings.startTime.date());
    m_startTimeEdit->setTime(m_settings.startTime.time());
    // A notch that is neither stays unselected and is returned unchanged.
    m_notchList->setCurrentIndex(m_notchList->findText(RecordingSettings::NotchText(m_settings.notchFrequency)));
    // The edits were filled one after the other, so an update set off by the first may have seen
    // the second still empty; this one sees both.
    UpdateRecordingTime();
}

int CSetupRecordingSeriesDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

// Works on the raw texts, not on m_settings, which the typed values reach only through OnOK.
void CSetupRecordingSeriesDlg::UpdateRecordingTime()
{
    m_readout->setText(RecordingSettings::DurationText(Edit(kSamplesEdit)->text(), Edit(kFrequencyEdit)->text(),
                                                       AppWord(kWordSeconds)));
}

// `save` true reads the edits into the members, false writes them out. The order matters: the
// limit of the first slot uses the number of recordings, and that of the interval uses samples and
// frequency, so those are exchanged first.
bool CSetupRecordingSeriesDlg::Exchange(bool save)
{
    using R = RecordingSettings;
    tw::ui::DataExchange exchange(save);
    exchange.text(Edit(kFrequencyEdit), m_settings.sampleFrequency);
    exchange.minMaxInt(m_settings.sampleFrequency, R::kMinSampleFrequency, R::kMaxSampleFrequency);
    exchange.text(Edit(kSamplesEdit), m_settings.samples);
    exchange.minMaxInt(m_settings.samples, R::kMinSamples, R::kMaxSamples);
    exchange.text(Edit(kLowPassEdit), m_settings.lowPassFrequency);
    exchange.minMaxInt(m_settings.lowPassFrequency, R::kMinLowPass, R::kMaxLowPass);
    exchange.text(Edit(kRecordingsEdit), m_recordings);
    exchange.minMaxInt(m_recordings, 1, kMostRecordings);
    // The series must stay within the logger's 32 slots.
    exchange.text(Edit(kFirstSlotEdit), m_firstSlot);
    // The last slot used is first + count - 1. Ten recordings allow a first slot up to 32 - 10 + 1
    // = 23 and then fill 23 to 32; a single one may use slot 32.
    exchange.minMaxInt(m_firstSlot, 1, CLoggerHeader::kScheduleEntries - m_recordings + 1);
    // Recordings of a series must not overlap: the interval holds at least
    // one recording, and at least a minute.
    exchange.text(Edit(kIntervalEdit), m_intervalMinutes);
    // A single recording has no interval to keep. After an earlier failure the check is skipped
    // too, so the division doesn't work with a rejected frequency.
    if (m_recordings > 1 && !exchange.failed()) {
        const double seconds = double(m_settings.samples) / m_settings.sampleFrequency;
        // Rounded up to whole minutes: 45000 samples at 500 last 90 seconds, or 1.5 minutes, and
        // need an interval of 2. At 30 seconds the lower limit is 1.
        exchange.minMaxInt(m_intervalMinutes, std::max(1, int(std::ceil(seconds / 60.0))), kLongestInterval);
    }
    return !exchange.failed();
}

void CSetupRecordingSeriesDlg::OnOK()
{
    m_settings.startTime = RecordingSettings::NextStartOnGrid(m_startDate->date(), m_startTimeEdit->time());
    // The present notch goes along as the second argument for the case where the list has no
    // selection and its text is empty.
    m_settings.notchFrequency = RecordingSettings::NotchFromText(m_notchList->currentText(), m_settings.notchFrequency);
    // When a check fails the dialog stays open, with the entries still there to correct.
    if (Exchange(true))
        accept();
}
