#pragma once

#include <QByteArray>
#include <QString>

namespace tw::ui {

// A clipboard format of the program's own, known by a name such as
// "Tidewhirl:LoggerInfo", becomes a MIME type of ours: the same name always
// gives the same type, and the type carries the name so that it reads
// back. Registering is what makes QMimeData and the clipboard accept the
// format as ours; nothing else is needed to put data under it.
QString RegisterClipboardFormat(const QByteArray& name);

// The name a MIME type was registered under; empty when it was not.
QByteArray RegisteredClipboardFormatName(const QString& mimeType);

}
