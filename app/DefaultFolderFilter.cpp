/*
 * Builds a dialog's starting name from a folder and an extension, provided the folder exists.
 */
#include "app/DefaultFolderFilter.h"

#include "common/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool MakeFolderFilter(QString& filter, const QString& folder, const QString& extension)
{
    // Cleared first, so a failing return never leaves the caller's old text in place.
    filter.clear();
    QString trimmed = folder;
    // Stored settings may hold '\' separators; either kind may trail.
    while (trimmed.endsWith(QLatin1Char('/')) || trimmed.endsWith(QLatin1Char('\\')))
        trimmed.chop(1);
    if (trimmed.isEmpty() || !QFileInfo(trimmed).isDir())
        return false;
    filter = trimmed + QStringLiteral("/*.") + extension;
    return true;
}

bool GetDefaultFolderFilter(QString& filter, const QString& extension)
{
    const CAppSettings* settings = GetAppSettings();
    // Without a settings object the folder is empty and takes the same failing path as an empty
    // setting.
    return MakeFolderFilter(filter, settings ? QFile::decodeName(settings->defaultOpenPath) : QString(), extension);
}
