#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace tw::text {

// Opens a file for reading without waiting and refuses anything but a regular
// file before a byte is read: a FIFO without a writer would hold the reader
// for ever, and a device such as /dev/zero never ends. The descriptor, with
// the file's size in `size`, or -1 with the reason in `error`.
int openRegularFile(const QString& path, qint64* size, QString* error);

// The same for the file `name` in the open folder `folder` (see WriteTarget),
// refused when the name has become a symbolic link: what is read is the file
// that folder holds under that name, whatever a path to it leads to now.
int openRegularFileAt(int folder, const QByteArray& name, qint64* size, QString* error);

// The same for a reader through QFile, which then owns the descriptor.
bool openRegularFile(QFile& file, const QString& path, QString* error);

}
