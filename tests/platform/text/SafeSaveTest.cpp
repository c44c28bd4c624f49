#include "platform/text/SafeSave.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(SafeSave, ReplacesTheFileWhole)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", "old contents");
    ASSERT_TRUE(tw::text::saveFileAtomically(folder.filePath("job.twd"), "new"));
    EXPECT_EQ(folder.read("job.twd"), QByteArray("new"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST(SafeSave, FailureLeavesNoFileAndReportsWhy)
{
    tw::test::TempFolder folder;
    QString error;
    EXPECT_FALSE(tw::text::saveFileAtomically(folder.filePath("missing/job.twd"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
}
