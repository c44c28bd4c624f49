/*
 * Supplies the parts of a logger job that need no link code: the standard request queue for the
 * sensor type, and a factory slot that other code fills before jobs can be made.
 */
#include "document/LoggerJob.h"

#include "document/ModelServices.h"

namespace {

LoggerJobMaker& loggerJobMaker()
{
    static LoggerJobMaker maker;
    return maker;
}

}

bool CLoggerJob::QueueModeRequests()
{
    for (int type : ModeRequestTypes(tw::document::SensorType())) {
        // Stops at the first refusal; requests appended before it stay queued.
        if (!AddRequest(CLoggerRequest(type)))
            return false;
    }
    return true;
}

QList<int> CLoggerJob::ModeRequestTypes(int sensorType)
{
    switch (sensorType) {
    case 0:
        return {1};
    case 3:
        return {11, 12};
    default:
        return {11, 12, 1};
    }
}

void SetLoggerJobMaker(LoggerJobMaker maker)
{
    loggerJobMaker() = std::move(maker);
}

std::unique_ptr<CLoggerJob> MakeLoggerJob(CBellvaneDoc* document, int first, int second, int third)
{
    return loggerJobMaker() ? loggerJobMaker()(document, first, second, third) : nullptr;
}
