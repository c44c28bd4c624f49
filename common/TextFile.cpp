/*
 * Lets a caller either read an existing file or write a whole new one, never both at once: an open
 * fills m_file or m_replacement, and the other methods choose their path by which of the two is
 * set. Written bytes pass through Write into the replacement, and Close commits it only while
 * m_writeFailed is still false, so a write is final only once Close has returned true. The first
 * failure reason stays in m_error until the next open clears it.
 */
#include "common/TextFile.h"

#include "platform/text/RegularFile.h"
#include "platform/text/WriteTarget.h"

#include <utility>

namespace {

// Both bits are needed: Open refuses modeWrite alone, while modeCreate alone goes on to a plain
// read of an existing file.
bool replacesWholeFile(unsigned flags)
{
    return (flags & CTextFile::modeCreate) && (flags & CTextFile::modeWrite);
}

}

CTextFile::~CTextFile()
{
    // Destroying an object with an open replacement commits it and drops the result, so a caller
    // that wants to discard the data must call Abandon first.
    Close();
}

bool CTextFile::Open(const QString& fileName, unsigned openFlags, QString* error)
{
    // This has to come before the resets below, because closing a replacement left open still
    // depends on its own m_writeFailed.
    Close();
    m_path = fileName;
    m_flags = openFlags;
    m_writeFailed = false;
    m_error.clear();
    if (replacesWholeFile(openFlags))
        return openReplacement(tw::text::WriteTarget(fileName), error);
    // Files are written whole, as new files: no file is changed where it is.
    if (openFlags & modeWrite)
        return refuse(QStringLiteral("A file is written only whole, with modeCreate"), error);
    if (!QFile::exists(fileName))
        return refuse(QStringLiteral("No such file"), error);
    QString why;
    m_file = std::make_unique<QFile>(fileName);
    // A file opened only to be read never holds the reader: a FIFO or a
    // device is refused before a byte is read.
    if (tw::text::openRegularFile(*m_file, fileName, &why))
        return true;
    const QString reason = why.isEmpty() ? m_file->errorString() : why;
    // The reason was copied out first, since the QFile that holds it is destroyed here.
    m_file.reset();
    return refuse(reason, error);
}

bool CTextFile::Create(tw::text::WriteTarget target, unsigned typeFlags, QString* error)
{
    Close();
    m_path = target.IsValid() ? target.Path() : QString();
    // Only these three bits are taken from the caller, so typeBinary gives 0x9001. Without
    // typeBinary the file is in text mode.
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
    const QString reason = m_replacement->ErrorString();
    m_replacement.reset();
    return refuse(reason, error);
}

bool CTextFile::Close()
{
    bool closed = true;
    if (m_replacement) {
        // After a failed write Commit is not tried at all, and fail keeps the reason that the
        // write recorded.
        closed = (!m_writeFailed && m_replacement->Commit()) || fail(m_replacement->ErrorString());
        m_replacement.reset();
    }
    if (m_file) {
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

bool CTextFile::WriteLine(const QByteArray& text)
{
    // Without this, text mode would turn "ab\r\n" into "ab\r\r\n". In binary mode the line ends in
    // a bare LF.
    if (text.endsWith("\r\n"))
        return Write(text.left(text.size() - 2) + '\n');
    return Write(text);
}

qint64 CTextFile::Read(char* buffer, qint64 count)
{
    QIODevice* file = m_file.get();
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
            // The LF is only peeked at, so the next turn of the loop delivers it: "a\r\nb" comes
            // out as "a\nb". A CR before another byte or at the end of the file is kept.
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
    const bool written = m_replacement && m_replacement->Write(bytes);
    if (!written)
        fail(m_replacement ? m_replacement->ErrorString() : QStringLiteral("Not open for writing"));
    // One failed write is remembered even if later ones succeed, because the file would have a
    // gap.
    m_writeFailed = m_writeFailed || !written;
    return written;
}

bool CTextFile::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool CTextFile::refuse(const QString& reason, QString* error)
{
    fail(reason);
    if (error)
        *error = m_error;
    return false;
}

bool CTextFile::ReadString(char* buffer, qint64 count)
{
    if (count <= 0)
        return false;
    qint64 length = 0;
    char byte = 0;
    // Going through Read lets text mode drop the CR. With count 5, "abcdef\n" arrives as "abcd"
    // and then "ef\n".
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
    QIODevice* file = m_file.get();
    if (!file || file->atEnd())
        return false;
    line = file->readLine();
    // This strips line ends in both modes. An empty line gives true with an empty `line`, so only
    // the result tells it from the end of the file.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return true;
}

qint64 CTextFile::Seek(qint64 offset, SeekPosition from)
{
    QIODevice* file = m_file.get();
    if (!file)
        return -1;
    // Offsets count bytes as stored, including the CRs that text mode hides. In a file of 100
    // bytes, -10 from `end` gives 90.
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
    if (QIODevice* file = m_file.get())
        return file->pos();
    return m_replacement ? m_replacement->Size() : -1;
}

qint64 CTextFile::GetLength() const
{
    if (QIODevice* file = m_file.get())
        return file->size();
    return m_replacement ? m_replacement->Size() : 0;
}
