/*
 * Lets the user edit the IDs and site texts of connected loggers, writing to the loggers first and
 * to the program's own records afterwards. DoModal reads the loggers, fills the list and shows the
 * dialog; a double click then leads through EditRow, AskForIdentity and Run to ApplyIdentity. Each
 * row carries its position and suitcase as item data, while its ID is read back from the displayed
 * text. The bus or suitcase layout decides the ID column, so filling, reading and updating a row
 * all depend on IsBus. One job object serves the first read and the later writes.
 */
#include "app/ui/UserDefinedLoggerParamsDlg.h"

#include "app/ui/AppWords.h"
#include "app/ui/BellvaneApp.h"
#include "app/ui/EditLoggerPropertiesDlg.h"
#include "common/AppSettings.h"
#include "comms/SlotMap.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerData.h"
#include "document/LoggerJob.h"
#include "document/LoggerRename.h"
#include "document/ui/BellvaneDoc.h"
#include "document/ui/LoggerRenamesHint.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kWordCopySite = 163;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;
constexpr int kWordPosition = 268;
constexpr int kWordSuitcase = 131;
constexpr int kWordLoggerId = 269;
constexpr int kWordSite = 270;
constexpr int kIdentityRequest = 6;
constexpr int kProductionRequest = 17;
// The software mode in which EditRow also writes the serial number and stores it in the job's
// logger.
constexpr int kAdvancedMode = 1;
// Each row keeps how its logger is reached.
constexpr int kPositionRole = Qt::UserRole;
// Rows listed by bus address store 0 here.
constexpr int kSuitcaseRole = Qt::UserRole + 1;

// The list shows a site's lines on one line.
QString siteForList(const QByteArray& siteText)
{
    // Only the displayed copy loses its carriage returns; the bytes written to the logger and the
    // job keep them.
    return tw::text::decodeCp1252(siteText).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

CLoggerRequest identityRequest(int position, int suitcase, const QByteArray& id, const QByteArray& siteText)
{
    LoggerParamsEntry entry;
    entry.requestType = kIdentityRequest;
    entry.position = qint16(position);
    entry.suitcase = qint16(suitcase);
    entry.loggerId = id;
    entry.siteText = siteText;
    return CLoggerRequest(entry);
}

}

