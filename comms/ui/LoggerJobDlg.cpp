/*
 * Offers the job engine through the CLoggerJob interface, passing calls straight on; RunJob alone
 * adds a step, placing the modal progress window between the engine's start and finish.
 */
#include "comms/ui/LoggerJobDlg.h"

CLoggerJobDlg::CLoggerJobDlg(const CommsSettings& settings, const LoggerJobContext& context, bool skipDuplicateCheck,
                             int clockMismatchMode, bool firstSuitcaseOnly, QWidget* parent)
    : CCommsProgressDlg(std::make_unique<CLoggerJobEngine>(settings, context, skipDuplicateCheck, clockMismatchMode,
                                                           firstSuitcaseOnly),
                        parent)
{
}

bool CLoggerJobDlg::IsPortOpen() const
{
    return Engine().IsPortOpen();
}

bool CLoggerJobDlg::AddRequest(const CLoggerRequest& request)
{
    return Engine().AddRequest(request);
}

bool CLoggerJobDlg::QueueModeRequests()
{
    return Engine().QueueModeRequests();
}

int CLoggerJobDlg::RunJob(int flag)
{
    // When BeginRun() refuses, no window opens and the result is kJobFailed. FinishRun() is still
    // called, so it must cope with a run that never began.
    const int result = Engine().BeginRun() ? RunModal() : kJobFailed;
    Engine().FinishRun(result, flag != 0);
    return result;
}

void CLoggerJobDlg::SetStartTime(qint64 reference)
{
    Engine().SetStartTime(reference);
}
