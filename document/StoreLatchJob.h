#pragma once

#include <QDateTime>
#include <QString>

class CBellvaneDoc;
class CLoggerMap;

namespace tw::document {

// The unattended store-latch run: a logger job for the document that
// latches the loggers' clock stamps and reads them back, then, when the job
// succeeded, the temperature table and the two counter files, all in the
// export folder (the table named after the run's date and time, since nobody
// is there to name it). True when the job succeeded; a job that could not
// be made, queued or run writes nothing. `countersWritten`, when given, says
// whether all three files were written; each that was not is told in a
// message naming it with the system's reason.
bool RunStoreLatchJob(CBellvaneDoc* document, const CLoggerMap& loggers, bool* countersWritten = nullptr);

// The temperature table's name for a store-latch run that started at `start`.
QString StoreLatchTemperatureFileName(const QDateTime& start);

}
