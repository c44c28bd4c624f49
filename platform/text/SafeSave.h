#pragma once

#include <QByteArrayView>
#include <QString>

#include "platform/text/WriteTarget.h"

#include <optional>
#include <sys/types.h>

namespace tw::text {

// Replaces the file's contents as one step: the bytes go to a temporary file
// beside it, which is renamed over the old file only when every byte reached
// the disk (see ReplacementFile). On failure the old file is left whole and
// `error` says why. `mode`, when given, is the new file's permissions.
bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                        std::optional<mode_t> mode = std::nullopt);
// The same for a file found before.
bool saveFileAtomically(WriteTarget target, QByteArrayView bytes, QString* error = nullptr,
                        std::optional<mode_t> mode = std::nullopt);

// Under a limit on the size of the files a process writes (`ulimit -f`), a
// write past it then fails with EFBIG, which every save checks and reports
// with its line, rather than ending the program by SIGXFSZ with nothing
// said. Each program that saves files calls it first thing in main(); the
// programs it starts get SIGXFSZ's default action as usual.
void letWritesPastTheSizeLimitFail();

}
