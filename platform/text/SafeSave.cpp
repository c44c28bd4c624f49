#include "platform/text/SafeSave.h"

#include <QSaveFile>

namespace tw::text {

namespace {

std::optional<WriteFault> g_writeFault;

}

void setWriteFault(std::optional<WriteFault> fault)
{
    g_writeFault = fault;
}

bool writeAllowed(qint64 count)
{
    if (!g_writeFault || g_writeFault->bytesBeforeFailure < 0)
        return true;
    if (count > g_writeFault->bytesBeforeFailure)
        return false;
    g_writeFault->bytesBeforeFailure -= count;
    return true;
}

bool flushAllowed()
{
    return !g_writeFault || !g_writeFault->atFlush;
}

bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* error)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) && writeAllowed(bytes.size())
                && file.write(bytes.data(), bytes.size()) == bytes.size();
    written = written && flushAllowed() && file.commit();
    if (!written) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
    }
    return written;
}

}
