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

namespace {

// Does nothing: its being there is what makes a write past the limit fail
// with EFBIG instead of ending the program.
extern "C" void noteWritePastTheSizeLimit(int)
{
}

}

void letWritesPastTheSizeLimitFail()
{
    // Caught, not ignored: an ignored signal stays ignored in every program
    // this one starts (a browser, a setup program), which would then write
    // past their limit unawares; a caught one is theirs again by default.
    // SA_RESTART keeps a signal sent from outside from failing other calls
    // with EINTR; the write that went past the limit ends with EFBIG or a
    // short count either way.
    struct sigaction action {};
    action.sa_handler = noteWritePastTheSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

}
