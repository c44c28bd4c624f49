#pragma once

#include <QByteArray>

class CLoggerMap;
class CPipeNetwork;

namespace tw::document {

// An ID the user typed, made the way IDs read from loggers are: cut to 8
// characters and stripped of its leading '0' characters. Empty when nothing
// is left, which no logger may be called.
QByteArray NormaliseTypedLoggerId(const QByteArray& typed);

// Files the logger under its new ID and renames it wherever the job names
// it: the ends of its pipes, the leak results found with it (their loggers
// and their copies of the pipe) and the logger pairs. False, with nothing
// changed, when the old ID is not in the job or the new one is held by
// another logger.
bool RenameLoggerInJob(CLoggerMap& loggers, CPipeNetwork& network, const QByteArray& oldId,
                       const QByteArray& newId);

}
