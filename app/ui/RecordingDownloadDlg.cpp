/*
 * Lists the recordings that the loggers report, a tab for each logger, and queues download
 * requests for the rows the user picks. DoModal runs a first job that reads the lists, gives a tab
 * to the loggers whose jobFlag1 is set, and lets FillList turn the directory of the current tab's
 * logger into rows. The double click and the menu item both end in Download, which hands
 * zero-based row numbers to a second job. The flag has to be reset before the reading job, because
 * the choice of tabs rests on it.
 */
#include "app/ui/RecordingDownloadDlg.h"

#include "app/ui/AppWords.h"
#include "common/AppSettings.h"
#include "comms/LoggerJobEngine.h"
#include "comms/ui/LoggerJobDlg.h"
#include "document/LoggerData.h"
#include "document/LoggerJob.h"
#include "document/ModelServices.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kWordCaption = 147;
constexpr int kWordDownload = 257;
constexpr int kWordNothingToDownload = 391;
constexpr int kWordError = 229;
constexpr int kRecordingsReadFlag = 1;

// The && chain adds the requests in the order written and stops at the first one the job refuses,
// so a false result means that the later ones were not added. A USB sensor gets a pause and a
// directory request besides the reset, mode and parameter requests that the other types get.
bool queueListReads(CLoggerJob& job)
{
    if (tw::document::SensorType() == kUsbSensorType) {
        return job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset))
            && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestPause)) && job.QueueModeRequests()
            && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDirectory, 0, 1))
            && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestParams));
    }
    return job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestReset)) && job.QueueModeRequests()
        && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestParams));
}

}

CRecordingDownloadDlg::CRecordingDownloadDlg(CBellvaneDoc* document, QWidget* parent)
    : CLoggerTabsDlg(document, kWordCaption, 0, 2, 0, parent)
{
    setObjectName(QString::number(kDialogId));
    List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(List(), &QTreeWidget::itemDoubleClicked, this, [this] { OnDownloadRow(); });
    QAction* download
        = ContextMenu()->addAction(AppWord(kWordDownload), this, &CRecordingDownloadDlg::OnDownloadSelected);
    download->setData(kCommandDownloadSelected);
    // The selection can change between two openings of the menu, so the item is enabled or greyed
    // afresh each time it is about to show.
    connect(ContextMenu(), &QMenu::aboutToShow, this,
            [this, download] { download->setEnabled(!List()->selectedItems().isEmpty()); });
}

int CRecordingDownloadDlg::RecordingRows(const CLoggerHeader& header)
{
    // FillList reads directory[k - 1] for row k, so the cap keeps it inside the array: with 32
    // entries, a count of 40 gives 32 rows and a count of 5 gives 5.
    return std::min<int>(header.recordingsHeld, CLoggerHeader::kDirectoryEntries);
}

int CRecordingDownloadDlg::DoModal()
{
    if (!ReadLoggers())
        return 0;
    // The job can succeed and still leave no logger with the flag set; the user is then told so
    // and the dialog is not shown.
    if (!FillTabs(kRecordingColumnWords, [](const CLoggerData& logger) { return logger.jobFlag1 != 0; })) {
        tw::ui::messageService().showMessage(AppCaption(kWordError), AppWord(kWordNothingToDownload),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Information,
                                             parentWidget());
        return 0;
    }
    FillList();
    return Exec();
}

bool CRecordingDownloadDlg::ReadLoggers()
{
    // A tab stands for a list this job read, not one a job read before from
    // a logger that may no longer be connected.
    m_document->GetLoggerMap().ResetLoggerFlag(kRecordingsReadFlag);
    return RunRequests(queueListReads);
}

void CRecordingDownloadDlg::FillList()
{
    QByteArray id;
    CLoggerData* logger = nullptr;
    if (GetTabLogger(id, logger)) {
        List()->clear();
        const int rows = RecordingRows(logger->header);
        for (int k = 1; k <= rows; ++k) {
            // Rows are numbered from 1 for the user but the directory from 0, so row 1 shows
            // directory[0].
            const CRecordingParams& params = logger->header.directory[std::size_t(k - 1)];
            // Giving the list as parent appends the row and makes the list its owner. The rate and
            // the filters are held as codes and are turned into hertz first.
            new QTreeWidgetItem(List(), {QString::number(k),
                                         tw::text::decodeCp1252(CDataConvert::FormatDateText(params.softwareClockStart)),
                                         HertzText(CDataConvert::DivisorToRate(params.sampleFrequency)),
                                         QString::number(params.recordingSamples),
                                         HertzText(CDataConvert::NotchCodeToHz(params.notchFilter)),
                                         HertzText(CDataConvert::CodeToRate(params.lowPassFilter))});
        }
    }
    ShowList();
}

void CRecordingDownloadDlg::OnDownloadRow()
{
    const int row = SelectionMark();
    // A mark below 0 or past the last directory index names no record, and the double click is
    // ignored.
    if (row < 0 || row >= CLoggerHeader::kDirectoryEntries)
        return;
    Download({qint16(row)});
}

void CRecordingDownloadDlg::OnDownloadSelected()
{
    QList<qint16> records;
    for (QTreeWidgetItem* item : List()->selectedItems())
        records << qint16(List()->indexOfTopLevelItem(item));
    // Qt does not promise the order of selectedItems, so the sort is what gives row order: indexes
    // 5, 1, 3 are sent as 1, 3, 5.
    std::sort(records.begin(), records.end());
    Download(records);
}

void CRecordingDownloadDlg::Download(const QList<qint16>& records)
{
    if (records.isEmpty())
        return;
    const bool downloaded = RunRequests([&records](CLoggerJob& job) {
        return job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestTemperature))
            && job.AddRequest(CLoggerRequest(CLoggerJobEngine::kRequestDownloadListed, records));
    });
    // A download that failed part way keeps what arrived in the job.
    const auto* dialog = dynamic_cast<const CLoggerJobDlg*>(m_job.get());
    // The cast gives null when m_job is empty or holds another kind of job; then only a complete
    // success marks the document as changed.
    if (downloaded || (dialog && dialog->Engine().HasChangedJob()))
        m_document->SetModifiedFlag(true);
}
