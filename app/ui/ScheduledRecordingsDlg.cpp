/*
 * Shows one schedule as a count-down, a chart and a table. The constructor builds the widgets and
 * then OnInitDialog fills them: table, count-down, timeline. FillList and UpdateTimeline both
 * rebuild the shared m_schedule, with a different first argument to Build, and DrawCountdown and
 * OnTimer read whatever the last Build left there. After that the timer drives the dialog, taking
 * the time from m_clock.
 */
#include "app/ui/ScheduledRecordingsDlg.h"

#include "app/TimelineSeries.h"
#include "app/ui/AppWords.h"
#include "app/ui/RecordingTimelineChart.h"
#include "document/LoggerMap.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

constexpr int kCountdownWidth = 380;
constexpr int kCountdownHeight = 70;
constexpr int kSmallFontHeight = 20;
constexpr int kLargeFontHeight = 38;
constexpr int kTimelineHeight = 110;
// "Sensor Type" values that name the loggers' connection.
constexpr int kLowestSensorType = 0;
constexpr int kHighestSensorType = 3;

// Sized in pixels because the labels have fixed pixel heights; the style hint picks another sans
// serif where Arial is absent.
QFont CountdownFont(int pixelHeight)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

qint64 SystemClock()
{
    return QDateTime::currentSecsSinceEpoch();
}

}

// An empty `clock` falls back to the system's. Members are initialized in the order the class
// declares them, so m_countdown has to stay declared ahead of the two labels that take it as their
// parent.
CScheduledRecordingsDlg::CScheduledRecordingsDlg(CBellvaneDoc* document, QWidget* parent,
                                                 std::function<qint64()> clock)
    : QDialog(parent), m_clock(clock ? std::move(clock) : SystemClock), m_countdown(new QWidget(this)),
      m_countdownCaption(new QLabel(m_countdown)), m_countdownTime(new QLabel(m_countdown)),
      m_chart(new CRecordingTimelineChart(this)), m_timeline(std::make_shared<CTimelineSeries>()),
      m_list(new QTreeWidget(this)), m_cancelButton(new QPushButton(this)), m_timer(new QTimer(this))
{
    // A null document is accepted: the schedule then gets no loggers.
    m_schedule.SetLoggers(document ? &document->GetLoggerMap() : nullptr);
    m_list->setObjectName(QString::number(kListId));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_countdown->setFixedSize(kCountdownWidth, kCountdownHeight);
    m_countdownCaption->setFont(CountdownFont(kSmallFontHeight));
    m_countdownCaption->setGeometry(10, 10, kCountdownWidth - 10, kSmallFontHeight + 4);
    m_countdownTime->setFont(CountdownFont(kLargeFontHeight));
    // The box ends at 30 + 38 + 2 = 70, exactly the height of the count-down area; a larger font
    // needs a larger kCountdownHeight.
    m_countdownTime->setGeometry(10, 30, kCountdownWidth - 10, kLargeFontHeight + 2);
    m_chart->setMinimumHeight(kTimelineHeight);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_timer, &QTimer::timeout, this, &CScheduledRecordingsDlg::OnTimer);

    auto* top = new QHBoxLayout;
    top->addWidget(m_countdown);
    top->addStretch();
    top->addWidget(m_cancelButton, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_chart);
    layout->addWidget(m_list, 1);
    resize(620, 420);
    OnInitDialog();
}

CScheduledRecordingsDlg::~CScheduledRecordingsDlg() = default;

int CScheduledRecordingsDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

// Decides the fourth column once, in OnInitDialog. FillList then goes by the column count, so a
// setting that changes while the dialog is open can't make it write to a column that isn't there.
bool CScheduledRecordingsDlg::HasLoggersColumn() const
{
    const int sensorType = tw::document::SensorType();
    return sensorType >= kLowestSensorType && sensorType <= kHighestSensorType;
}

void CScheduledRecordingsDlg::OnInitDialog()
{
    setWindowTitle(AppWord(kWordCaption));
    m_cancelButton->setText(AppWord(kWordCancel));
    QStringList headers{AppWord(kWordNumber), AppWord(kWordStart), AppWord(kWordDuration)};
    if (HasLoggersColumn())
        headers << AppWord(kWordLoggers);
    m_list->setColumnCount(int(headers.size()));
    m_list->setHeaderLabels(headers);
    // The clock ticks from construction on, not from DoModal.
    m_timer->start(kTimerPeriodMs);
    FillList();
    DrawCountdown();
    m_chart->ShowTimeline(m_timeline);
    UpdateTimeline();
}

