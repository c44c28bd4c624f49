/*
 * Lets the user lay out a series of recordings and programs it into the loggers. The controls hold
 * the state: GetPlan reads them afresh into a QuickSeriesPlan, from which the timeline, the memory
 * bar, the checks and the schedule are worked out. Control signals refresh the display, and a
 * one-second timer keeps the chart in step with the clock. OnOK checks the plan first, then saves
 * the defaults, asks about the clocks and runs a logger job, repeating with a new job while the
 * outcome is a clock mismatch. Times come from m_clock, in seconds.
 */
#include "app/ui/QuickRecordingSeriesDlg.h"

#include "app/TimelineSeries.h"
#include "app/ui/AppWords.h"
#include "app/ui/RecordingTimelineChart.h"
#include "common/AppSettings.h"
#include "common/ui/CellIndicator.h"
#include "document/LoggerJob.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace {

constexpr int kWordLess = 41;
constexpr int kWordMore = 40;
constexpr int kWordDays = 42;
constexpr int kWordRepeatCount = 43;
constexpr int kWordRepeatEvery = 44;
constexpr int kWordRepeat = 45;
constexpr int kWordPeriodGroup = 46;
constexpr int kFirstPeriodWord = 47;
constexpr int kWordUserDefined = 50;
constexpr int kWordStartNow = 148;
constexpr int kWordStartAt = 149;
constexpr int kWordStartGroup = 150;
constexpr int kWordCaption = 151;
constexpr int kWordInterval = 152;
constexpr int kWordRecordings = 156;
constexpr int kWordSeconds = 234;
constexpr int kWordMinute = 235;
constexpr int kWordMinutes = 236;
constexpr int kWordHour = 237;
constexpr int kWordHours = 238;
constexpr int kWordConfirmCaption = 249;
constexpr int kWordSetClocks = 271;
constexpr int kWordFromFirstStart = 429;
constexpr int kWordAfterLastRecording = 428;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;
constexpr int kWordTooManyCaption = 484;
constexpr int kWordTooMany = 485;
constexpr int kWordTooManyRepeats = 486;
constexpr int kWordMemoryUsed = 487;
constexpr int kWordMemoryCaption = 488;
constexpr int kWordMemoryFull = 489;
// Recordings that would overlap, and a series that could no longer run.
constexpr int kWordIntervalTooShort = 728;
constexpr int kWordStartPassed = 729;

constexpr int kClockRequest = 4;
constexpr int kPauseRequest = 19;
// Identifies the suitcases again, keeping the loggers' schedules.
constexpr int kSuitcaseReadRequest = 20;
// Filled memory cells: what fits, and what does not.
constexpr int kFitsColour = 1;
constexpr int kOverflowColour = 12;

qint64 SystemClock()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString Count(int number, int word)
{
    return QString::number(number) + QLatin1Char(' ') + AppWord(word);
}

// "1 minute" ... "55 minutes", "1 hour", "2 hours", "3 hours".
QString MinuteText(int minutes)
{
    // The entries from 60 up are whole hours, so the division loses nothing: 120 gives 2 with the
    // plural word, 60 gives 1 with the singular.
    if (minutes < 60)
        return Count(minutes, minutes == 1 ? kWordMinute : kWordMinutes);
    return Count(minutes / 60, minutes == 60 ? kWordHour : kWordHours);
}

// The sign and size of the code choose the unit: -30 reads as 30 minutes, 12 as 12 hours, and 48
// as 48 / 24 = 2 days. The order of the tests matters, as a code of 24 or more would otherwise be
// written in hours.
QString RepeatPeriodText(int code)
{
    if (code < 0)
        return Count(-code, kWordMinutes);
    if (code >= 24)
        return Count(code / 24, kWordDays);
    return Count(code, code == 1 ? kWordHour : kWordHours);
}

// Each entry carries its number as item data beside the text. ShowValue and ReadValue go by that
// number, so neither depends on the language or on an entry's position.
void FillList(QComboBox* list, const int* values, std::size_t count, QString (*text)(int))
{
    for (std::size_t index = 0; index < count; ++index)
        list->addItem(text(values[index]), values[index]);
}

// The entry that carries the value, or none.
void ShowValue(QComboBox* list, int value)
{
    // findData answers -1 for a value that is not in the list, and that index clears the
    // selection. A stored interval of 7 minutes, for instance, shows an empty list, which
    // ReadValue then takes as 1.
    list->setCurrentIndex(list->findData(value));
}

