#pragma once

#include <QByteArrayView>
#include <QString>

namespace tw::text {

// Replaces the file's contents as one step: the bytes go to a temporary file
// beside it, which is renamed over the old file only when every write
// succeeded. On failure the old file is left whole and `error` says why.
bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr);

}
