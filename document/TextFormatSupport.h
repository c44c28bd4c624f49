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
QString FileErrorCaption();

// A version as the files carry it: "%.1f", or the whole number alone when
// the tenths are zero (3.0 is written 3).
QByteArray FormatVersionText(double version);

// Where the exports with fixed file names go: the export folder setting,
// the current folder when that is empty.
QString ExportFilePath(const QString& fileName);

// Asks for a file's name, starting in the default job folder; a name given
// without an extension gets `extension`. Empty when the user cancelled.
QString AskForFileName(tw::ui::FileRequest::Kind kind, const QString& filter, const QString& extension);

}