// The selected entry's value; 1 without a selection.
int ReadValue(const QComboBox* list)
{
    return list->currentIndex() < 0 ? 1 : list->currentData().toInt();
}

QSpinBox* MakeSpin(QWidget* parent, int lowest, int highest)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(lowest, highest);
    spin->setAlignment(Qt::AlignRight);
    // Leaving the field empty brings the last valid number back.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    return spin;
}

}

// An empty `clock` is replaced by SystemClock, so m_clock can be called without a test. The
// controls must exist before OnInitDialog fills them, and the timeline before it is handed to the
// chart.
CQuickRecordingSeriesDlg::CQuickRecordingSeriesDlg(CBellvaneDoc* document, QWidget* parent,
                                                   std::function<qint64()> clock)
    : QDialog(parent), m_document(document), m_clock(clock ? std::move(clock) : SystemClock),
      m_timeline(std::make_shared<CTimelineSeries>()), m_timer(new QTimer(this))
{
    BuildControls();
    OnInitDialog();
}

CQuickRecordingSeriesDlg::~CQuickRecordingSeriesDlg() = default;

// Creates the controls, lays them out and connects them, without texts or values; OnInitDialog
// supplies those. Each widget has the dialog or one of its group boxes as parent, and Qt deletes
// it with that parent.
void CQuickRecordingSeriesDlg::BuildControls()
{
    m_chart = new CRecordingTimelineChart(this);
    m_chart->setMinimumHeight(110);

    m_startGroup = new QGroupBox(this);
    // Radio buttons with the same parent exclude one another. Giving the start buttons and the
    // period buttons separate group boxes keeps the two choices independent.
    m_startAt = new QRadioButton(m_startGroup);
    m_startAfterWait = new QRadioButton(m_startGroup);
    m_startDate = new QDateEdit(m_startGroup);
    m_startDate->setCalendarPopup(true);
    m_startTime = new QTimeEdit(m_startGroup);
    m_startTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_waitList = new QComboBox(m_startGroup);
    auto* startLayout = new QGridLayout(m_startGroup);
    startLayout->addWidget(m_startAt, 0, 0);
    startLayout->addWidget(m_startDate, 0, 1);
    startLayout->addWidget(m_startTime, 0, 2);
    startLayout->addWidget(m_startAfterWait, 1, 0);
    startLayout->addWidget(m_waitList, 1, 1, 1, 2);

    m_periodGroup = new QGroupBox(this);
    auto* periodLayout = new QGridLayout(m_periodGroup);
    for (int choice = 0; choice < 4; ++choice) {
        m_periodButtons[std::size_t(choice)] = new QRadioButton(m_periodGroup);
        periodLayout->addWidget(m_periodButtons[std::size_t(choice)], choice, 0);
    }
    m_userPeriod = MakeSpin(m_periodGroup, 1, kLongestPeriod);
    // kUserDefinedPeriod is 3, the row of the last period button as well as its choice number, so
    // the field lands beside that button.
    periodLayout->addWidget(m_userPeriod, kUserDefinedPeriod, 1);

    m_recordingsLabel = new QLabel(this);
    m_recordings = MakeSpin(this, 1, kMostRecordings);
    m_intervalLabel = new QLabel(this);
    m_intervalList = new QComboBox(this);
    m_memoryLabel = new QLabel(this);
    m_memoryBar = new CCellIndicator(this);
    m_memoryBar->setMinimumHeight(22);
    auto* seriesLayout = new QGridLayout;
    seriesLayout->addWidget(m_recordingsLabel, 0, 0);
    seriesLayout->addWidget(m_recordings, 0, 1);
    seriesLayout->addWidget(m_intervalLabel, 1, 0);
    seriesLayout->addWidget(m_intervalList, 1, 1);
    seriesLayout->addWidget(m_memoryLabel, 2, 0);
    seriesLayout->addWidget(m_memoryBar, 2, 1);

    m_okButton = new QPushButton(this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    m_advancedButton = new QPushButton(this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    buttons->addWidget(m_advancedButton);

    m_repeatGroup = new QGroupBox(this);
    m_repeatModeList = new QComboBox(m_repeatGroup);
    m_repeatCountLabel = new QLabel(m_repeatGroup);
    m_repeatCount = MakeSpin(m_repeatGroup, 0, kMostRepeats);
    m_repeatPeriodLabel = new QLabel(m_repeatGroup);
    m_repeatPeriodList = new QComboBox(m_repeatGroup);
    auto* repeatLayout = new QVBoxLayout(m_repeatGroup);
    repeatLayout->addWidget(m_repeatModeList);
    repeatLayout->addWidget(m_repeatCountLabel);
    repeatLayout->addWidget(m_repeatCount);
    repeatLayout->addWidget(m_repeatPeriodLabel);
    repeatLayout->addWidget(m_repeatPeriodList);
    repeatLayout->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(m_chart);
    left->addWidget(m_startGroup);
    left->addWidget(m_periodGroup);
    left->addLayout(seriesLayout);
    auto* layout = new QHBoxLayout(this);
    // A fixed size follows the layout's size hint, so the dialog grows and shrinks by itself when
    // ShowAdvanced shows or hides the repeat group.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(left);
    layout->addLayout(buttons);
    layout->addWidget(m_repeatGroup);

    connect(m_okButton, &QPushButton::clicked, this, &CQuickRecordingSeriesDlg::OnOK);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_advancedButton, &QPushButton::clicked, this, [this] {
        m_advanced = !m_advanced;
        ShowAdvanced();
    });
    // clicked comes from a click and not from setChecked, so SetStartMethodControls can set both
    // buttons without running these handlers again.
    connect(m_startAt, &QRadioButton::clicked, this, [this] {
        m_startMethod = 0;
        SetStartMethodControls();
        UpdateTimeline();
    });
    connect(m_startAfterWait, &QRadioButton::clicked, this, [this] {
        m_startMethod = 1;
        SetStartMethodControls();
        UpdateTimeline();
    });
    for (int choice = 0; choice < 4; ++choice) {
        connect(m_periodButtons[std::size_t(choice)], &QRadioButton::clicked, this,
                [this, choice] { OnPeriodChoice(choice); });
    }
    // For the controls that refresh the memory bar as well as the timeline. The interval, the wait
    // and the start date and time redraw the timeline alone.
    const auto changed = [this] {
        UpdateMemoryEstimate();
        UpdateTimeline();
    };
    for (QSpinBox* spin : {m_userPeriod, m_recordings, m_repeatCount})
        connect(spin, &QSpinBox::valueChanged, this, changed);
    for (QComboBox* list : {m_intervalList, m_waitList})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateTimeline(); });
    connect(m_startDate, &QDateEdit::dateChanged, this, [this] { UpdateTimeline(); });
    connect(m_startTime, &QTimeEdit::timeChanged, this, [this] { UpdateTimeline(); });
    connect(m_repeatPeriodList, &QComboBox::currentIndexChanged, this, changed);
    connect(m_timer, &QTimer::timeout, this, &CQuickRecordingSeriesDlg::OnTimer);
}

