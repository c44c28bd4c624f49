#include "document/StoreLatchJob.h"

#include "document/LoggerJob.h"
#include "document/ModelServices.h"
#include "document/TextExports.h"
#include "document/TextFormatSupport.h"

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

// Nobody is there to ask, yet whoever reads the run's log must learn which
// file was not written and why: one message each (one line on standard
// error in the unattended run).
bool Reported(bool written, const QString& fileName, const QString& reason)
{
    if (!written)
        ShowFileErrorBox(kWordFileCannotBeWritten, ExportFilePath(fileName), reason);
    return written;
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
    QString reason;
    const QString temperatureFile = StoreLatchTemperatureFileName(start);
    const bool temperatures =
        Reported(WriteTemperatureTableToExport(loggers, temperatureFile, &reason), temperatureFile, reason);
    const bool report = Reported(WriteCounterReport(loggers, &reason), kCounterReportFileName, reason);
    const bool table = Reported(WriteLoggerCounterTable(loggers, &reason), kLoggerCounterFileName, reason);
    if (countersWritten)
        *countersWritten = temperatures && report && table;
    return true;
}

}
