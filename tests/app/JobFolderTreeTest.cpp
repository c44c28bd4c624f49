/*
 * Builds a small folder of jobs on disk and compares what CJobFolderTree lists with an indented
 * text outline. Jobs come before folders, and files without a job name, hidden folders and links
 * are left out.
 */
#include "app/JobFolderTree.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Creates an empty file. The folder must exist already, so mkpath precedes it below; a failed open
// ends only this helper, not the calling test.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// "text" for a job, "[text]" for a folder, children after it indented.
QStringList Outline(const std::vector<JobFolderEntry>& entries, const QString& indent = QString())
{
    QStringList lines;
    for (const JobFolderEntry& entry : entries) {
        lines << indent + (entry.isFolder ? "[" + entry.text + "]" : entry.text);
        lines += Outline(entry.children, indent + "  ");
    }
    return lines;
}

}

TEST(JobFolderTree, ListsJobsAndFoldersAsTheWizardBarShowsThem)
{
    tw::test::TempFolder folder;
    Touch(folder.filePath("Survey A.twd"));
    Touch(folder.filePath("OLD.TWD"));
    Touch(folder.filePath("notes.txt"));
    Touch(folder.filePath(".twd"));
    QDir(folder.path()).mkpath("NORTH SIDE");
    Touch(folder.filePath("NORTH SIDE/Main Street.twd"));
    QDir(folder.path()).mkpath("south side");
    QDir(folder.path()).mkpath(".hidden");
    Touch(folder.filePath(".hidden/secret.twd"));
    // A link back to the folder itself would make the tree endless.
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath("loop")));

    // Job names are shown in lower case without extension. In folder names the first letter keeps
    // its case and the one after a space becomes a capital: "south side" gives "south Side".
    const std::vector<JobFolderEntry> entries = CJobFolderTree::List(folder.path());
    EXPECT_EQ(Outline(entries),
              (QStringList{"old", "survey a", "[North Side]", "  main street", "[south Side]"}));
    EXPECT_EQ(entries[0].path, folder.filePath("OLD.TWD")) << "the real file name, not the shown one";
    EXPECT_EQ(entries[2].children[0].path, folder.filePath("NORTH SIDE/Main Street.twd"));
}

TEST(JobFolderTree, MissingFolderListsNothing)
{
    EXPECT_TRUE(CJobFolderTree::List("/nonexistent/tidewhirl/jobs").empty());
}
