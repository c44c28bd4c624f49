/*
 * Checks CFileFinder: first its wildcard matching on plain names, then whole searches in a temp
 * folder with real files. A search starts with FindFile, which just tells whether anything
 * matched; the getters describe an entry once FindNextFile has stepped to it. FindNextFile returns
 * false on the last match too, so that entry still has to be used after the false result.
 */
#include "common/FileFinder.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using tw::test::TempFolder;

TEST(FileFinder, MatchesWildcardsIgnoringCase)
{
    struct Row { const char* name; const char* pattern; bool matches; };
    const Row rows[] = {
        {"twhlword.eng", "????word.ENG", true},
        {"TWHLWORD.ENG", "????word.eng", true},
        {"twword.eng", "????word.eng", false},
        {"twhlword.engx", "????word.eng", false},
        {"leak.twd", "*.twd", true},
        {"leak.twd.bak", "*.twd", false},
        {"a.b.twd", "*.twd", true},
        {"README", "*.*", true},
        {"README", "*", true},
        {"setup.exe", "s*p*.exe", true},
        {"sp.exe", "s*p*.exe", true},
        {"s.exe", "s*p*.exe", false},
        {"[1].txt", "[1].txt", true},
        {"1.txt", "[1].txt", false},
        {"", "*", true},
        {"x", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CFileFinder::Matches(row.name, row.pattern), row.matches) << row.name << " ~ " << row.pattern;
}

TEST(FileFinder, StepsThroughMatchesInNameOrder)
{
    TempFolder folder;
    folder.write("TWHLWORD.ENG", "");
    folder.write("gnrlword.eng", "");
    folder.write("twhlword.fra", "");
    QDir(folder.path()).mkdir("package");

    CFileFinder finder;
    QStringList names, paths, upper;
    // A '\' separator, as stored patterns may hold.
    bool more = finder.FindFile(folder.path() + "\\????word.eng");
    EXPECT_TRUE(more);
    while (more) {
        more = finder.FindNextFile();
        names << finder.GetFileName();
        paths << finder.GetFilePath();
        upper << finder.GetUpperFileName(false) + "|" + finder.GetUpperFileName();
    }
    // Plain byte order would put the capital 'T' first; the expected order ignores case.
    EXPECT_EQ(names, QStringList({"gnrlword.eng", "TWHLWORD.ENG"}));
    EXPECT_EQ(paths.last(), folder.filePath("TWHLWORD.ENG"));
    EXPECT_EQ(upper.first(), "gnrlword.eng|GNRLWORD.ENG");
    EXPECT_EQ(finder.GetFileTitle(), "TWHLWORD");

    ASSERT_TRUE(finder.FindFile(folder.path() + "/pack*"));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.IsDirectory());

    EXPECT_FALSE(finder.FindFile(folder.path() + "/*.twd"));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.GetFileName().isEmpty());
}

TEST(FileFinder, PatternWithoutFolderSearchesTheCurrentFolder)
{
    TempFolder folder(true);
    folder.write("job.TWD", "abc");
    CFileFinder finder;
    ASSERT_TRUE(finder.FindFile("*.twd"));
    finder.FindNextFile();
    EXPECT_EQ(finder.GetFileName(), "job.TWD");
    EXPECT_EQ(finder.GetLength(), 3);
}
