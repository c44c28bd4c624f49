/*
 * Walks a folder depth first and returns its jobs and sub-folders as nested entries. List calls
 * itself for each sub-folder and stores the result as that entry's children, so a sub-folder
 * without jobs still appears. JobText and FolderText shape only the shown text.
 */
#include "app/JobFolderTree.h"

#include <QDir>
#include <QFileInfo>

std::vector<JobFolderEntry> CJobFolderTree::List(const QString& folder)
{
    std::vector<JobFolderEntry> entries;
    const QDir dir(folder);
    // The extension is compared without case: "Survey.TWD" is a job too.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        // sizeof counts the closing zero, hence the 1 taken off; a name that is nothing but the
        // extension is skipped.
        if (!file.fileName().endsWith(QLatin1String(kJobExtension), Qt::CaseInsensitive)
            || file.fileName().size() <= int(sizeof(kJobExtension) - 1))
            continue;
        entries.push_back({JobText(file.fileName()), file.filePath(), false, {}});
    }
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (sub.isSymLink() || sub.fileName().startsWith(QLatin1Char('.')))
            continue;
        entries.push_back({FolderText(sub.fileName()), sub.filePath(), true, List(sub.filePath())});
    }
    return entries;
}

QString CJobFolderTree::JobText(const QString& fileName)
{
    return fileName.left(fileName.size() - int(sizeof(kJobExtension) - 1)).toLower();
}

QString CJobFolderTree::FolderText(const QString& folderName)
{
    QString text = folderName;
    // Starts at 1, so the first character keeps its case.
    for (int i = 1; i < text.size(); ++i)
        text[i] = text[i - 1] == QLatin1Char(' ') ? text[i].toUpper() : text[i].toLower();
    return text;
}
