/*
 * Checks how a package's description text becomes a PackageRecord. ExaminePiece takes values from
 * one piece of text, and ReadPackageDescription feeds it a file in pieces and then settles the
 * priority. Values gather in the same record from piece to piece, so the cases cover what a single
 * piece yields, which value wins over several, and what remains when a key is missing, out of
 * range or split.
 */
#include "launcher/PackageDescription.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

using tw::test::TempFolder;
using namespace tw::launcher;

TEST(PackageDescription, TakesTheValuesOnePieceGives)
{
    struct Row
    {
        const char* name;
        const char* piece;
        const char* displayName;
        const char* program;
        int priority;
    };
    // The rows fit one rule: the keys are sought in the order name, program, priority, and a value
    // that is taken hides what follows it in the piece, but not what stands before it. So a
    // program written after the name is lost, while one before it is found. An empty or unclosed
    // value is not taken and hides nothing.
    const Row rows[] = {
        {"one key", "DisplayName=\"Correlator\"\n", "Correlator", "", -1},
        {"key anywhere in the text", "  name: DisplayName=\"A B\" (main)", "A B", "", -1},
        {"program before name gives both", "InstallExeName=\"setup\" DisplayName=\"A\"", "A", "setup", -1},
        {"name before program gives only the name", "DisplayName=\"A\" InstallExeName=\"setup\"", "A", "", -1},
        {"program ends the piece for the priority", "InstallExeName=\"s\" ListPriority=\"3\"", "", "s", -1},
        {"priority before program gives both", "ListPriority=\"3\" InstallExeName=\"s\"", "", "s", 3},
        {"no closing quote", "DisplayName=\"Correlator\n", "", "", -1},
        {"empty value", "DisplayName=\"\" InstallExeName=\"s\"", "", "s", -1},
        {"keys are case-sensitive", "displayname=\"A\" INSTALLEXENAME=\"s\"", "", "", -1},
        {"space before the equals sign", "DisplayName =\"A\"", "", "", -1},
        {"only the first occurrence counts", "DisplayName=\"\" DisplayName=\"B\"", "", "", -1},
    };
    for (const Row& row : rows) {
        // A new record for each row, since values already found are kept. Its untouched state is
        // two empty texts and priority -1.
        PackageRecord record;
        ExaminePiece(row.piece, record);
        EXPECT_EQ(record.displayName, row.displayName) << row.name;
        EXPECT_EQ(record.program, row.program) << row.name;
        EXPECT_EQ(record.priority, row.priority) << row.name;
    }
}

TEST(PackageDescription, KeepsTheFirstValuesFound)
{
    PackageRecord record;
    ExaminePiece("DisplayName=\"First\"", record);
    // The name is already known, so "Second" is neither taken nor ends the piece, and "a.sh" after
    // it is found. The next call works the same way: "b.sh" is passed over and priority 4 behind
    // it is read.
    ExaminePiece("DisplayName=\"Second\" InstallExeName=\"a.sh\"", record);
    ExaminePiece("InstallExeName=\"b.sh\" ListPriority=\"4\"", record);
    ExaminePiece("ListPriority=\"7\"", record);
    EXPECT_EQ(record.displayName, "First");
    EXPECT_EQ(record.program, "a.sh");
    EXPECT_EQ(record.priority, 4) << "a key already given does not end the piece";
}

TEST(PackageDescription, ReadsNumbersAsTheCLibraryDoes)
{
    struct Row
    {
        const char* text;
        int value;
    };
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is not a digit. Values too large for an int stop at its limits. The lowest int is written as
    // a subtraction because 2147483648 does not fit an int literal.
    const Row rows[] = {
        {"3", 3},       {"  12", 12},     {"+7", 7},   {"-2", -2},      {"4x", 4},
        {"x4", 0},      {"", 0},          {"- 4", 0},  {"\t 009", 9},   {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LeadingInteger(row.text), row.value) << row.text;
}

TEST(PackageDescription, SettlesThePriorityAfterTheFile)
{
    struct Row
    {
        const char* name;
        QByteArray text;
        int priority;
    };
    // A negative priority counts as not given, so a later 6 replaces it. Text without digits reads
    // as 0, which is a valid priority and holds against the later 6. A priority missing or above
    // the range ends as kLowestPriority.
    const Row rows[] = {
        {"given", "ListPriority=\"3\"\n", 3},
        {"missing", "DisplayName=\"A\"\n", kLowestPriority},
        {"above the range", "ListPriority=\"20\"\n", kLowestPriority},
        {"negative with no later one", "ListPriority=\"-1\"\n", kLowestPriority},
        {"negative then a later one", "ListPriority=\"-1\"\nListPriority=\"6\"\n", 6},
        {"not a number reads as 0", "ListPriority=\"high\"\nListPriority=\"6\"\n", 0},
        {"lines ended by CR LF", "DisplayName=\"A\"\r\nListPriority=\"2\"\r\n", 2},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        folder.write("installinf.txt", row.text);
        PackageRecord record;
        ASSERT_TRUE(ReadPackageDescription(folder.filePath("installinf.txt"), record)) << row.name;
        EXPECT_EQ(record.priority, row.priority) << row.name;
    }
}

// With pieces of 126, the first is 122 spaces and "Disp". The second is the remaining 11
// characters of the 15-character name entry and 115 spaces, again 126, so the program key opens
// the third. Changing either text means recounting the padding.
TEST(PackageDescription, ExaminesLongLinesInPiecesOf126)
{
    // The display name begins 4 characters before the end of the first
    // piece, so it is split between two pieces and lost; the program begins
    // exactly where the third piece does (11 characters of the split key
    // open the second) and is found.
    const QByteArray line = QByteArray(kPieceLength - 4, ' ') + "DisplayName=\"A\"" + QByteArray(kPieceLength - 11, ' ')
                            + "InstallExeName=\"s.sh\"\n";
    TempFolder folder;
    folder.write("installinf.txt", line);
    PackageRecord record;
    ASSERT_TRUE(ReadPackageDescription(folder.filePath("installinf.txt"), record));
    EXPECT_EQ(record.displayName, "");
    EXPECT_EQ(record.program, "s.sh");
}

TEST(PackageDescription, AMissingFileIsNotRead)
{
    TempFolder folder;
    PackageRecord record;
    // The result alone tells the caller that no file was read.
    EXPECT_FALSE(ReadPackageDescription(folder.filePath("installinf.txt"), record));
}
