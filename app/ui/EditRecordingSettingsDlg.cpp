/*
 * Edits a copy of one schedule entry. The constructor fills the widgets from the settings passed
 * in, and UpdateDuration refreshes the shown length whenever the sample frequency or the number of
 * samples changes. OnOK gathers the widgets into a second copy and replaces m_settings only when
 * every number passed its check. GetSettings therefore returns the original values after a cancel.
 */
#include "app/ui/EditRecordingSettingsDlg.h"

#include "app/ui/AppWords.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

constexpr int kWordCaption = 145;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;
constexpr int kWordGroup = 267;
constexpr int kWordRecordingTime = 162;
constexpr int kWordSampleFrequency = 274;
constexpr int kWordSamples = 275;
constexpr int kWordNotch = 276;
constexpr int kWordLowPass = 277;
constexpr int kWordSeconds = 234;

QLabel* rightAligned(int word, QWidget* parent)
{
    auto* label = new QLabel(AppWord(word), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}

CEditRecordingSettingsDlg::CEditRecordingSettingsDlg(CBellvaneDoc*, const QByteArray& loggerId, int entry,
                                                     QWidget* parent, const RecordingSettings& settings)
    : QDialog(parent), m_date(new QDateEdit(this)), m_time(new QTimeEdit(this)), m_group(new QGroupBox(this)),
      m_notch(new QComboBox(this)), m_lowPass(new QLineEdit(this)), m_sampleFrequency(new QLineEdit(this)),
      m_samples(new QLineEdit(this)), m_duration(new QLabel(this)), m_settings(settings)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(AppWord(kWordCaption));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The word is a format for the logger's ID and the entry number. It is filled in as bytes,
    // because the ID is CP1252 bytes, and decoded once at the end.
    m_group->setTitle(tw::text::decodeCp1252(
        tw::text::formatChecked(AppWordBytes(kWordGroup), {loggerId, entry + 1})));
    m_notch->addItems(RecordingSettings::NotchTexts());
    // findText returns -1 for a text that is not in the list, which leaves the box without a
    // selection rather than showing a wrong filter.
    m_notch->setCurrentIndex(m_notch->findText(RecordingSettings::NotchText(settings.notchFrequency)));
    m_date->setDate(settings.startTime.date());
    m_time->setTime(settings.startTime.time());
    m_sampleFrequency->setText(QString::number(settings.sampleFrequency));
    m_samples->setText(QString::number(settings.samples));
    m_lowPass->setText(QString::number(settings.lowPassFrequency));
    m_duration->setMinimumWidth(90);
    // Connected after the boxes were filled, so the setText calls above do not trigger it; the
    // call at the end of the constructor shows the first duration.
    connect(m_sampleFrequency, &QLineEdit::textChanged, this, &CEditRecordingSettingsDlg::UpdateDuration);
    connect(m_samples, &QLineEdit::textChanged, this, &CEditRecordingSettingsDlg::UpdateDuration);

    auto* fields = new QGridLayout(m_group);
    fields->addWidget(rightAligned(kWordRecordingTime, m_group), 0, 0);
    auto* when = new QHBoxLayout;
    when->addWidget(m_date);
    when->addWidget(m_time);
    fields->addLayout(when, 0, 1, 1, 2);
    fields->addWidget(rightAligned(kWordSampleFrequency, m_group), 1, 0);
    fields->addWidget(m_sampleFrequency, 1, 1);
    fields->addWidget(m_duration, 1, 2);
    fields->addWidget(rightAligned(kWordSamples, m_group), 2, 0);
    fields->addWidget(m_samples, 2, 1);
    fields->addWidget(rightAligned(kWordNotch, m_group), 3, 0);
    fields->addWidget(m_notch, 3, 1);
    fields->addWidget(rightAligned(kWordLowPass, m_group), 4, 0);
    fields->addWidget(m_lowPass, 4, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setText(AppWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(AppWord(kWordCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditRecordingSettingsDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addWidget(buttons);
    // Comes last because it reads both number boxes, which must hold their starting values by
    // then.
    UpdateDuration();
}

int CEditRecordingSettingsDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

void CEditRecordingSettingsDlg::UpdateDuration()
{
    // The boxes' texts are passed on as they stand, not as numbers, because this runs on each
    // keystroke and a box may be empty or half typed.
    m_duration->setText(
        RecordingSettings::DurationText(m_samples->text(), m_sampleFrequency->text(), AppWord(kWordSeconds)));
}

void CEditRecordingSettingsDlg::OnOK()
{
    // Starts from the present settings, so anything in them that has no widget here is carried
    // over unchanged.
    RecordingSettings edited = m_settings;
    // Only the copy gets the moved start. If a check below fails, the date and time boxes still
    // show what the user entered.
    edited.startTime = RecordingSettings::NextStartOnGrid(m_date->date(), m_time->time());
    // The present frequency goes along with the text, since the list may have no selection and its
    // text is then empty.
    edited.notchFrequency = RecordingSettings::NotchFromText(m_notch->currentText(), edited.notchFrequency);
    // One exchange serves all three numbers, each range check following the read it belongs to.
    // The single test of failed() at the end covers them all, so one bad number keeps the whole
    // entry from being stored.
    tw::ui::DataExchange exchange(true);
    exchange.text(m_lowPass, edited.lowPassFrequency);
    exchange.minMaxInt(edited.lowPassFrequency, RecordingSettings::kMinLowPass, RecordingSettings::kMaxLowPass);
    exchange.text(m_sampleFrequency, edited.sampleFrequency);
    exchange.minMaxInt(edited.sampleFrequency, RecordingSettings::kMinSampleFrequency,
                       RecordingSettings::kMaxSampleFrequency);
    exchange.text(m_samples, edited.samples);
    exchange.minMaxInt(edited.samples, RecordingSettings::kMinSamples, RecordingSettings::kMaxSamples);
    if (exchange.failed())
        return;
    // Stored before accept, so the new settings are in place by the time DoModal returns IDOK.
    m_settings = edited;
    accept();
}
