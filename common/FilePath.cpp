/*
 * Splits paths at the last '\' or '/', whichever comes later; the separator itself goes to neither
 * part, so "a\b/c.txt" gives folder "a\b" and name "c.txt".
 */
#include "common/FilePath.h"

namespace {

qsizetype lastSeparator(const QString& path)
{
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

}

CFilePath::CFilePath(const QString& path, int mode)
{
    switch (mode) {
    case splitPath:
        m_fullPath = path;
        m_fileName = GetName(path);
        m_folder = GetFolder(path);
        break;
    case fileNameOnly:
        m_fullPath = m_fileName = path;
        break;
    case folderOnly:
        m_fullPath = m_folder = path;
        break;
    default:
        break;
    }
}

QString CFilePath::GetName(const QString& path)
{
    // Without a separator the index is -1, so mid(0) returns the whole path.
    return path.mid(lastSeparator(path) + 1);
}

QString CFilePath::GetFolder(const QString& path)
{
    const qsizetype separator = lastSeparator(path);
    return separator < 0 ? QString() : path.left(separator);
}
