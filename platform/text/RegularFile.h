#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

// The same for a reader through QFile, which then owns the descriptor. With
// `maxSize` (bytes), a larger file is refused too: a reader that goes through
// a file of a known kind never needs more than its kind can hold.
bool openRegularFile(QFile& file, const QString& path, QString* error);
bool openRegularFile(QFile& file, const QString& path, qint64 maxSize, QString* error);

// The whole of a regular file of at most `maxSize` bytes, opened as above;
// nothing, with the reason in `error`, otherwise. A file larger than that is
// refused before it is read, and one that grows past it while it is read is
// refused as soon as it does.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize, QString* error);

}
