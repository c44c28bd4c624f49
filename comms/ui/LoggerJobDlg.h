#pragma once

#include "comms/ui/CommsProgressDlg.h"
#include "document/LoggerJob.h"

// The logger job the program makes for a document (or for none): queue
// CLoggerRequest records, then RunJob shows the progress window until the
// queue is done and returns kJobDone, kJobFailed, kJobCancelled or
// kJobClockMismatch. Afterwards the downloaded recordings are lined up and
// the error log, when there is one, is shown in one box.
//
// `skipDuplicateCheck`: a header read may find one logger ID in two slots;
// `clockMismatchMode` below 2 ends a run whose loggers' clocks disagree with
// kJobClockMismatch, 2 or more asks the user; `firstSuitcaseOnly` reads only
// the USB suitcase connected now.
class CLoggerJobDlg : public CCommsProgressDlg, public CLoggerJob
{
    Q_OBJECT

public:
    CLoggerJobDlg(const CommsSettings& settings, const LoggerJobContext& context, bool skipDuplicateCheck = false,
                  int clockMismatchMode = 0, bool firstSuitcaseOnly = false, QWidget* parent = nullptr);

    bool IsPortOpen() const override;
    bool AddRequest(const CLoggerRequest& request) override;
    bool QueueModeRequests() override;
    int RunJob(int flag) override;
    void SetStartTime(qint64 reference) override;
};
