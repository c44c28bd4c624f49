#include "app/DefaultFolderFilter.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultFolderFilter, TrailingSeparatorsGoBeforeTheExtension)
{
    tw::test::TempFolder folder;
    for (const QString& written : {folder.path(), folder.path() + "//", folder.path() + "\\\\"}) {
        QString filter;
        EXPECT_TRUE(MakeFolderFilter(filter, written, "twd")) << written.toStdString();
        EXPECT_EQ(filter, folder.path() + "/*.twd");
    }
}

TEST(DefaultFolderFilter, MissingOrEmptyFolderGivesNothing)
{
    tw::test::TempFolder folder;
    for (const QString& written : {QString(), folder.filePath("missing")}) {
        // Filled beforehand, so the empty result proves that a refusal clears the caller's string.
        QString filter = "left over";
        EXPECT_FALSE(MakeFolderFilter(filter, written, "twr"));
        EXPECT_TRUE(filter.isEmpty());
    }
}

}
