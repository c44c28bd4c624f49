/*
 * Checks how LoadInfoText turns the bytes of a file into text for a text box. Lines, and the
 * pieces that long lines are split into, must end in CR LF, and the whole must stay within
 * kInfoTextCapacity. Each case writes its own information.txt into a new temporary folder and
 * looks at the returned text; a file that is not there gives an empty one.
 */
#include "launcher/InfoText.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

using tw::test::TempFolder;
using namespace tw::launcher;

TEST(InfoText, EndsEveryLineAndPieceWithCrLf)
{
    struct Row
    {
        const char* name;
        QByteArray file;
        QByteArray text;
    };
    // The letter changes exactly at the piece length, so a split one byte off would show in the
    // comparison.
    const QByteArray longLine = QByteArray(kInfoPieceLength, 'a') + QByteArray(10, 'b');
    const Row rows[] = {
        {"LF lines", "one\ntwo\n", "one\r\ntwo\r\n"},
        {"CR LF lines", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"last line without its end", "one\ntwo", "one\r\ntwo\r\n"},
        {"empty lines kept", "one\n\n\nfour\n", "one\r\n\r\n\r\nfour\r\n"},
        {"a lone CR ends what is shown of its line", "one\rhidden\ntwo\n", "one\r\ntwo\r\n"},
        {"long line split into pieces", longLine + "\n", QByteArray(kInfoPieceLength, 'a') + "\r\n" + QByteArray(10, 'b') + "\r\n"},
        {"a line of exactly one piece leaves an empty one", QByteArray(kInfoPieceLength, 'c') + "\n",
         QByteArray(kInfoPieceLength, 'c') + "\r\n\r\n"},
        {"Windows-1252 bytes kept", "Caf\xe9\n", "Caf\xe9\r\n"},
        {"empty file", "", ""},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        folder.write("information.txt", row.file);
        EXPECT_EQ(LoadInfoText(folder.filePath("information.txt")), row.text) << row.name;
    }
}

TEST(InfoText, StopsAtTheTextBoxCapacity)
{
    QByteArray file;
    // In full, with CR LF, the 300 lines would take 10 x 8 + 90 x 9 + 200 x 10 = 2890 bytes. The
    // test depends on the capacity being smaller than that.
    for (int line = 0; line < 300; ++line)
        file += "line " + QByteArray::number(line) + "\n";
    TempFolder folder;
    folder.write("information.txt", file);
    const QByteArray text = LoadInfoText(folder.filePath("information.txt"));
    ASSERT_LE(text.size(), kInfoTextCapacity);
    // One byte short is allowed, for the case where the limit falls between a CR and its LF.
    EXPECT_GE(text.size(), kInfoTextCapacity - 1);
    EXPECT_TRUE(text.startsWith("line 0\r\nline 1\r\n"));
    EXPECT_FALSE(text.endsWith('\r')) << "never cut between CR and LF";
}

TEST(InfoText, AMissingFileGivesNoText)
{
    TempFolder folder;
    EXPECT_TRUE(LoadInfoText(folder.filePath("information.txt")).isEmpty());
}
