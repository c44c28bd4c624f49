/*
 * Opens files for reading through one helper, openRegular(), which hands out a descriptor only for
 * a regular file. The QFile overloads pass that descriptor on to the QFile, while
 * readRegularFile() reads it to the end and closes it itself. A size limit is checked against the
 * size found at opening, and readRegularFile() checks it again as the bytes arrive.
 */
#include "platform/text/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::text {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString tooLarge(qint64 size, qint64 maxSize)
{
    return QStringLiteral("too large: %1 bytes, more than the %2 such a file can hold").arg(size).arg(maxSize);
}

// `name` from `folder` (AT_FDCWD: the working folder) with the extra open
// flags `flags`.
int openRegular(int folder, const QByteArray& name, int flags, qint64* size, QString* error)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO. The type is checked afterwards on
    // the descriptor, so the file checked is the very one opened.
    const int descriptor = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    QString why;
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        why = systemError();
    else if (!S_ISREG(status.st_mode))
        why = QStringLiteral("not a regular file");
    if (why.isEmpty()) {
        if (size)
            *size = qint64(status.st_size);
        return descriptor;
    }
    // The reason was taken above, before close() can change errno.
    if (descriptor >= 0)
        ::close(descriptor);
    if (error)
        *error = why;
    return -1;
}

}

int openRegularFile(const QString& path, qint64* size, QString* error)
{
    return openRegular(AT_FDCWD, QFile::encodeName(path), 0, size, error);
}

int openRegularFileAt(int folder, const QByteArray& name, qint64* size, QString* error)
{
    return openRegular(folder, name, O_NOFOLLOW, size, error);
}

bool openRegularFile(QFile& file, const QString& path, QString* error)
{
    // The largest qint64 stands for no limit, as no file size exceeds it.
    return openRegularFile(file, path, std::numeric_limits<qint64>::max(), error);
}

bool openRegularFile(QFile& file, const QString& path, qint64 maxSize, QString* error)
{
    qint64 size = 0;
    const int descriptor = openRegularFile(path, &size, error);
    if (descriptor < 0)
        return false;
    if (size > maxSize) {
        ::close(descriptor);
        if (error)
            *error = tooLarge(size, maxSize);
        return false;
    }
    // Once this succeeds the QFile closes the descriptor; when it fails, it is closed here.
    if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    if (error)
        *error = file.errorString();
    return false;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxSize, QString* error)
{
    qint64 size = 0;
    const int descriptor = openRegularFile(path, &size, error);
    if (descriptor < 0)
        return std::nullopt;
    QString why;
    QByteArray contents;
    if (size > maxSize) {
        why = tooLarge(size, maxSize);
    } else {
        // One byte more than the file holds shows whether it grew meanwhile.
        contents.resize(qsizetype(std::min(size, maxSize) + 1));
        qsizetype got = 0;
        for (;;) {
            if (got == contents.size()) {
                // The buffer never exceeds maxSize + 1 bytes, so filling it that far proves the
                // file too large.
                if (qint64(got) > maxSize) {
                    why = tooLarge(got, maxSize);
                    break;
                }
                // With a limit of 1000, a file found at 100 bytes starts with a buffer of 101.
                // Unchanged, it leaves one byte free and the next read returns 0; growing, it gets
                // 202, 404, 808 and at last 1001 bytes.
                contents.resize(qsizetype(std::min(qint64(got) * 2, maxSize + 1)));
            }
            const ssize_t read = ::read(descriptor, contents.data() + got, size_t(contents.size() - got));
            // A signal interrupted the read before it took anything, so it is tried again.
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                why = systemError();
            if (read <= 0)
                break;
            got += read;
        }
        contents.truncate(got);
    }
    ::close(descriptor);
    if (why.isEmpty())
        return contents;
    if (error)
        *error = why;
    return std::nullopt;
}

}
