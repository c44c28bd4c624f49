#pragma once

#include <QByteArray>
#include <QString>

class CLoggerMap;

// Plain-text exports of the job for people and other tools, never read
// back: the temperature table, the recording header table, and the two
// counter files that the unattended store-latch run appends to.
namespace tw::document {

// The counter files' names, in the export folder.
constexpr char kLoggerCounterFileName[] = "Tidewhirl Logger Only Counter Data.txt";
constexpr char kCounterReportFileName[] = "Tidewhirl Counter Data.txt";

// The temperature table: each logger's end time, then one fixed-width
// column of readings per logger. A file that cannot be written is reported
// with a box (false) and an older file of that name stays as it was.
bool WriteTemperatureTable(const CLoggerMap& loggers, const QString& path);
// The table in the export folder under `fileName`, with no box: the
// store-latch run has nobody to ask. False when not written, with the
// system's reason in `reason` when given.
bool WriteTemperatureTableToExport(const CLoggerMap& loggers, const QString& fileName, QString* reason = nullptr);
// Asks for the file's name (a .txt file), then writes the table; false
// when the user cancelled, the name was the open job's file `jobPath` or
// the file could not be written.
bool ExportTemperatureTable(const CLoggerMap& loggers, const QString& jobPath);

// The header items of every logger's recording under the key, one row per
// logger under a row of the items' names.
bool WriteRecordingHeaderTable(const CLoggerMap& loggers, const QByteArray& key, const QString& path);
bool ExportRecordingHeaders(const CLoggerMap& loggers, const QByteArray& key, const QString& jobPath);

// One line per run with every logger's clock stamps, under a heading line
// written when the file is made. Silent: false when it could not be
// written, with the system's reason in `reason` when given.
bool WriteLoggerCounterTable(const CLoggerMap& loggers, QString* reason = nullptr);
// Per logger its clock stamps and its recordings' count values. Silent.
bool WriteCounterReport(const CLoggerMap& loggers, QString* reason = nullptr);

}
