#pragma once

class CBellvaneDoc;
class CLoggerMap;

namespace tw::document {

// The unattended store-latch run: a logger job for the document that
// latches the loggers' clock stamps and reads them back, then, when the job
// succeeded, the temperature table (asked for by name) and the two counter
// files. True when the job succeeded; a job that could not be made, queued
// or run writes nothing. `countersWritten`, when given, says whether both
// counter files were written (a failure there shows no message).
bool RunStoreLatchJob(CBellvaneDoc* document, const CLoggerMap& loggers, bool* countersWritten = nullptr);

}
