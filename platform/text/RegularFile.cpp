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

}

int openRegularFile(const QString& path, qint64* size, QString* error)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