void CScheduledRecordingsDlg::FillList()
{
    // Rebuilt against the present time on each fill, so rows and numbering start afresh from 1.
    m_schedule.Build(false, m_clock());
    m_list->clear();
    const QString seconds = AppWord(kWordSeconds);
    const bool loggers = m_list->columnCount() > 3;
    int number = 0;
    for (const CScheduleList::ScheduleEntry& entry : m_schedule.GetEntries()) {
        // Passing the list as parent both appends the row and gives the list ownership; clear()
        // deletes it at the next fill.
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, QString::number(qint16(++number)));
        // The start is held in seconds since 1970 and shown in local time.
        row->setText(1, QString::fromLatin1(
                            CDataConvert::FormatDateText(QDateTime::fromSecsSinceEpoch(entry.startTime))));
        // The format ends in a space to part the number from its unit: 90 gives "90.00 " and then
        // the word for seconds.
        row->setText(2, QString::fromLatin1(tw::document::FormatC("%.2f ", double(entry.duration))) + seconds);
        if (loggers)
            row->setText(3, tw::text::decodeCp1252(entry.names));
    }
    AutoSizeColumns();
}

// Runs after the rows are in, since the widths come from the present contents.
void CScheduledRecordingsDlg::AutoSizeColumns()
{
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
}

// Zero already counts as begun, in step with the text and the colour of the count-down.
int CScheduledRecordingsDlg::CountdownWord(qint64 secondsToStart)
{
    return secondsToStart > 0 ? kWordNextRecording : kWordRecordingNow;
}

// Each part is what remains after the larger ones. For 93784: 1 day, 26 - 24 = 2 hours, 1563 -
// 1560 = 3 minutes and 4 seconds, shown as "1 Days 02:03:04".
QString CScheduledRecordingsDlg::CountdownTimeText(qint64 d)
{
    // Divisions cut toward zero, so a start in the past gives negative parts.
    const qint64 days = d / 86400;
    const qint64 hours = d / 3600 - 24 * days;
    const qint64 minutes = d / 60 - 60 * (d / 3600);
    const qint64 seconds = d - 60 * (d / 60);
    // The sign is printed once in front, so the parts lose theirs: -75 splits into -1 minute and
    // -15 seconds and shows "-00:01:15". Zero shows "-00:00:00".
    if (d <= 0) {
        return QString::fromLatin1(tw::document::FormatC("-%02lld:%02lld:%02lld", std::llabs(hours),
                                                         std::llabs(minutes), std::llabs(seconds)));
    }
    if (days > 0) {
        return QString::fromLatin1(
            tw::document::FormatC("%lld Days %02lld:%02lld:%02lld", days, hours, minutes, seconds));
    }
    return QString::fromLatin1(tw::document::FormatC("%02lld:%02lld:%02lld", hours, minutes, seconds));
}

void CScheduledRecordingsDlg::DrawCountdown()
{
    // Must come before front(), which needs at least one entry.
    if (m_schedule.GetCount() == 0) {
        m_countdownCaption->setText(AppWord(kWordNoRecording));
        m_countdownTime->clear();
        return;
    }
    const qint64 d = m_schedule.GetEntries().front().startTime - m_clock();
    m_countdownCaption->setText(AppWord(CountdownWord(d)));
    m_countdownTime->setStyleSheet(d > 0 ? QStringLiteral("color: black")
                                         : QStringLiteral("color: rgb(200, 0, 0)"));
    m_countdownTime->setText(CountdownTimeText(d));
}

// Describes the series to the chart by its first two entries and the count. With now 1000, starts
// at 1600 and 2600 and a duration of 300, the offset is 600 and the gap 2600 - 1600 - 300 = 700. A
// single recording has gap 0, and an empty schedule passes zeros. The time is read once so that
// offset and cursor agree.
void CScheduledRecordingsDlg::UpdateTimeline()
{
    const qint64 now = m_clock();
    m_schedule.Build(true, now);
    const QList<CScheduleList::ScheduleEntry>& entries = m_schedule.GetEntries();
    qint64 offset = 0;
    qint64 duration = 0;
    qint64 gap = 0;
    if (!entries.isEmpty()) {
        offset = entries[0].startTime - now;
        duration = qint64(entries[0].duration);
        if (entries.size() > 1)
            gap = entries[1].startTime - entries[0].startTime - duration;
    }
    m_timeline->SetSchedule(offset, duration, gap, int(entries.size()), now);
    m_chart->RebuildTimeline();
    m_chart->MoveTimeCursor(now);
}

void CScheduledRecordingsDlg::OnTimer()
{
    const qint64 now = m_clock();
    // The comparison is strict: a recording that ends at 500 stays first at 500 and the list is
    // refilled at 501. Until then the count-down runs on below zero.
    if (m_schedule.GetCount() > 0 && CScheduleList::EndOf(m_schedule.GetEntries().front()) < now)
        FillList();
    DrawCountdown();
    if (!m_chart->UpdateColour(now))
        m_chart->MoveTimeCursor(now);
}
