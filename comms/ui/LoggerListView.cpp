/*
 * Shows the slot table as a tab bar over a list, filling both from the shared slot map and looking
 * each logger up in the document by its ID. FillTabs builds the tabs and FillList the rows of the
 * current one; a tab change triggers FillList through a signal. Code that rebuilds or selects tabs
 * blocks that signal and must call FillList itself afterwards. Create and Refresh run these steps
 * in order, after a logger job that updates the map. Without tabs both children are hidden and
 * paintEvent draws a notice in their place.
 */
#include "comms/ui/LoggerListView.h"

#include "common/AppSettings.h"
#include "comms/SlotMap.h"
#include "comms/ui/LoggerListFrame.h"
#include "comms/ui/QuestionLayout.h"
#include "document/LoggerData.h"
#include "document/LoggerJob.h"
#include "document/LoggerMap.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPainter>
#include <QShortcut>
#include <QTabBar>
#include <QTreeWidget>

namespace {

constexpr int kSuitcaseRole = Qt::UserRole;
constexpr int kFontPixelHeight = 14;
// The list sits inside the tab control, below the tabs.
constexpr int kListLeft = 5;
constexpr int kListTop = 25;
// Image of a suitcase tab by its record's second status flag.
constexpr int kTabImageSize = 16;
// Columns of every mode; Software Mode 1 adds the serial number, and its
// suitcase sensor types (up to 2) the calibration and vibration values.
constexpr int kBasicColumns = 3;
constexpr int kSerialColumns = 4;
constexpr int kAllColumns = 13;
constexpr int kAdvancedSoftwareMode = 1;
constexpr int kLastCalibratedSensorType = 2;

// The counts are prefixes of one fixed column order. Mode 1 gives 13 columns for sensor type 2 but
// 4 for type 3 or a negative one; another mode gives 3 whatever the sensor.
int ColumnCount(int softwareMode, int sensorType)
{
    if (softwareMode != kAdvancedSoftwareMode)
        return kBasicColumns;
    return sensorType >= 0 && sensorType <= kLastCalibratedSensorType ? kAllColumns : kSerialColumns;
}

QIcon TabImage(bool flagged)
{
    // A suitcase: grey when the flag is clear, blue when it is set.
    QPixmap pixmap(kTabImageSize, kTabImageSize);
    // A new pixmap's contents are undefined, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(flagged ? QColor(60, 110, 200) : QColor(170, 170, 170));
    painter.drawRect(1, 5, 13, 9);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(5, 2, 5, 3);
    return QIcon(pixmap);
}

}

CLoggerListView::CLoggerListView(CBellvaneDoc* document, CLoggerListFrame* frame, CSlotMap& slotMap,
                                 QWidget* parent)
    : View(parent)
    , m_document(document)
    , m_frame(frame)
    , m_slotMap(slotMap)
{
    setObjectName(QStringLiteral("CLoggerListView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(kFontPixelHeight);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QString::number(kTabId));
    m_tabs->setFont(m_font);
    m_tabs->setDrawBase(true);
    m_tabs->setExpanding(false);
    // This signal also fires when tabs are added or removed, which is why FillTabs and
    // SelectSuitcase block it.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { FillList(); });

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(kListId));
    m_list->setRootIsDecorated(false);
    m_list->setSortingEnabled(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                         "border-bottom: 1px solid #d0d0d0; }"));

    // The shortcut belongs to the frame when there is one, so F5 works wherever the focus lies
    // inside the window, not just in the view.
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), frame ? static_cast<QWidget*>(frame) : this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &CLoggerListView::Refresh);
}

CLoggerListView::~CLoggerListView() = default;

void CLoggerListView::Create()
{
    // The job's result is not used: if it fails, the window shows the slot map as it stands.
    if (m_slotMap.IsStale(QDateTime::currentSecsSinceEpoch()))
        RunSlotRefreshJob();
    FillTabs();
    const QStringList titles = ColumnTitles(tw::document::SoftwareMode(), tw::document::SensorType());
    // The column count must be set before FillList, because RowTexts pads and cuts each row to it.
    m_list->setColumnCount(int(titles.size()));
    m_list->setHeaderLabels(titles);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft);
    m_list->header()->setSectionsClickable(false);
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
    // The explicit call is needed: the first tab added is already current, so selecting index 0
    // changes nothing and emits no signal.
    FillList();
    PlaceChildren();
}

