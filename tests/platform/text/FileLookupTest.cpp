/*
 * Checks, on files made in a temporary folder, that lookups ignoring case return the name as
 * stored, prefer the exact spelling and give an empty result when nothing matches.
 */
#include "platform/text/FileLookup.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

using tw::text::findFileIgnoringCase;
using tw::text::resolvePathIgnoringCase;

TEST(FileLookup, FindsAFileWhateverTheCaseOfItsName)
{
    tw::test::TempFolder folder;
    folder.write("TwhlWord.ENG", "x");
    EXPECT_EQ(findFileIgnoringCase(folder.path(), "twhlword.eng"), folder.filePath("TwhlWord.ENG"));
    EXPECT_EQ(resolvePathIgnoringCase(folder.filePath("TWHLWORD.eng")), folder.filePath("TwhlWord.ENG"));
    EXPECT_TRUE(findFileIgnoringCase(folder.path(), "missing.eng").isEmpty());
    EXPECT_TRUE(resolvePathIgnoringCase(folder.filePath("nope/twhlword.eng")).isEmpty());
}

TEST(FileLookup, ExactMatchWinsOverAnotherCase)
{
    // Needs a file system that tells case apart; elsewhere both writes would reach one file.
    tw::test::TempFolder folder;
    folder.write("default.LAN", "a");
    folder.write("default.lan", "b");
    EXPECT_EQ(findFileIgnoringCase(folder.path(), "default.lan"), folder.filePath("default.lan"));
}

TEST(FileLookup, EmptyFolderMeansTheCurrentFolder)
{
    tw::test::TempFolder folder(true);
    folder.write("Default.Lan", "a");
    // With no folder given, the result is the bare stored name, without a leading path.
    EXPECT_EQ(findFileIgnoringCase(QString(), "default.lan"), QString("Default.Lan"));
}
