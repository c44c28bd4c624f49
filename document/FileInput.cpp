/*
 * Opens a regular file and hands its bytes out through one reused buffer. Both ways of opening end
 * in opened, which keeps the descriptor for the destructor to close and sets m_left to the size.
 * Read calls refill when m_begin meets m_end, and refill lowers m_left by what it got.
 */
#include "document/FileInput.h"

#include "platform/text/RegularFile.h"
#include "platform/text/WriteTarget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}

CFileInput::CFileInput() = default;

CFileInput::~CFileInput()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool CFileInput::Open(const QString& path)
{
    return opened(tw::text::openRegularFile(path, &m_size, &m_error));
}

bool CFileInput::Open(const tw::text::WriteTarget& file)
{
    if (!file.IsValid()) {
        m_error = file.ErrorString();
        return false;
    }
    return opened(tw::text::openRegularFileAt(file.Folder(), file.Name(), &m_size, &m_error));
}

bool CFileInput::opened(int descriptor)
{
    m_descriptor = descriptor;
    if (m_descriptor < 0)
        return false;
    struct stat status {};
    if (::fstat(m_descriptor, &status) == 0)
        m_identity = tw::text::FileIdentity::Of(status);
    m_left = m_size;
    m_buffer.resize(size_t(kBufferSize));
    return true;
}

bool CFileInput::ReadInto(void* target, qsizetype count)
{
    auto* out = static_cast<char*>(target);
    // Captured by reference, so that each piece lands behind the one before; a failed read leaves
    // the earlier pieces in the target.
    return Read(count, [&out](QByteArrayView piece) {
        std::memcpy(out, piece.data(), size_t(piece.size()));
        out += piece.size();
    });
}

bool CFileInput::refill()
{
    for (;;) {
        // With m_left at 0 nothing is read and got stays 0, so asking for bytes past the recorded
        // size fails below.
        const qint64 wanted = std::min<qint64>(kBufferSize, m_left);
        const ssize_t got = wanted > 0 ? ::read(m_descriptor, m_buffer.data(), size_t(wanted)) : 0;
        // A signal came before a byte was read, so the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_error = systemError();
            return false;
        }
        if (got == 0) {
            m_error = QStringLiteral("the file became shorter while it was read");
            return false;
        }
        m_begin = 0;
        m_end = got;
        m_left -= got;
        return true;
    }
}
