#pragma once

#include "document/LoggerRequest.h"

#include <QList>

#include <functional>
#include <memory>

class CBellvaneDoc;

// What the job document and its exports ask of a logger job: a queue of
// requests run one after another against the loggers on the configured
// port. The link subsystem's job dialog implements it; the port is opened
// when the job is made and closed when it is destroyed.
class CLoggerJob
{
public:
    // Outcomes of a modal job: every request done, one failed, the user
    // cancelled, or the loggers' clocks disagree after a synchronisation.
    static constexpr int kJobDone = 256;
    static constexpr int kJobFailed = 257;
    static constexpr int kJobCancelled = 258;
    static constexpr int kJobClockMismatch = 259;

    virtual ~CLoggerJob() = default;

    virtual bool IsPortOpen() const = 0;
    // Appends a copy of the request; true when it was appended.
    virtual bool AddRequest(const CLoggerRequest& request) = 0;
    // Runs the queue in the progress dialog: one of the outcomes above. With
    // the port closed it fails at once (and says so in the job's messages).
    // A non-zero flag shows the success message a request type has.
    virtual int RunJob(int flag) = 0;

    // Schedules this job programs move on by the time from `reference`
    // (seconds since 1970) to the moment the first logger is programmed, so
    // that a series set up to start some minutes after `reference` does so
    // however long the job takes to get there.
    virtual void SetStartTime(qint64 reference) = 0;

    // Queues the standard requests for the "Sensor Type" setting; true
    // when all were queued.
    virtual bool QueueModeRequests();

    // The standard request types per sensor generation: the first reads
    // its loggers with one request, the suitcase generation (3) needs two,
    // the others all three.
    static QList<int> ModeRequestTypes(int sensorType);
};

// How the program makes a logger job (for a document or none, with the
// job's three parameters). The link subsystem installs the maker at start;
// without one no job can be made and callers get none.
using LoggerJobMaker =
    std::function<std::unique_ptr<CLoggerJob>(CBellvaneDoc* document, int first, int second, int third)>;
void SetLoggerJobMaker(LoggerJobMaker maker);
std::unique_ptr<CLoggerJob> MakeLoggerJob(CBellvaneDoc* document, int first, int second, int third);