QStringList CLoggerListView::ColumnTitles(int softwareMode, int sensorType)
{
    QStringList titles {DialogWord(kWordPosition), DialogWord(kWordLoggerId), DialogWord(kWordFirmware), QStringLiteral("Serial Number"),
                        QStringLiteral("Calibration Number"), QStringLiteral("T0"), QStringLiteral("Alpha"),
                        QStringLiteral("F0"), QStringLiteral("Vib. Gain 1"), QStringLiteral("Vib. Gain 2"),
                        QStringLiteral("Vib. Range 1"), QStringLiteral("Vib. Range 2"), QStringLiteral("Battery Life")};
    // Titles are cut from the front of the full list, so their order must match the order in which
    // RowTexts appends values.
    return titles.mid(0, ColumnCount(softwareMode, sensorType));
}

// Also returns false when no job could be made. The requests are queued in the order they are to
// run.
bool CLoggerListView::RunSlotRefreshJob()
{
    const std::unique_ptr<CLoggerJob> job = MakeLoggerJob(m_document, 0, 0, 0);
    if (!job)
        return false;
    job->AddRequest(CLoggerRequest(kRequestIdentify));
    job->AddRequest(CLoggerRequest(kRequestPositions, 0, 1));
    // Headers are not requested for the USB sensor type, so only the first two requests run there.
    if (tw::document::SensorType() != kUsbSensorType)
        job->AddRequest(CLoggerRequest(kRequestHeaders));
    return job->RunJob(0) == CLoggerJob::kJobDone;
}

void CLoggerListView::FillTabs()
{
    if (m_frame)
        m_frame->SetTitle(0, nullptr);
    // Each removal or addition can change the current tab and would refill the list from a
    // half-built tab bar. The list is therefore out of date on return, until the caller runs
    // FillList.
    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    // Every record gets its tab, whatever numbers the suitcases carry.
    for (int suitcase = 1; suitcase <= CSlotMap::kLastSuitcase; ++suitcase) {
        const CSlotRecord* record = m_slotMap.Find(std::uint16_t(suitcase));
        if (!record)
            continue;
        const int tab = m_tabs->addTab(TabImage(record->secondStatusFlag != 0), QStringLiteral("#%1").arg(suitcase));
        // The tab index says nothing about the suitcase: numbers 2 and 5 alone sit at tabs 0 and
        // 1. SuitcaseOfTab reads the number back from here.
        m_tabs->setTabData(tab, suitcase);
        // The tip's format takes a number, so digits 1, 2, 3, 4 become "12.34" and then 12.34.
        const QByteArray tip = tw::text::formatChecked(tw::document::WordText(kWordVersionTip),
                                                       {VersionDigitsText(record->versionDigits).toDouble()});
        m_tabs->setTabToolTip(tab, tw::text::decodeCp1252(tip));
    }
}

int CLoggerListView::SuitcaseOfTab(int index) const
{
    return index >= 0 && index < m_tabs->count() ? m_tabs->tabData(index).toInt() : 0;
}

void CLoggerListView::FillList()
{
    m_list->clear();
    const bool anyTabs = m_tabs->count() > 0;
    ShowChildren(anyTabs);
    if (!anyTabs) {
        // Hiding the children does not by itself promise a full repaint; update() requests the one
        // that draws the notice.
        update();
        return;
    }
    const int suitcase = SuitcaseOfTab(m_tabs->currentIndex());
    const CSlotRecord* record = suitcase > 0 ? m_slotMap.Find(std::uint16_t(suitcase)) : nullptr;
    // A suitcase can have left the map since its tab was made. The list then stays empty and the
    // title is unchanged.
    if (!record)
        return;
    if (m_frame)
        m_frame->SetTitle(suitcase, record);
    const CLoggerMap* loggers = m_document ? &m_document->GetLoggerMap() : nullptr;
    for (int position = 1; position <= CSlotRecord::kPositions; ++position) {
        if (!record->IsOccupied(position))
            continue;
        const QByteArray id = record->GetName(position);
        // A null logger, from a missing document or an unknown ID, still gives a row with its
        // position and ID.
        const CLoggerData* logger = loggers ? loggers->FindLogger(id) : nullptr;
        // The item is added to the list by its constructor, and the list owns it; clear() deletes
        // it.
        new QTreeWidgetItem(m_list, RowTexts(position, id, logger, m_list->columnCount()));
    }
    SizeColumns();
}

