#pragma once

#include "document/LoggerPair.h"
#include "platform/text/WriteTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class CLoggerMap;
class CPipeNetwork;

// The topography text file (.twt): the pipe layout of a job as
// comma-separated text (the loggers' positions, the joins, the pipes, the
// background picture and, when the job has them, the leak results). It is
// also the vehicle of a change of logger identities, which writes the
// layout under the new names and reads it back.
//
// The job document calls these with its logger map and pipe network; it
// marks itself modified and refreshes its layout views as each result says.
namespace tw::document {

constexpr char kTopographyFileType[] = "Tidewhirl Topography File (ASCII)";
constexpr double kTopographyFileVersion = 2.0;
// The file the change of logger identities goes through, in the temporary folder.
constexpr char kRenameFileName[] = "twrename.tmp";

// An old logger name and the name it is written under.
struct LoggerRename
{
    QByteArray oldName;
    QByteArray newName;
};
// The first pair whose old name equals a name (exactly) renames it.
using LoggerRenames = QList<LoggerRename>;

// The name the renames give `name`: its own where none renames it.
QByteArray Renamed(const QByteArray& name, const LoggerRenames& renames);
// The pair with both loggers renamed; its path stays.
CLoggerPair RenamedPair(CLoggerPair pair, const LoggerRenames& renames);

// Writes the layout; a file that cannot be written is reported with a box
// and leaves an older file of that name as it was.
bool WriteTopographyFile(const CLoggerMap& loggers, const CPipeNetwork& network, const QString& path,
                         const LoggerRenames& renames = {});
// The same into a file found before (see tw::text::WriteTarget), named
// `path` in the box.
bool WriteTopographyFile(const CLoggerMap& loggers, const CPipeNetwork& network, tw::text::WriteTarget target,
                         const QString& path, const LoggerRenames& renames = {});

enum class TopographyImport {
    NotOpened,    // reported; the job is unchanged
    FormatError,  // reported; the job is unchanged
    Imported,     // the layout was replaced by the file's
};

// Replaces the job's layout by the file's: the pipes, joins and background
// picture, the loggers' positions (loggers the job lacks are created; those
// at the end of no pipe are left off the layout), with the leak results and
// text comments removed. The file is read whole before anything changes.
// Each pipe keeps the velocity the file gives; it counts as the
// pipe-materials tables' (CPipeNetwork::MarkDatabaseVelocities) only where
// the tables give that number for its material and diameter.
TopographyImport ReadTopographyFile(CLoggerMap& loggers, CPipeNetwork& network, const QString& path);

// Asked for each renamed logger that is left with nothing (no recording,
// not on the layout): true to delete it.
using DeleteLoggerQuestion = std::function<bool(const QByteArray& loggerId)>;
// The question as a box: the ID followed by the word text asking whether to
// delete it, with Yes and No.
bool AskToDeleteLogger(const QByteArray& loggerId);

struct IdentityChange
{
    TopographyImport import = TopographyImport::NotOpened;
    bool loggersDeleted = false;
};

// Renames loggers on the layout: the layout is written with the renames and
// read back, keeping the job's text comments, and its pipes as they were
// but for the names at their ends; loggers left with nothing under their
// old names may then be deleted.
IdentityChange ChangeLoggerIdentities(CLoggerMap& loggers, CPipeNetwork& network, const LoggerRenames& renames,
                                      const DeleteLoggerQuestion& askToDelete = AskToDeleteLogger);

}
