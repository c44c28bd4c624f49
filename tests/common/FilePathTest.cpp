/*
 * Checks how CFilePath divides a path into file name and folder, with the mode choosing the split
 * and a default-built object giving three empty parts.
 */
#include "common/FilePath.h"

#include <gtest/gtest.h>

TEST(FilePath, SplitsByModeOnEitherSeparator)
{
    struct Row { QString path; int mode; QString fileName; QString folder; QString fullPath; };
    // Mode 0 cuts at the last separator of either kind, so "old\jobs/leak.twd" has the folder
    // "old\jobs". Mode 1 takes the whole text as file name, mode 2 as folder, and 3 leaves the
    // parts empty.
    const Row rows[] = {
        {"C:\\Jobs\\leak.twd", 0, "leak.twd", "C:\\Jobs", "C:\\Jobs\\leak.twd"},
        {"/home/user/jobs/leak.twd", 0, "leak.twd", "/home/user/jobs", "/home/user/jobs/leak.twd"},
        {"old\\jobs/leak.twd", 0, "leak.twd", "old\\jobs", "old\\jobs/leak.twd"},
        {"leak.twd", 0, "leak.twd", "", "leak.twd"},
        {"C:\\Jobs\\", 0, "", "C:\\Jobs", "C:\\Jobs\\"},
        {"C:\\Jobs\\leak.twd", 1, "C:\\Jobs\\leak.twd", "", "C:\\Jobs\\leak.twd"},
        {"C:\\Jobs", 2, "", "C:\\Jobs", "C:\\Jobs"},
        {"C:\\Jobs\\leak.twd", 3, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString() + " mode " + std::to_string(row.mode));
        const CFilePath path(row.path, row.mode);
        EXPECT_EQ(path.FileName(), row.fileName);
        EXPECT_EQ(path.Folder(), row.folder);
        EXPECT_EQ(path.FullPath(), row.fullPath);
    }
    const CFilePath empty;
    EXPECT_TRUE(empty.FileName().isEmpty() && empty.Folder().isEmpty() && empty.FullPath().isEmpty());
}
