#include "platform/text/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::text {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// `name` from `folder` (AT_FDCWD: the working folder) with the extra open
// flags `flags`.
int openRegular(int folder, const QByteArray& name, int flags, qint64* size, QString* error)
{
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
    const int descriptor = openRegularFile(path, nullptr, error);
    if (descriptor < 0)
        return false;
    if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(descriptor);
    if (error)
        *error = file.errorString();
    return false;
}

}