// A known logger yields 12 texts, one short of the full 13 columns, and the loop pads the last.
// With 3 columns the same texts are cut after the firmware version.
QStringList CLoggerListView::RowTexts(int position, const QByteArray& id, const CLoggerData* logger, int columnCount)
{
    QStringList texts {QString::number(position), tw::text::decodeCp1252(id)};
    if (logger) {
        // The header's word A is the serial number; its long E, beside the
        // T0, Alpha and F0 codes, the calibration number; bytes F and G and
        // words H and I the two vibration gains and ranges (the noise energy
        // scales by gain G and range I).
        const CLoggerHeader& header = logger->header;
        // Fixed widths keep the values aligned: a word A of 42 shows as "00042" and a long E of
        // 0x1A2B as "0x00001A2B".
        texts << QString::asprintf("%.2f", double(logger->GetFirmwareVersion()))
              << QString::asprintf("%05u", unsigned {header.headerWordA})
              << QString::asprintf("0x%08X", unsigned {header.headerLongE})
              << QString::asprintf("%f", double(header.GetT0()))
              << QString::asprintf("%g", double(header.GetAlpha()))
              << QString::asprintf("%f", double(header.GetF0()))
              << QString::number(header.headerByteF) << QString::number(header.headerByteG)
              << QString::number(header.headerWordH) << QString::number(header.headerWordI);
    }
    // No logger reports its battery life.
    while (texts.size() < columnCount)
        texts << QString();
    return texts.mid(0, columnCount);
}

QString CLoggerListView::VersionDigitsText(const std::array<std::uint8_t, 4>& digits)
{
    return QStringLiteral("%1%2.%3%4").arg(digits[0]).arg(digits[1]).arg(digits[2]).arg(digits[3]);
}

// Measures the rows present at the time, so it has to follow filling; in an empty list the titles
// set the widths.
void CLoggerListView::SizeColumns()
{
    for (int column = 0; column < m_list->columnCount(); ++column) {
        m_list->resizeColumnToContents(column);
        const int titleWidth = m_list->header()->sectionSizeHint(column);
        m_list->setColumnWidth(column, std::max(m_list->columnWidth(column), titleWidth));
    }
}

void CLoggerListView::Refresh()
{
    // The suitcase number is saved, not the tab index, because the rebuilt tabs may place the same
    // suitcase elsewhere.
    const int suitcase = SuitcaseOfTab(m_tabs->currentIndex());
    RunSlotRefreshJob();
    FillTabs();
    SizeColumns();
    // The selection is made silently, so FillList below is what loads the rows.
    SelectSuitcase(suitcase);
    FillList();
}

void CLoggerListView::SelectSuitcase(int suitcase)
{
    const QSignalBlocker quiet(m_tabs);
    // The first tab is the fallback, and -1 means no tabs. A suitcase of 0 matches no tab, since
    // numbering starts at 1, and so ends at the fallback.
    int chosen = m_tabs->count() > 0 ? 0 : -1;
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        if (SuitcaseOfTab(tab) == suitcase)
            chosen = tab;
    }
    m_tabs->setCurrentIndex(chosen);
}

void CLoggerListView::ShowChildren(bool show)
{
    m_tabs->setVisible(show);
    m_list->setVisible(show);
}

// A view of 220 by 250 gives a list 210 wide and 220 high, leaving 5 pixels at the left, right and
// bottom.
void CLoggerListView::PlaceChildren()
{
    m_tabs->setGeometry(0, 0, width(), m_tabs->sizeHint().height());
    m_list->setGeometry(kListLeft, kListTop, width() - 2 * kListLeft, height() - kListTop - kListLeft);
    // The list's top is fixed while the tab bar's height follows the font and style; raising the
    // list keeps it above any overlap.
    m_list->raise();
}

void CLoggerListView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    PlaceChildren();
}

void CLoggerListView::paintEvent(QPaintEvent* event)
{
    View::paintEvent(event);
    // With tabs present the child widgets cover the view. FillList hides them when there are none,
    // which leaves this area free for the notice.
    if (m_tabs->count() > 0)
        return;
    // No suitcase known: the empty area is crossed out and says so.
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    const QRect area = rect();
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topRight());
    painter.setFont(m_font);
    painter.drawText(area, Qt::AlignCenter, DialogWord(kWordNoSuitcases));
}
