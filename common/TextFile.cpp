#include "common/TextFile.h"

#include "platform/text/GuardedFile.h"
#include "platform/text/RegularFile.h"
#include "platform/text/WriteTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

QIODevice::OpenMode toOpenMode(unsigned flags)
{
    QIODevice::OpenMode mode;
    if (flags & CTextFile::modeReadWrite)
        mode = QIODevice::ReadWrite;
    else if (flags & CTextFile::modeWrite)
        mode = QIODevice::WriteOnly;
    else
        mode = QIODevice::ReadOnly;
    if ((flags & CTextFile::modeCreate) && !(flags & CTextFile::modeNoTruncate) && (mode & QIODevice::WriteOnly))
        mode |= QIODevice::Truncate;
    return mode;
}

bool replacesWholeFile(unsigned flags)
{
    return (flags & CTextFile::modeCreate) && (flags & CTextFile::modeWrite) && !(flags & CTextFile::modeReadWrite)
        && !(flags & CTextFile::modeNoTruncate);
}

}

CTextFile::~CTextFile()
{
    Close();
}

bool CTextFile::Open(const QString& fileName, unsigned openFlags, QString* error)
{
    Close();
    m_path = fileName;
    m_flags = openFlags;
    m_writeFailed = false;
    m_error.clear();
    if (replacesWholeFile(openFlags))
        return openReplacement(tw::text::WriteTarget(fileName), error);
    const QIODevice::OpenMode mode = toOpenMode(openFlags);
    // Without modeCreate a file that is not there is an error, also for writing.
    if (!(openFlags & modeCreate) && !QFile::exists(fileName)) {
        fail(QStringLiteral("No such file"));
        if (error)
            *error = m_error;
        return false;
    }
    QString why;
    m_file = std::make_unique<QFile>(fileName);
    // A file opened only to be read never holds the reader: a FIFO or a
    // device is refused before a byte is read.
    if ((mode & QIODevice::WriteOnly) ? openInPlace(fileName, mode)
                                      : (tw::text::openRegularFile(*m_file, fileName, &why)
                                         || fail(why.isEmpty() ? m_file->errorString() : why)))
        return true;
    if (error)
        *error = m_error;
    m_file.reset();
    return false;
}

bool CTextFile::Create(tw::text::WriteTarget target, unsigned typeFlags, QString* error)
{
    Close();
    m_path = target.IsValid() ? target.Path() : QString();
    m_flags = modeCreate | modeWrite | (typeFlags & (typeText | typeBinary | shareDenyNone));
    m_writeFailed = false;
    m_error.clear();
    return openReplacement(std::move(target), error);
}

bool CTextFile::openReplacement(tw::text::WriteTarget target, QString* error)
{
    m_replacement = std::make_unique<tw::text::ReplacementFile>();
    if (m_replacement->Open(std::move(target)))
        return true;
    fail(m_replacement->ErrorString());
    if (error)
        *error = m_error;
    m_replacement.reset();
    return false;
}

bool CTextFile::openInPlace(const QString& fileName, QIODevice::OpenMode mode)
{
    // Written where the system's walk of the path leads, and never over a
    // guarded file under another name.
    const tw::text::WriteTarget target(fileName);
    const QString refusal = target.IsValid() ? tw::text::GuardedFile::RefusalFor(target) : target.ErrorString();
    if (!refusal.isEmpty())
        return fail(refusal);
    int flags = O_CLOEXEC | O_NOFOLLOW | ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY);
    if (m_flags & modeCreate)
        flags |= O_CREAT;
    if (mode & QIODevice::Truncate)
        flags |= O_TRUNC;
    const int descriptor = ::openat(target.Folder(), target.Name().constData(), flags, 0666);
    if (descriptor < 0)
        return fail(qt_error_string(errno));
    if (m_file->open(descriptor, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    return fail(m_file->errorString());
}

bool CTextFile::Close()
{
    bool closed = true;
    if (m_replacement) {
        closed = (!m_writeFailed && m_replacement->Commit()) || fail(m_replacement->ErrorString());
        m_replacement.reset();
    }
    if (m_file) {
        // Buffered bytes reach the disk only here; a write that fails now
        // failed as surely as one refused at once.
        if (m_file->openMode() & QIODevice::WriteOnly)
            closed = (m_file->flush() && !m_writeFailed) || fail(m_file->errorString());
        m_file->close();
        m_file.reset();
    }
    return closed;
}

void CTextFile::Abandon()
{
    m_replacement.reset();
}

bool CTextFile::IsOpen() const
{
    return m_replacement || m_file;
}

QIODevice* CTextFile::device() const
{
    return m_file.get();
}

bool CTextFile::WriteLine(const QByteArray& text)
{
    if (text.endsWith("\r\n"))
        return Write(text.left(text.size() - 2) + '\n');
    return Write(text);
}

qint64 CTextFile::Read(char* buffer, qint64 count)
{
    QIODevice* file = device();
    if (!file || count <= 0)
        return 0;
    if (!isTextMode())
        return qMax<qint64>(0, file->read(buffer, count));
    // Text mode: a CR directly before a LF is dropped.
    qint64 produced = 0;
    char byte = 0;
    while (produced < count && file->getChar(&byte)) {
        if (byte == '\r') {
            char next = 0;
            if (file->peek(&next, 1) == 1 && next == '\n')
                continue;
        }
        buffer[produced++] = byte;
    }
    return produced;
}

bool CTextFile::Write(const char* data, qint64 count)
{
    QByteArray bytes(data, count);
    if (isTextMode())
        bytes.replace("\n", "\r\n");
    const bool written = m_replacement ? m_replacement->Write(bytes) : m_file && m_file->write(bytes) == bytes.size();
    if (!written)
        fail(m_replacement ? m_replacement->ErrorString() : m_file ? m_file->errorString() : QStringLiteral("Not open"));
    m_writeFailed = m_writeFailed || !written;
    return written;
}

bool CTextFile::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool CTextFile::ReadString(char* buffer, qint64 count)
{
    if (count <= 0)
        return false;
    qint64 length = 0;
    char byte = 0;
    while (length < count - 1 && Read(&byte, 1) == 1) {
        buffer[length++] = byte;
        if (byte == '\n')
            break;
    }
    buffer[length] = '\0';
    return length > 0;
}

bool CTextFile::ReadString(QByteArray& line)
{
    line.clear();
    QIODevice* file = device();
    if (!file || file->atEnd())
        return false;
    line = file->readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return true;
}

qint64 CTextFile::Seek(qint64 offset, SeekPosition from)
{
    QIODevice* file = device();
    if (!file)
        return -1;
    qint64 target = offset;
    if (from == current)
        target += file->pos();
    else if (from == end)
        target += GetLength();
    if (target < 0 || !file->seek(target))
        return -1;
    return target;
}

qint64 CTextFile::GetPosition() const
{
    if (m_replacement)
        return m_replacement->Size();
    QIODevice* file = device();
    return file ? file->pos() : -1;
}

qint64 CTextFile::GetLength() const
{
    if (m_replacement)
        return m_replacement->Size();
    QIODevice* file = device();
    return file ? file->size() : 0;
}

bool CTextFile::Flush()
{
    return m_file ? m_file->flush() : true;
}
