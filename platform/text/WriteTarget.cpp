#include "platform/text/WriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tw::text {

namespace {

// Links followed before a chain of symbolic links counts as a loop.
constexpr int kMaxLinkDepth = 128;

bool fileStatus(const QString& path, struct stat& status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// The path with its folder made canonical and its last name kept, since
// that need not exist yet.
QString canonicalName(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

}

QString writeTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool writingReplaces(const QString& output, const QString& file)
{
    if (output.isEmpty() || file.isEmpty())
        return false;
    const QString written = writeTarget(output);
    struct stat outputStatus {};
    struct stat fileStatusNow {};
    if (fileStatus(written, outputStatus) && fileStatus(file, fileStatusNow))
        return outputStatus.st_dev == fileStatusNow.st_dev && outputStatus.st_ino == fileStatusNow.st_ino;
    return canonicalName(written) == canonicalName(writeTarget(file));
}

}
