#include "document/StoreLatchJob.h"

#include "document/LoggerJob.h"
#include "document/ModelServices.h"
#include "document/TextExports.h"

#include <QList>

namespace tw::document {

namespace {

// Request types of the run, around the standard requests of the sensor
// type: the latch first, the read-back last; suitcases on USB (sensor type
// 3) need their own preparation after the latch.
constexpr int kLatchRequest = 10;
constexpr int kSuitcasePreparationRequest = 19;
constexpr int kReadBackRequest = 9;
constexpr int kSuitcaseSensorType = 3;

bool QueueRequests(CLoggerJob& job)
{
    if (!job.AddRequest(CLoggerRequest(kLatchRequest)))
        return false;
    if (SensorType() == kSuitcaseSensorType && !job.AddRequest(CLoggerRequest(kSuitcasePreparationRequest)))
        return false;
    return job.QueueModeRequests() && job.AddRequest(CLoggerRequest(kReadBackRequest));
}

}

QString StoreLatchTemperatureFileName(const QDateTime& start)
{
    return start.toString(QStringLiteral("'Tidewhirl Temperatures 'yyyy-MM-dd hh-mm-ss'.txt'"));
}

bool RunStoreLatchJob(CBellvaneDoc* document, const CLoggerMap& loggers, bool* countersWritten)
{
    if (countersWritten)
        *countersWritten = false;
    const QDateTime start = QDateTime::currentDateTime();
    const std::unique_ptr<CLoggerJob> job = MakeLoggerJob(document, 0, 0, 0);
    if (!job || !QueueRequests(*job) || job->RunJob(0) != CLoggerJob::kJobDone)
        return false;
    const bool temperatures = WriteTemperatureTableToExport(loggers, StoreLatchTemperatureFileName(start));
    const bool report = WriteCounterReport(loggers);
    const bool table = WriteLoggerCounterTable(loggers);
    if (countersWritten)
        *countersWritten = temperatures && report && table;
    return true;
}

}
