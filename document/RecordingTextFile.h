#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class CLoggerMap;

// The recording text file (.twr): one recording key of every logger that
// holds it, as each logger's header in key=value lines followed by the
// samples of all loggers side by side, one line per sample index; and the
// import of WAV files.
//
// The job document calls these with its logger map; it marks itself
// modified and updates its views as each result says.
namespace tw::document {

constexpr char kRecordingFileType[] = "Tidewhirl Recording File (ASCII)";
constexpr double kRecordingFileVersion = 3.0;

// Writes the file for the key, loggers in iterator order. Nothing is made
// when no logger holds the key (false). A file that cannot be written is
// reported with a box, and an older file of that name stays as it was.
bool WriteRecordingFile(const CLoggerMap& loggers, const QByteArray& key, const QString& path);

enum class RecordingImport {
    NotOpened,    // the file could not be opened (reported); the job is unchanged
    FormatError,  // the file is not a readable recording file (reported); the job is unchanged
    Imported,     // the recordings were stored and synchronised
};

// Reads a recording file into the loggers it names, creating the loggers
// it does not find and replacing their recordings of the same key.
RecordingImport ReadRecordingFile(CLoggerMap& loggers, const QString& path);

// Imports each channel of a WAV file as a recording of the logger "WavLog1"
// or "WavLog2" under the current time; a logger that exists already keeps
// what it has. True when a recording was stored (and the key's recordings
// synchronised); false after the reader's and the file error's boxes, or
// when both loggers existed.
bool ImportWaveFile(CLoggerMap& loggers, const QString& path, const QDateTime& now = QDateTime::currentDateTime());

}
