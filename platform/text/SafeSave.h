#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tw::text {

// Replaces the file's contents as one step: the bytes go to a temporary file
// beside it, which is renamed over the old file only when every write
// succeeded. On failure the old file is left whole and `error` says why.
bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// A disk that fills up, for tests of every writer that replaces a file:
// once `bytesBeforeFailure` more bytes have been written the next write
// fails, or (with `atFlush`) every write goes through and the final flush
// fails. No fault is set in the program.
struct WriteFault
{
    qint64 bytesBeforeFailure = -1;
    bool atFlush = false;
};
void setWriteFault(std::optional<WriteFault> fault);
// Whether a write of `count` more bytes, or the flush that ends a file,
// goes through the fault set; always true without one.
bool writeAllowed(qint64 count);
bool flushAllowed();

}