CUserDefinedLoggerParamsDlg::CUserDefinedLoggerParamsDlg(CBellvaneDoc* document, QWidget* parent)
    : QDialog(parent), m_document(document), m_job(MakeLoggerJob(document, 1, 0, 0)), m_list(new QTreeWidget(this)),
      m_copyButton(new QPushButton(this))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QStringLiteral("User Defined Logger Parameters"));
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_copyButton->setObjectName(QString::number(kCopySiteButton));
    m_copyButton->setText(AppWord(kWordCopySite));
    // The other methods address rows by index, so the clicked item is turned into its current
    // index here.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { EditRow(m_list->indexOfTopLevelItem(item)); });
    connect(m_copyButton, &QPushButton::clicked, this, &CUserDefinedLoggerParamsDlg::CopySite);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setText(AppWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(AppWord(kWordCancel));
    // A button with ActionRole neither accepts nor rejects, so copying the site text leaves the
    // dialog open.
    buttons->addButton(m_copyButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    // 397 x 130 dialog units.
    resize(700, 260);
}

// Defined here because the header only forward-declares CLoggerJob, and unique_ptr needs the
// complete type to delete it.
CUserDefinedLoggerParamsDlg::~CUserDefinedLoggerParamsDlg() = default;

bool CUserDefinedLoggerParamsDlg::IsBus() const
{
    return GetAppSettings()->sensorType == 0;
}

// Edits are written as soon as they are made, so the result only tells how the dialog was closed:
// Cancel does not take back a change that a logger has accepted. The header labels come before
// Fill because they set the column count that ResizeColumns loops over.
int CUserDefinedLoggerParamsDlg::DoModal()
{
    if (!ReadLoggers())
        return tw::ui::IDCANCEL;
    if (IsBus())
        m_list->setHeaderLabels({AppWord(kWordPosition), AppWord(kWordLoggerId), AppWord(kWordSite)});
    else
        m_list->setHeaderLabels(
            {AppWord(kWordPosition), AppWord(kWordSuitcase), AppWord(kWordLoggerId), AppWord(kWordSite)});
    Fill();
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

bool CUserDefinedLoggerParamsDlg::ReadLoggers()
{
    // The checks run from left to right: a null job or a failed queueing ends the read before
    // RunJob is called.
    return m_job && m_job->QueueModeRequests() && m_job->RunJob(1) == CLoggerJob::kJobDone;
}

void CUserDefinedLoggerParamsDlg::Fill()
{
    IsBus() ? FillByAddress() : FillBySlot();
    ResizeColumns();
}

void CUserDefinedLoggerParamsDlg::ResizeColumns()
{
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
}

// Addresses without a used name get no row, so a row index is not an address. If only addresses 3
// and 7 are used, rows 0 and 1 carry positions 3 and 7, and later writes must take the address
// from kPositionRole.
void CUserDefinedLoggerParamsDlg::FillByAddress()
{
    m_list->clear();
    const CLoggerAddressTable& addresses = GetBellvaneApp()->GetLoggerAddressTable();
    for (qint16 address = 0; address < CLoggerAddressTable::kSlots; ++address) {
        QByteArray id;
        if (!addresses.GetUsedName(id, address))
            continue;
        auto* item = new QTreeWidgetItem(m_list, {QString::number(address)});
        item->setData(0, kPositionRole, int(address));
        item->setData(0, kSuitcaseRole, 0);
        // The ID and site columns are filled only for a logger the job knows. Otherwise they stay
        // blank, and RowId returns an empty ID for the row.
        if (const CLoggerData* logger = id.isEmpty() ? nullptr : m_document->GetLoggerMap().FindLogger(id)) {
            item->setText(1, tw::text::decodeCp1252(id));
            item->setText(2, siteForList(logger->header.siteText));
        }
    }
}

void CUserDefinedLoggerParamsDlg::FillBySlot()
{
    m_list->clear();
    GetBellvaneApp()->GetSlotMap().ForEachOccupied([this](std::uint16_t suitcase, int position, const QByteArray& id) {
        // The item is created without a parent so that it can be inserted at a chosen index. Qt
        // ignores an index beyond the end, hence the limit to the current row count: a first
        // logger at position 3 goes in at index 0.
        auto* item = new QTreeWidgetItem({QString::number(position), QString::number(suitcase)});
        item->setData(0, kPositionRole, position);
        item->setData(0, kSuitcaseRole, int(suitcase));
        // Each row goes in at the index of its position, so the suitcases'
        // loggers interleave by position.
        m_list->insertTopLevelItem(std::min(position, m_list->topLevelItemCount()), item);
        if (const CLoggerData* logger = id.isEmpty() ? nullptr : m_document->GetLoggerMap().FindLogger(id)) {
            item->setText(2, tw::text::decodeCp1252(id));
            item->setText(3, siteForList(logger->header.siteText));
        }
    });
}

// The displayed text is the source of the ID, so a row must go through ShowRow after a rename for
// later edits and duplicate checks to see the new one. A row that does not exist gives an empty
// ID.
QByteArray CUserDefinedLoggerParamsDlg::RowId(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? tw::text::encodeCp1252(item->text(IsBus() ? 1 : 2)) : QByteArray();
}

// An empty or unknown ID opens the dialog without a site text or serial number from the job. The
// output arguments are written only after OK, so a cancelled dialog leaves the caller's values
// alone.
bool CUserDefinedLoggerParamsDlg::AskForIdentity(const QByteArray& id, QByteArray& newId, QByteArray& siteText,
                                                 quint32& serialNumber)
{
    CEditLoggerPropertiesDlg edit;
    edit.m_loggerId = id;
    if (const CLoggerData* logger = id.isEmpty() ? nullptr : m_document->GetLoggerMap().FindLogger(id)) {
        edit.m_siteText = logger->header.siteText;
        edit.m_serialNumber = logger->header.headerWordA;
    }
    // Two loggers of one job never share an ID: the job files them by it.
    const QByteArray own = CLoggerMap::NormaliseId(id);
    // The row's own ID is allowed, so the site text can be changed without a rename. The candidate
    // is compared directly with normalised IDs and has to come in that form to match.
    edit.m_idTaken = [this, own](const QByteArray& candidate) {
        if (candidate == own)
            return false;
        if (m_document->GetLoggerMap().FindLogger(candidate))
            return true;
        // The list can show an ID the job does not hold, for example one just written to a logger
        // that is not in the job, so the rows are searched as well.
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            if (CLoggerMap::NormaliseId(RowId(row)) == candidate)
                return true;
        }
        return false;
    };
    if (edit.DoModal() != tw::ui::IDOK)
        return false;
    newId = edit.m_loggerId;
    siteText = edit.m_siteText;
    serialNumber = edit.m_serialNumber;
    return true;
}

// All requests are queued before the job runs once. If one cannot be added, the method returns
// false without running the job.
bool CUserDefinedLoggerParamsDlg::Run(const QList<CLoggerRequest>& requests, bool showResult)
{
    for (const CLoggerRequest& request : requests) {
        if (!m_job->AddRequest(request))
            return false;
    }
    return m_job->RunJob(showResult ? 1 : 0) == CLoggerJob::kJobDone;
}

// The order is ask, write, then record: cancelling or a failed job returns before the address or
// slot table, the job document or the row is touched.
void CUserDefinedLoggerParamsDlg::EditRow(int row)
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    const int position = item->data(0, kPositionRole).toInt();
    const int suitcase = item->data(0, kSuitcaseRole).toInt();
    const QByteArray oldId = RowId(row);
    QByteArray newId;
    QByteArray siteText;
    quint32 serialNumber = 0;
    if (!AskForIdentity(oldId, newId, siteText, serialNumber))
        return;
    QList<CLoggerRequest> requests;
    // The serial number request goes in ahead of the identity request, and both run in the same
    // job.
    if (GetAppSettings()->softwareMode == kAdvancedMode)
        requests << CLoggerRequest(kProductionRequest, qint16(position), qint16(suitcase), int(serialNumber));
    requests << identityRequest(position, suitcase, newId, siteText);
    if (!Run(requests))
        return;
    // The logger is still filed under its old ID at this point. This lookup must stay ahead of
    // ApplyIdentity, which renames it.
    if (CLoggerData* logger = oldId.isEmpty() ? nullptr : m_document->GetLoggerMap().FindLogger(oldId);
        logger && GetAppSettings()->softwareMode == kAdvancedMode)
        logger->header.headerWordA = quint16(serialNumber);
    ApplyIdentity(row, oldId, newId, siteText);
}