// Loads texts, list entries and stored choices into the controls, then draws the dialog once. The
// stored numbers are not taken as they are: a start method other than 1 becomes 0, and a period
// choice outside 0 to 3 becomes 0, which keeps it a valid index into m_periodButtons.
void CQuickRecordingSeriesDlg::OnInitDialog()
{
    const CAppSettings& settings = *GetAppSettings();
    m_startMethod = settings.seriesStartTimeMethod == 1 ? 1 : 0;
    m_periodChoice = settings.seriesLastPeriodUsed >= 0 && settings.seriesLastPeriodUsed <= kUserDefinedPeriod
                         ? settings.seriesLastPeriodUsed
                         : 0;
    m_advancedButton->setVisible(settings.softwareMode == 1);

    setWindowTitle(AppWord(kWordCaption));
    m_okButton->setText(AppWord(kWordOk));
    m_cancelButton->setText(AppWord(kWordCancel));
    m_startGroup->setTitle(AppWord(kWordStartGroup));
    m_startAt->setText(AppWord(kWordStartAt));
    m_startAfterWait->setText(AppWord(kWordStartNow));
    m_periodGroup->setTitle(AppWord(kWordPeriodGroup));
    // The three preset lengths are shown in brackets after their names; a periodTime1 of 10 adds
    // (10) to the first button.
    const int periods[3] = {settings.periodTime1, settings.periodTime2, settings.periodTime3};
    for (int choice = 0; choice < 3; ++choice) {
        m_periodButtons[std::size_t(choice)]->setText(
            AppWord(kFirstPeriodWord + choice) + QStringLiteral("  (%1)").arg(periods[choice]));
    }
    m_periodButtons[kUserDefinedPeriod]->setText(AppWord(kWordUserDefined));
    m_recordingsLabel->setText(AppWord(kWordRecordings));
    m_intervalLabel->setText(AppWord(kWordInterval));
    m_memoryLabel->setText(AppWord(kWordMemoryUsed));
    m_repeatGroup->setTitle(AppWord(kWordRepeat));
    m_repeatCountLabel->setText(AppWord(kWordRepeatCount));
    m_repeatPeriodLabel->setText(AppWord(kWordRepeatEvery));

    // The lists' signals would lay the timeline out before it exists.
    const QSignalBlocker blockInterval(m_intervalList);
    // The blockers last until the function returns, so they cover the filling of the lists and the
    // setting of the values alike.
    const QSignalBlocker blockWait(m_waitList);
    const QSignalBlocker blockRepeat(m_repeatPeriodList);
    const QSignalBlocker blockSpins[] = {QSignalBlocker(m_recordings), QSignalBlocker(m_userPeriod),
                                        QSignalBlocker(m_repeatCount)};
    const QSignalBlocker blockDate(m_startDate);
    const QSignalBlocker blockTime(m_startTime);
    FillList(m_intervalList, kMinuteChoices, std::size(kMinuteChoices), MinuteText);
    FillList(m_waitList, kMinuteChoices, std::size(kMinuteChoices), MinuteText);
    FillList(m_repeatPeriodList, kRepeatPeriodChoices, std::size(kRepeatPeriodChoices), RepeatPeriodText);
    ShowValue(m_intervalList, settings.intervalBetweenRecordings);
    ShowValue(m_waitList, settings.minutesToSeriesStart);
    ShowValue(m_repeatPeriodList, settings.repeatSeriesEveryHour);
    // Entry 0 starts each series from the first start, entry 1 after the
    // last recording: the entries keep this order in every language.
    m_repeatModeList->addItem(AppWord(kWordFromFirstStart));
    m_repeatModeList->addItem(AppWord(kWordAfterLastRecording));
    m_repeatModeList->setCurrentIndex(settings.repeatSeriesMode != 0 ? 1 : 0);
    m_recordings->setValue(settings.recordingsInSeries);
    m_userPeriod->setValue(settings.periodTime4);
    // SaveDefaults does not store the repeat count, so each new dialog begins without repeats.
    m_repeatCount->setValue(0);
    // The start fields open at the present moment of m_clock. Unless the user moves them on, that
    // moment may have passed by the time OK is pressed, and RefuseIfUnfit then turns the series
    // down.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(m_clock());
    m_startDate->setDate(now.date());
    m_startTime->setTime(now.time());

    // With the signals still blocked, nothing above has refreshed the display. The calls from here
    // on bring the enabled states, the bar and the chart into line with the values just set.
    m_periodButtons[std::size_t(m_periodChoice)]->setChecked(true);
    m_userPeriod->setEnabled(m_periodChoice == kUserDefinedPeriod);
    SetStartMethodControls();
    ShowAdvanced();
    UpdateMemoryEstimate();
    // The chart and the dialog share this one timeline object. UpdateTimeline later changes it in
    // place and tells the chart to rebuild, so it need not be handed over again.
    m_chart->ShowTimeline(m_timeline);
    UpdateTimeline();
    m_timer->start(kTimerPeriodMs);
}

int CQuickRecordingSeriesDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

// Makes the controls follow m_startMethod: 0 enables the date and time, 1 enables the wait list.
// Callers set the member first.
void CQuickRecordingSeriesDlg::SetStartMethodControls()
{
    m_startAt->setChecked(m_startMethod == 0);
    m_startAfterWait->setChecked(m_startMethod == 1);
    m_startDate->setEnabled(m_startMethod == 0);
    m_startTime->setEnabled(m_startMethod == 0);
    m_waitList->setEnabled(m_startMethod == 1);
}

// Stores the choice before refreshing, because both updates reach PeriodSeconds through GetPlan,
// and that reads m_periodChoice.
void CQuickRecordingSeriesDlg::OnPeriodChoice(int choice)
{
    m_periodChoice = choice;
    m_periodButtons[std::size_t(choice)]->setChecked(true);
    m_userPeriod->setEnabled(choice == kUserDefinedPeriod);
    UpdateMemoryEstimate();
    UpdateTimeline();
}

int CQuickRecordingSeriesDlg::PeriodSeconds() const
{
    const CAppSettings& settings = *GetAppSettings();
    // Choices 0 to 2 read the preset lengths from the settings at each call; choice 3 takes the
    // number in the user's field.
    switch (m_periodChoice) {
    case 0:
        return settings.periodTime1;
    case 1:
        return settings.periodTime2;
    case 2:
        return settings.periodTime3;
    default:
        return m_userPeriod->value();
    }
}

