#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>

// A search for the entries of one folder whose names match a pattern with
// the wildcards '*' and '?'. Names are matched ignoring case, since stored
// jobs and word files name the suite's files without regard to case; "*.*"
// matches every name, also one without a dot. Entries come in name order,
// ignoring case; "." and ".." are never found.
//
// FindFile says whether anything matched, then each FindNextFile steps onto
// the next entry and says whether more follow it:
//     bool more = finder.FindFile(QStringLiteral("data/*.eng"));
//     while (more) { more = finder.FindNextFile(); use(finder.GetFilePath()); }
class CFileFinder
{
public:
    // `pattern`: an optional folder (separated by '/' or '\') and a name
    // pattern; no folder means the current folder.
    bool FindFile(const QString& pattern = QStringLiteral("*.*"));
    bool FindNextFile();
    void Close();

    QString GetFileName() const { return current().fileName(); }
    // The whole path, absolute even when the pattern's folder was relative.
    QString GetFilePath() const { return current().absoluteFilePath(); }
    // The name without its extension.
    QString GetFileTitle() const { return current().completeBaseName(); }
    bool IsDirectory() const { return current().isDir(); }
    qint64 GetLength() const { return current().size(); }

    // The found name in upper case, the form in which callers compare names
    // without regard to case.
    QString GetUpperFileName() const { return GetFileName().toUpper(); }
    // The found name, upper-cased only when `upperCase` is set.
    QString GetUpperFileName(bool upperCase) const { return upperCase ? GetUpperFileName() : GetFileName(); }

    // Whether `name` matches the wildcard `pattern`, ignoring case.
    static bool Matches(const QString& name, const QString& pattern);

private:
    QFileInfo current() const;

    QList<QFileInfo> m_found;
    qsizetype m_current = -1;
};
