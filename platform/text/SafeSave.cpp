#include "platform/text/SafeSave.h"

#include "platform/text/ReplacementFile.h"

#include <csignal>
#include <utility>

namespace tw::text {

bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* error, std::optional<mode_t> mode)
{
    return saveFileAtomically(WriteTarget(path), bytes, error, mode);
}

bool saveFileAtomically(WriteTarget target, QByteArrayView bytes, QString* error, std::optional<mode_t> mode)
{
    ReplacementFile file;
    const bool saved = file.Open(std::move(target), mode) && file.Write(bytes) && file.Commit();
    if (!saved && error)
        *error = file.ErrorString();
    return saved;
}

void letWritesPastTheSizeLimitFail()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

}