// Builds a new plan from the controls at each call, so it reflects what is on screen at that
// moment. A list without a selection counts as 1: one minute for the interval, one hour for the
// repeat period. Frequency, sample count and filters come from the settings, as the dialog has no
// controls for them.
QuickSeriesPlan CQuickRecordingSeriesDlg::GetPlan() const
{
    const CAppSettings& settings = *GetAppSettings();
    QuickSeriesPlan plan;
    plan.recordings = m_recordings->value();
    plan.repeatCount = m_repeatCount->value();
    plan.intervalMinutes = ReadValue(m_intervalList);
    plan.periodSeconds = PeriodSeconds();
    plan.repeatPeriodCode = ReadValue(m_repeatPeriodList);
    // Any index but 1 gives mode 0, including the -1 of a list without a selection.
    plan.repeatMode = m_repeatModeList->currentIndex() == 1 ? 1 : 0;
    plan.recording.sampleFrequency = settings.sampleFrequency;
    plan.recording.samples = settings.numberOfSamples;
    plan.recording.notchFrequency = settings.notchFilter;
    plan.recording.lowPassFrequency = settings.lowPassFilter;
    return plan;
}

// With method 0 the result depends on the date and time fields and `now` plays no part. With
// method 1 the wait is added to `now` before the grid is applied: a wait of 5 minutes passes now +
// 300 seconds. The start therefore moves with the clock, and callers that need a steady one must
// pass the same `now`.
QDateTime CQuickRecordingSeriesDlg::SeriesStart(qint64 now) const
{
    if (m_startMethod == 0)
        return RecordingSettings::NextStartOnGrid(m_startDate->date(), m_startTime->time());
    return QDateTime::fromSecsSinceEpoch(QuickSeriesPlan::NextStartOnGrid(now + qint64(ReadValue(m_waitList)) * 60));
}

// Lays the schedule out afresh from the present moment. The gap is the interval less the
// recording's length: 10 minutes with recordings of 30 seconds gives 600 - 30 = 570 seconds. One
// minute with recordings of 90 seconds would give -30 and is held at 0; OnOK refuses such overlaps
// separately.
void CQuickRecordingSeriesDlg::UpdateTimeline()
{
    const qint64 now = m_clock();
    const QuickSeriesPlan plan = GetPlan();
    const QDateTime start = SeriesStart(now);
    // The timeline spaces recordings from end to start; the series from
    // start to start.
    const qint64 gap = std::max<qint64>(qint64(plan.intervalMinutes) * 60 - plan.periodSeconds, 0);
    // The first argument is the delay from `now` to the start. An invalid start counts as no
    // delay, so that the chart can still be drawn while the fields are being edited.
    m_timeline->SetSchedule(start.isValid() ? start.toSecsSinceEpoch() - now : 0, plan.periodSeconds, gap,
                            plan.recordings, now);
    m_chart->RebuildTimeline();
    m_chart->MoveTimeCursor(now);
}

// Refreshes the bar from the current choices and gives the verdict that OnOK relies on, so the bar
// and the refusal come from the same plan.
bool CQuickRecordingSeriesDlg::UpdateMemoryEstimate()
{
    const QuickSeriesPlan plan = GetPlan();
    const QString text = QString::fromLatin1(tw::text::formatChecked(
        "%ld %s (%ld%%)", {plan.RecordedSeconds(), AppWordBytes(kWordSeconds), plan.MemoryPercent()}));
    m_memoryBar->Reset(int(QuickSeriesPlan::kLoggerMemory), text);
    const bool fits = plan.FitsMemory();
    // The fill is capped at the logger's memory, which is also the bar's full range. A series that
    // is too large shows as a full bar in the overflow colour, while the text still carries the
    // plan's own percentage.
    const qint64 filled = std::min(plan.TotalSamples(), QuickSeriesPlan::kLoggerMemory);
    m_memoryBar->FillCells(fits ? kFitsColour : kOverflowColour, int(filled), true, text);
    return fits;
}

