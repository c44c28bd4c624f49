#pragma once

#include <QByteArray>
#include <QString>

#include "platform/ui/MessageService.h"

// What the job document's text formats share: their error boxes, the way
// they write a version number, and where the fixed-name exports go.
namespace tw::document {

// Word-table texts of the file errors of the import and export commands.
constexpr int kWordFileCannotBeWritten = 400;
constexpr int kWordFileCannotBeOpened = 401;
constexpr int kWordBadRecordingFile = 402;
constexpr int kWordBadTopographyFile = 403;

// A file error: the word text in a box captioned with the product name and
// the word text for "Error", with an OK button.
void ShowFileErrorBox(int wordNumber);
// The same box naming the file and the system's reason on one line, so
// that a full disk and a folder without rights call for their own remedies.
void ShowFileErrorBox(int wordNumber, const QString& path, const QString& reason);
QString FileErrorCaption();

// True, with a box saying so, when writing `output` would take the place of
// the open job's file `jobPath` (under another name or through a link):
// then nothing may be written, or the job would be lost.
bool RefuseOutputOverJob(const QString& output, const QString& jobPath);

// A version as the files carry it: "%.1f", or the whole number alone when
// the tenths are zero (3.0 is written 3).
QByteArray FormatVersionText(double version);

// Where the exports with fixed file names go: the export folder setting,
// the current folder when that is empty.
QString ExportFilePath(const QString& fileName);

// Asks for a file's name, starting in the default job folder; a name given
// without an extension gets `extension`. Empty when the user cancelled.
QString AskForFileName(tw::ui::FileRequest::Kind kind, const QString& filter, const QString& extension);
// Asks for the name of a file to write, as AskForFileName; a file that would
// take the place of the open job's file `jobPath` is refused (empty).
QString AskForOutputFileName(const QString& filter, const QString& extension, const QString& jobPath);

}
