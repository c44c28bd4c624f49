#include "common/TextFile.h"

#include "platform/text/RegularFile.h"
#include "platform/text/WriteTarget.h"

#include <QBuffer>

#include <optional>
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
    if (!(openFlags & modeCreate) && !QFile::exists(fileName))
        return refuse(QStringLiteral("No such file"), error);
    if (mode & QIODevice::WriteOnly)
        return openUpdate(fileName, mode, error);
    QString why;
    m_file = std::make_unique<QFile>(fileName);
    // A file opened only to be read never holds the reader: a FIFO or a
    // device is refused before a byte is read.
    if (tw::text::openRegularFile(*m_file, fileName, &why))
        return true;
    const QString reason = why.isEmpty() ? m_file->errorString() : why;
    m_file.reset();
    return refuse(reason, error);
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
    const QString reason = m_replacement->ErrorString();
    m_replacement.reset();
    return refuse(reason, error);
}

bool CTextFile::openUpdate(const QString& fileName, QIODevice::OpenMode mode, QString* error)
{
    QByteArray contents;
    if (!(mode & QIODevice::Truncate) && QFile::exists(fileName)) {
        QString why;
        std::optional<QByteArray> old = tw::text::readRegularFile(fileName, kMaxUpdateSize, &why);
        if (!old)
            return refuse(why, error);
        contents = std::move(*old);
    }
    if (!openReplacement(tw::text::WriteTarget(fileName), error))
        return false;
    m_update = std::make_unique<QBuffer>();
    m_update->setData(contents);
    m_update->open(mode & ~QIODevice::Truncate);
    return true;
}

bool CTextFile::Close()
{
    bool closed = true;
    if (m_replacement) {
        const bool written = !m_update || m_replacement->Write(m_update->data());
        closed = (!m_writeFailed && written && m_replacement->Commit()) || fail(m_replacement->ErrorString());
        m_replacement.reset();
        m_update.reset();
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
    m_update.reset();
}

bool CTextFile::IsOpen() const
{
    return m_replacement || m_file;
}

QIODevice* CTextFile::device() const
{
    if (m_update)
        return m_update.get();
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
    QIODevice* file = device();
    const bool written = file ? file->write(bytes) == bytes.size() : m_replacement && m_replacement->Write(bytes);
    if (!written)
        fail(file ? file->errorString() : m_replacement ? m_replacement->ErrorString() : QStringLiteral("Not open"));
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
    if (QIODevice* file = device())
        return file->pos();
    return m_replacement ? m_replacement->Size() : -1;
}

qint64 CTextFile::GetLength() const
{
    if (QIODevice* file = device())
        return file->size();
    return m_replacement ? m_replacement->Size() : 0;
}