void CQuickRecordingSeriesDlg::ShowAdvanced()
{
    m_advancedButton->setText(AppWord(m_advanced ? kWordLess : kWordMore));
    m_repeatGroup->setVisible(m_advanced);
}

// Keeps the chart current between changes of the controls. A series with a set start stays put on
// the chart while the time cursor moves; one that starts after a wait slides along with the clock,
// so its labels change instead.
void CQuickRecordingSeriesDlg::OnTimer()
{
    const qint64 now = m_clock();
    if (m_startMethod == 0) {
        // The cursor is moved here only when UpdateColour answers false.
        if (!m_chart->UpdateColour(now))
            m_chart->MoveTimeCursor(now);
        return;
    }
    // The chart is redrawn only when UpdateLabels reports a change, which spares a repaint at
    // every tick.
    if (m_timeline->UpdateLabels(QuickSeriesPlan::NextStartOnGrid(now)))
        m_chart->Redraw();
}

// The message service takes a non-const parent, hence the cast; it lets the const checks show
// their own message over the dialog.
void CQuickRecordingSeriesDlg::ShowError(int captionWord, const QString& text) const
{
    tw::ui::messageService().showMessage(AppCaption(captionWord), text, tw::ui::MessageButtons::Ok,
                                         tw::ui::MessageIcon::Error, const_cast<CQuickRecordingSeriesDlg*>(this));
}

// Answers true after telling the user that the plan does not fit the schedule's entries, so the
// caller has only to return.
bool CQuickRecordingSeriesDlg::RefuseIfTooMany(const QuickSeriesPlan& plan) const
{
    if (plan.FitsSchedule())
        return false;
    const int entries = QuickSeriesPlan::kEntries;
    QByteArray text = tw::text::formatChecked(AppWordBytes(kWordTooMany), {entries});
    // The second paragraph, on recordings and repeats, is added only when the series repeats;
    // without repeats the number of recordings alone is at issue.
    if (plan.repeatCount > 0) {
        text += "\n\n"
                + tw::text::formatChecked(AppWordBytes(kWordTooManyRepeats),
                                          {AppWordBytes(kWordRecordings), AppWordBytes(kWordRepeat), entries});
    }
    // The parts are joined as code page 1252 bytes and decoded once at the end.
    ShowError(kWordTooManyCaption, tw::text::decodeCp1252(text));
    return true;
}

// Tests the interval first, since it needs no start time. `now` should be the moment OK was
// pressed, so that the start judged here is the one programmed later.
bool CQuickRecordingSeriesDlg::RefuseIfUnfit(const QuickSeriesPlan& plan, qint64 now) const
{
    if (!plan.IntervalHoldsRecording()) {
        ShowError(kWordCaption, AppWord(kWordIntervalTooShort));
        return true;
    }
    const QDateTime start = SeriesStart(now);
    // Validity is tested first, as an invalid date has no seconds worth comparing. A start equal
    // to `now` is refused as well: it must lie at least one second ahead.
    if (!start.isValid() || start.toSecsSinceEpoch() <= now) {
        ShowError(kWordCaption,
                  AppSentence(kWordStartPassed, QString::fromLatin1(CDataConvert::FormatDateText(start))));
        return true;
    }
    return false;
}

// Stores the choices except the start date and time and the repeat count. OnOK calls this before
// the question about the clocks and before the job runs, so the choices are kept even when the
// user cancels there or the job fails.
void CQuickRecordingSeriesDlg::SaveDefaults() const
{
    CAppSettings& settings = *GetAppSettings();
    settings.recordingsInSeries = m_recordings->value();
    settings.intervalBetweenRecordings = ReadValue(m_intervalList);
    settings.seriesStartTimeMethod = m_startMethod;
    settings.seriesLastPeriodUsed = m_periodChoice;
    settings.minutesToSeriesStart = ReadValue(m_waitList);
    settings.repeatSeriesEveryHour = ReadValue(m_repeatPeriodList);
    settings.repeatSeriesMode = m_repeatModeList->currentIndex();
    settings.periodTime4 = m_userPeriod->value();
    settings.SaveConfig();
}

