#pragma once

#include <QString>

// A path split into its folder and its file name. Stored paths may have
// '\' between their parts, so both '\' and '/' separate them.
class CFilePath
{
public:
    // How the text given to the constructor is taken.
    enum Mode { splitPath = 0, fileNameOnly = 1, folderOnly = 2 };

    CFilePath() = default;
    // splitPath: file name after the last separator (the whole path when
    // there is none), folder before it; fileNameOnly: the path is the file
    // name; folderOnly: the path is the folder. Any other mode leaves all
    // three parts empty.
    CFilePath(const QString& path, int mode);

    QString FileName() const { return m_fileName; }
    QString Folder() const { return m_folder; }
    QString FullPath() const { return m_fullPath; }

    // The text after the last separator, or the whole path when there is none.
    static QString GetName(const QString& path);
    // The text before the last separator, or empty when there is none.
    static QString GetFolder(const QString& path);

private:
    QString m_fileName;
    QString m_folder;
    QString m_fullPath;
};
