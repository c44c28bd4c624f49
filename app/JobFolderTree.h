#pragma once

#include <QString>

#include <vector>

// The job files of a folder and of its sub-folders, as the Wizard Bar's tree
// shows them: a job by its lower-case name without ".twd", a sub-folder by
// its name with every word after the first capitalised ("NORTH SIDE" shows
// as "North Side"). Each entry keeps the file's real path, so a job opens
// whatever case its name is in. Job files are found whatever the case of
// their extension; links to folders are not followed, so a link back up the
// tree cannot make it endless; hidden entries are left out.
struct JobFolderEntry
{
    QString text;
    QString path;
    bool isFolder = false;
    std::vector<JobFolderEntry> children;
};

class CJobFolderTree
{
public:
    static constexpr char kJobExtension[] = ".twd";

    // The jobs of `folder` first, then its sub-folders, each group by name.
    // A folder that does not exist lists nothing.
    static std::vector<JobFolderEntry> List(const QString& folder);

    static QString JobText(const QString& fileName);
    static QString FolderText(const QString& folderName);
};