// The address or slot table and the row are updated even when the job has no logger under the old
// ID; the job document changes only when it has one.
void CUserDefinedLoggerParamsDlg::ApplyIdentity(int row, const QByteArray& oldId, const QByteArray& newId,
                                                const QByteArray& siteText)
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    const int position = item->data(0, kPositionRole).toInt();
    const int suitcase = item->data(0, kSuitcaseRole).toInt();
    // On the bus the stored position is the address itself; otherwise the suitcase and position
    // together name the slot.
    if (IsBus())
        GetBellvaneApp()->GetLoggerAddressTable().SetName(newId, qint16(position));
    else
        GetBellvaneApp()->GetSlotMap().SetSlotName(newId, std::uint16_t(suitcase), position);
    CLoggerMap& loggers = m_document->GetLoggerMap();
    if (!oldId.isEmpty() && loggers.FindLogger(oldId)) {
        const bool renamedInJob =
            tw::document::RenameLoggerInJob(loggers, m_document->GetPipeNetwork(), oldId, newId);
        // The lookup uses the new ID because the rename has already been carried out.
        loggers.FindLogger(newId)->header.siteText = siteText;
        m_document->SetModifiedFlag(true);
        // The job's windows name the logger as it is called now.
        CLoggerRenamesHint renamed(renamedInJob ? tw::document::LoggerRenames {{CLoggerMap::NormaliseId(oldId),
                                                                                CLoggerMap::NormaliseId(newId)}}
                                                : tw::document::LoggerRenames());
        m_document->UpdateAllViews(nullptr, CBellvaneDoc::kHintLoggersChanged, &renamed);
        m_document->PostLayoutRefresh(false);
    }
    ShowRow(row, newId, siteText);
    ResizeColumns();
}

void CUserDefinedLoggerParamsDlg::ApplySiteText(const QByteArray& id, const QByteArray& siteText)
{
    if (CLoggerData* logger = id.isEmpty() ? nullptr : m_document->GetLoggerMap().FindLogger(id)) {
        logger->header.siteText = siteText;
        m_document->SetModifiedFlag(true);
    }
}

// The site column follows the ID column: 1 and 2 on the bus, 2 and 3 with suitcases. Column widths
// are left to the caller, so that CopySite can adjust them once for all rows.
void CUserDefinedLoggerParamsDlg::ShowRow(int row, const QByteArray& id, const QByteArray& siteText)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    const int idColumn = IsBus() ? 1 : 2;
    item->setText(idColumn, tw::text::decodeCp1252(id));
    item->setText(idColumn + 1, siteForList(siteText));
}

void CUserDefinedLoggerParamsDlg::CopySite()
{
    // With fewer than two rows there is no other logger to copy to.
    if (m_list->topLevelItemCount() < 2)
        return;
    const CLoggerData* source = m_document->GetLoggerMap().FindLogger(RowId(0));
    const QByteArray siteText = source ? source->header.siteText : QByteArray();
    // One job per logger, so that the job follows exactly the loggers that
    // took the text; the summary of the configured loggers comes once, after
    // the last.
    const int rows = m_list->topLevelItemCount();
    // Row 0 is the source of the text, so writing starts at row 1.
    for (int row = 1; row < rows; ++row) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        const QByteArray id = RowId(row);
        if (id.isEmpty())
            continue;
        // A failed write skips only this row: its job entry and displayed text stay as they were,
        // and the loop goes on to the next logger.
        if (!Run({identityRequest(item->data(0, kPositionRole).toInt(), item->data(0, kSuitcaseRole).toInt(), id,
                                  siteText)},
                 row == rows - 1))
            continue;
        ApplySiteText(id, siteText);
        ShowRow(row, id, siteText);
    }
    ResizeColumns();
}
