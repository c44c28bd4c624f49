/*
 * Checks how names for WAV files are put together from the job's path, a recording's key and a
 * logger's name, and how a whole list of names is moved to another folder. All of it works on text
 * alone, so no file is touched. The position of the last folder separator links the steps:
 * FolderEnd finds it, and MoveToFolder takes the old one and returns the new one.
 */
#include "charts/WaveFileNames.h"

#include <gtest/gtest.h>

TEST(WaveFileNames, BaseIsTheJobPathWithoutItsExtension)
{
    struct Row { const char* path; const char* pattern; const char* base; };
    const Row rows[] = {
        {"/jobs/North.twd", "", "/jobs/North"},
        {"/jobs/North.v2.twd", "", "/jobs/North.v2"},
        // Only the extension's letters are trimmed, then the dots.
        {"/jobs/Tweed.twd", "", "/jobs/Tweed"},
        {"", "/home/user/Tidewhirl/*.twd", "/home/user/Tidewhirl/Untitled"},
        {"", "", "Untitled"},
    };
    // The pattern matters only when the path is empty: its folder is then kept and its file part
    // becomes "Untitled".
    for (const Row& row : rows)
        EXPECT_EQ(CWaveFileNames::BaseName(row.path, ".twd", row.pattern), QString(row.base)) << row.path;
}

TEST(WaveFileNames, NameIsBaseKeyAndLoggerWithEveryOtherCharacterOfTheKeyAnUnderscore)
{
    EXPECT_EQ(CWaveFileNames::KeyPart("Jan 05 2009, 10:00:00AM"), "Jan_05_2009__10_00_00AM");
    // The accented byte and the slash each become an underscore, so two appear.
    EXPECT_EQ(CWaveFileNames::KeyPart("caf\xe9/x"), "caf__x");
    // The space after the word is kept, since it separates the logger from the key in the finished
    // name.
    EXPECT_EQ(CWaveFileNames::LoggerPart("Logger 0012", "Logger"), " 0012");
    EXPECT_EQ(CWaveFileNames::LoggerPart("Logger ../../etc/x", "Logger"), " .._.._etc_x") << "no way out of the folder";
    EXPECT_EQ(CWaveFileNames::LoggerPart("Logger a\\b", "Logger"), " a_b");
    EXPECT_EQ(CWaveFileNames::FileName("/jobs/North", "Jan 05 2009, 10:00:00AM", "Logger 12", "Logger"),
              "/jobs/North Jan_05_2009__10_00_00AM 12.wav");
    EXPECT_EQ(CWaveFileNames::FolderEnd("/jobs/North"), 5);
    EXPECT_EQ(CWaveFileNames::FolderEnd("North"), -1);
}

TEST(WaveFileNames, MovingToAnotherFolderKeepsEveryFileName)
{
    QStringList names{"/jobs/North k 12.wav", "/jobs/North k 7.wav"};
    // The result is 12, the index of the last slash in "/media/stick/"; the given slash is not
    // doubled.
    EXPECT_EQ(CWaveFileNames::MoveToFolder(names, 5, "/media/stick/"), 12);
    EXPECT_EQ(names, QStringList({"/media/stick/North k 12.wav", "/media/stick/North k 7.wav"}));

    QStringList bare{"Untitled k 3.wav"};
    EXPECT_EQ(CWaveFileNames::MoveToFolder(bare, -1, "/tmp"), 4);
    EXPECT_EQ(bare, QStringList({"/tmp/Untitled k 3.wav"})) << "a name without a folder gets a separator";
}
