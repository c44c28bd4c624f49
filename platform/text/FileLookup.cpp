/*
 * Finds a file by its exact name first, and lists the folder for a caseless match only when that
 * fails.
 */
#include "platform/text/FileLookup.h"

#include <QDir>
#include <QFileInfo>

namespace tw::text {

QString findFileIgnoringCase(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return folder.isEmpty() ? name : dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.isEmpty() ? entry : dir.filePath(entry);
    }
    return {};
}

QString resolvePathIgnoringCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    // For a bare name info.path() would be "."; an empty folder instead keeps the result bare, so
    // "JOB.TXT" may yield "job.txt", not "./job.txt".
    const QString folder = path.contains(QLatin1Char('/')) ? info.path() : QString();
    return findFileIgnoringCase(folder, info.fileName());
}

}
