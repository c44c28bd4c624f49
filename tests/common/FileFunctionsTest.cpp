/*
 * Checks the file helpers in a temp folder, where names are found whatever their case and a folder
 * counts as existing, and checks that DupString gives an owned copy, or null for null.
 */
#include "common/FileFunctions.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <cstring>
#include <gtest/gtest.h>

using tw::test::TempFolder;

TEST(FileFunctions, RemoveFileAndFileExists)
{
    TempFolder folder;
    folder.write("Old.TXT", "x");
    QDir(folder.path()).mkdir("sub");
    EXPECT_TRUE(FileExists(folder.filePath("old.txt")));
    EXPECT_TRUE(FileExists(folder.filePath("sub")));
    EXPECT_FALSE(FileExists(folder.filePath("missing.txt")));

    EXPECT_TRUE(RemoveFile(folder.filePath("old.txt"), false));
    EXPECT_FALSE(FileExists(folder.filePath("Old.TXT")));
    // The file is already gone, so the second argument alone decides the result for a missing
    // file.
    EXPECT_TRUE(RemoveFile(folder.filePath("old.txt"), true));
    EXPECT_FALSE(RemoveFile(folder.filePath("old.txt"), false));
    EXPECT_FALSE(RemoveFile(folder.filePath("sub"), true));
}

TEST(FileFunctions, DupStringCopiesWithItsTerminator)
{
    EXPECT_EQ(DupString(nullptr), nullptr);
    // The last literal is split because the hex escape would otherwise take the 'e' as a further
    // digit.
    const char* texts[] = {"", "COM1", "Stra\xdf" "e"};
    for (const char* text : texts) {
        const auto copy = DupString(text);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), text);
        EXPECT_EQ(std::memcmp(copy.get(), text, std::strlen(text) + 1), 0);
    }
}
