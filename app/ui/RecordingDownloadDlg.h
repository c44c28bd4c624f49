#pragma once

#include "app/ui/LoggerTabsDlg.h"

#include <QList>

class CLoggerHeader;

// Downloads chosen recordings from the connected loggers. It reads every
// connected logger's list of stored recordings when it opens, shows each
// logger's list on a tab of its own, and downloads the rows the user picks
// (a double click, or the context menu's item for every selected row) into
// the job. The loggers of a job are programmed with one schedule, so row k
// stands for the same recording in each of them and is downloaded from every
// connected logger. The dialog stays open after a download; OK closes it.
class CRecordingDownloadDlg : public CLoggerTabsDlg
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 193;
    static constexpr int kCommandDownloadSelected = 103;

    explicit CRecordingDownloadDlg(CBellvaneDoc* document, QWidget* parent = nullptr);

    // 0 when the loggers' lists could not be read (the job said why) or no
    // logger's list was read; IDOK or IDCANCEL once the dialog was shown.
    int DoModal();

    // Downloads every selected row, in row order.
    void OnDownloadSelected();
    // Downloads the row at the selection mark.
    void OnDownloadRow();

    // The rows a logger's list shows: its header's count of stored
    // recordings, of which it describes at most its 32 parameter records.
    static int RecordingRows(const CLoggerHeader& header);

private:
    bool ReadLoggers();
    void FillList() override;
    // Downloads the parameter records (0 to 31) from every connected logger;
    // the job is marked changed only when the download succeeded.
    void Download(const QList<qint16>& records);
};
