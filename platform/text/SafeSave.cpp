#include "platform/text/SafeSave.h"

#include "platform/text/ReplacementFile.h"

namespace tw::text {

bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* error, std::optional<mode_t> mode)
{
    ReplacementFile file;
    const bool saved = file.Open(path, mode) && file.Write(bytes) && file.Commit();
    if (!saved && error)
        *error = file.ErrorString();
    return saved;
}

}