CQuickRecordingSeriesDlg::Answer CQuickRecordingSeriesDlg::ConfirmSynchronisation() const
{
    // A setting of 0 turns the question off and counts as Yes, so the clocks are then set without
    // asking.
    if (GetAppSettings()->confirmSynchronisationQuickSetup == 0)
        return Answer::Yes;
    switch (tw::ui::messageService().showMessage(AppWord(kWordConfirmCaption), AppWord(kWordSetClocks),
                                                 tw::ui::MessageButtons::YesNoCancel,
                                                 tw::ui::MessageIcon::Question,
                                                 const_cast<CQuickRecordingSeriesDlg*>(this))) {
    case tw::ui::IDYES:
        return Answer::Yes;
    case tw::ui::IDNO:
        return Answer::No;
    // Any reply but Yes or No counts as Cancel, and nothing is sent to the loggers.
    default:
        return Answer::Cancel;
    }
}

// The requests are queued in the order they are to run, with the suitcases read again after the
// schedule. The && chain stops at the first one that cannot be queued, and the job is then not run
// at all, so no part of the schedule goes out alone.
int CQuickRecordingSeriesDlg::BuildAndRunSchedule(CLoggerJob& job, const QDateTime& seriesStart)
{
    const ScheduleChange change = GetPlan().BuildChange(seriesStart);
    const bool queued = job.QueueModeRequests() && job.AddRequest(change.BuildRequest())
                        && job.AddRequest(CLoggerRequest(kSuitcaseReadRequest, 0, 1));
    return queued ? job.RunJob(1) : CLoggerJob::kJobFailed;
}

void CQuickRecordingSeriesDlg::OnOK()
{
    // Taken once and used for the check, the job and every attempt. If the user spends 20 seconds
    // on the question about the clocks, a wait of 5 minutes still counts from the press of OK.
    const qint64 okMoment = m_clock();
    // Besides giving the verdict, this brings the bar up to date, so the message matches what the
    // user sees.
    if (!UpdateMemoryEstimate()) {
        ShowError(kWordMemoryCaption, AppWord(kWordMemoryFull));
        return;
    }
    UpdateTimeline();
    const QuickSeriesPlan plan = GetPlan();
    if (RefuseIfTooMany(plan) || RefuseIfUnfit(plan, okMoment))
        return;
    int result = CLoggerJob::kJobFailed;
    // Each pass makes a new job and hands it the attempt number. Only a clock mismatch leads to
    // another pass, which asks about the clocks again; any other outcome leaves the loop.
    for (int attempt = 0;; ++attempt) {
        const std::unique_ptr<CLoggerJob> job = MakeLoggerJob(m_document, 0, attempt, 1);
        if (!job)
            return;
        SaveDefaults();
        const Answer answer = ConfirmSynchronisation();
        // Cancel returns to the dialog, which stays as it was.
        if (answer == Answer::Cancel)
            return;
        // The pause request goes in only behind a clock request that was queued, and only for the
        // USB sensor type. On No, neither is added.
        if (answer == Answer::Yes && job->AddRequest(CLoggerRequest(kClockRequest))
            && tw::document::SensorType() == kUsbSensorType)
            job->AddRequest(CLoggerRequest(kPauseRequest));
        // Every attempt starts the series from the moment OK was pressed.
        if (m_startMethod == 1)
            job->SetStartTime(okMoment);
        // SeriesStart gets okMoment and not the present time, so it yields the start that
        // RefuseIfUnfit has already accepted.
        result = BuildAndRunSchedule(*job, SeriesStart(okMoment));
        if (result != CLoggerJob::kJobClockMismatch)
            break;
    }
    // The job has shown what went wrong; the choices stay for another try.
    if (result == CLoggerJob::kJobDone)
        accept();
}

bool QuickRecordingSeriesSetup(CBellvaneDoc& document, QWidget* parent)
{
    CQuickRecordingSeriesDlg dialog(&document, parent);
    // OnOK accepts only after kJobDone, so IDOK means that the job has run to its end. Any other
    // way out leaves the document's modified flag alone.
    if (dialog.DoModal() != tw::ui::IDOK)
        return false;
    document.SetModifiedFlag(true);
    return true;
}
