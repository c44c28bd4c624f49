/*
 * Builds a table from the recordings that the job's loggers hold under one key. The first logger
 * found supplies the headings and column widths, then each holder gives one row formatted against
 * a shared reference recording. Double-clicking a row makes its recording the reference and
 * rebuilds the rows, leaving the columns alone. The job is held weakly, so the methods check for
 * it first, and the reference is shared so that it outlives its logger's copy.
 */
#include "charts/ui/LoggerDetailsView.h"

#include "charts/ui/LoggerDetailsFrame.h"
#include "document/LoggerIterator.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Header item widths are in units of four characters of five pixels each.
constexpr int kPixelsPerWidthUnit = 20;
// Room around a heading's text: the header's padding and its sort mark.
constexpr int kHeadingMargin = 24;

// Carries the logger's number beside the texts, so that rows sort by value: as text, "10" would
// come before "9".
struct Row
{
    int numericId = 0;
    QStringList texts;
};

// The header items of one recording as texts, spaces kept.
QStringList HeaderTexts(const CRecording& recording, const QByteArray& loggerId, bool names,
                        const CRecording* reference, std::vector<int>* widths = nullptr)
{
    QStringList texts;
    int width = 0;
    // The item count is not known beforehand: the formatter ends the loop by returning no text.
    // Each call also sets the item's width, which is stored at the same index as its text.
    for (int index = 0;; ++index) {
        const std::optional<QByteArray> text =
            recording.FormatHeaderItems(index, loggerId, names, true, width, reference);
        if (!text)
            break;
        texts.append(tw::text::decodeCp1252(*text));
        if (widths != nullptr)
            widths->push_back(width);
    }
    return texts;
}

}

CLoggerDetailsView::CLoggerDetailsView(CBellvaneDoc* document, const QByteArray& key, QWidget* parent)
    : View(parent), m_key(key), m_document(document), m_list(new QTreeWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // A list in report mode: whole rows selected, no tree decoration.
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnDoubleClick(item); });
    // The columns come first, since BuildColumns clears the list and would drop rows already
    // filled in.
    BuildColumns();
    FillRows();
}

CLoggerDetailsView::~CLoggerDetailsView()
{
    // A view destroyed on its own takes its frame with it.
    if (m_frame)
        m_frame->CloseForLostView();
}

void CLoggerDetailsView::SetFrame(CLoggerDetailsFrame* frame)
{
    m_frame = frame;
}

void CLoggerDetailsView::BuildColumns()
{
    m_list->clear();
    m_list->setColumnCount(0);
    if (!m_document)
        return;
    CLoggerIterator loggers(m_document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger != nullptr; logger = loggers.GetNext(id)) {
        const std::shared_ptr<const CRecording> recording = logger->GetRecording(m_key);
        if (!recording)
            continue;
        std::vector<int> widths;
        const QStringList names = HeaderTexts(*recording, id, true, nullptr, &widths);
        m_list->setColumnCount(static_cast<int>(names.size()));
        m_list->setHeaderLabels(names);
        for (int column = 0; column < names.size(); ++column) {
            m_list->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
            // Never narrower than its heading, so that every heading reads whole.
            const int heading = m_list->header()->fontMetrics().horizontalAdvance(names[column]) + kHeadingMargin;
            // An item 8 units wide asks for 160 pixels; a heading of 120 pixels needs 144 with its
            // margin, so the column gets 160.
            m_list->setColumnWidth(column, std::max(widths[static_cast<size_t>(column)] * kPixelsPerWidthUnit, heading));
        }
        // The first holder settles the columns. If no logger holds the key, the list is left with
        // the column count of 0 set above.
        return;
    }
}

void CLoggerDetailsView::FillRows(const CRecording* reference)
{
    m_list->clear();
    if (!m_document)
        return;
    std::vector<Row> rows;
    CLoggerIterator loggers(m_document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger != nullptr; logger = loggers.GetNext(id)) {
        std::shared_ptr<const CRecording> recording = logger->GetRecording(m_key);
        if (!recording)
            continue;
        // Only the first recording found gets here, as the reference is set from then on. The
        // member shares ownership, so the raw pointer stays valid for the later rows.
        if (reference == nullptr) {
            m_reference = recording;
            reference = recording.get();
        }
        // Each row goes in at the top; the sort below sets the order shown.
        rows.insert(rows.begin(), Row{CLoggerIterator::NumericValue(id), HeaderTexts(*recording, id, false, reference)});
    }
    // Being stable, the sort leaves rows with equal numbers in their inserted order, which is the
    // reverse of the logger order: the logger visited last stands on top.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.numericId < b.numericId; });
    QList<QTreeWidgetItem*> items;
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(row.texts);
        item->setData(0, Qt::UserRole, row.numericId);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
}

void CLoggerDetailsView::OnDoubleClick(QTreeWidgetItem* item)
{
    if (item == nullptr || !m_document)
        return;
    // The id is read back from the first column, so that column has to show it unchanged. Id and
    // row are both taken before FillRows, which deletes the item.
    const QByteArray id = tw::text::encodeCp1252(item->text(0));
    const int row = m_list->indexOfTopLevelItem(item);
    const CLoggerData* logger = m_document->GetLoggerMap().FindLogger(id);
    std::shared_ptr<const CRecording> recording = logger != nullptr ? logger->GetRecording(m_key) : nullptr;
    if (!recording)
        return;
    m_reference = recording;
    FillRows(recording.get());
    // The row is found again by its position, because the clicked item no longer exists. The
    // result is null if the list has become shorter.
    if (QTreeWidgetItem* again = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(again);
        m_list->scrollToItem(again);
    }
}
