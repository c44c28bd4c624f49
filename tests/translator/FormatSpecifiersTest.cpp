/*
 * Checks the translator's helpers from rows of input and expected results: whether a translation
 * keeps the format specifiers of its English text, whether a typed language and short name are
 * accepted, and which word files in a folder are listed. The first two work on plain strings,
 * while the last reads files written to a temporary folder.
 */
#include "translator/FormatSpecifiers.h"
#include "translator/LanguageChoice.h"
#include "translator/WordFileLists.h"

#include "common/WordFileFixtures.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

using tw::test::TempFolder;

TEST(FormatSpecifiers, BothWaysTable)
{
    // A specifier missing from the translation fails, and so does one added to it. Their order
    // counts too, so "%d of %s" does not match "%s of %d", but the words around them may move
    // freely. A lone percent sign is not a specifier.
    const struct
    {
        const char* english;
        const char* translation;
        bool match;
    } cases[] = {
        {"Error %d", "Fehler", false},       {"Done", "Fertig %s", false},
        {"%d of %s", "%s of %d", false},     {"100%", "100 %", true},
        {"50%% of %d", "50%% von %d", true}, {"%s: %d", "%s : %d", true},
        {"%d", "%d %d", false},              {"", "", true},
        {"Save %s?", "%s speichern?", true},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SpecifiersMatchBothWays(test.english, test.translation), test.match)
            << test.english << " / " << test.translation;
}

TEST(LanguageChoice, TypedNamesAreCheckedInOrder)
{
    // Unusable characters are dropped before the length is checked, so "fr " and ".en" both come
    // out too short. The hyphen in "f-r" is kept, so that name passes the length check and fails
    // on its characters.
    const struct
    {
        const char* language;
        const char* shortName;
        const char* message;
    } refused[] = {
        {"French", "fr ", "Short Name must be 3 characters"},
        {"French", "eng", "ENG is not an allowed Short Name"},
        {"French", ".en", "Short Name must be 3 characters"},
        {"French", "f-r", "Short Name must be letters and digits only"},
        {"", "FRA", "A Language name must be entered"},
        {"   ", "FRA", "A Language name must be entered"},
    };
    for (const auto& test : refused) {
        LanguageChoice choice;
        EXPECT_EQ(MakeLanguageChoice("/w", "TWHLWORD", test.language, test.shortName, choice), test.message)
            << test.language << " / " << test.shortName;
    }
    LanguageChoice choice;
    // An empty message means accepted, and only then are the fields of choice checked. The name is
    // trimmed and recased, and "f*r?a" loses its wildcards and becomes FRA, which is also the
    // extension of the translation's path.
    EXPECT_EQ(MakeLanguageChoice("/w", "TWHLWORD", "  fRENCH", "f*r?a", choice), QString());
    EXPECT_EQ(choice.languageName, "French");
    EXPECT_EQ(choice.shortName, "FRA");
    EXPECT_EQ(choice.englishPath, "/w/TWHLWORD.ENG");
    EXPECT_EQ(choice.translationPath, "/w/TWHLWORD.FRA");
}

TEST(WordFileLists, OnlySoundFilesOfTheRightNamesAreListed)
{
    TempFolder folder;
    folder.write("twhlword.eng", tw::test::wordFileBytes({"File"}));
    folder.write("GnrlWord.Eng", tw::test::wordFileBytes({"File"}));
    // Cut to 200 bytes, so its content rules it out; toolong.eng has complete content, so only its
    // name can.
    folder.write("damaword.eng", tw::test::wordFileBytes({"File"}).left(200));
    folder.write("toolong.eng", tw::test::wordFileBytes({"File"}));
    folder.write("twhlword.fra", tw::test::wordFileBytes({"Fichier"}, "Francais"));
    folder.write("TWHLWORD.DEU", tw::test::wordFileBytes({"Datei"}, "Deutsch"));
    folder.write("twhlword.it", tw::test::wordFileBytes({"File"}, "Italiano"));
    folder.write("twhlword.esp", "not a word file");

    const QList<EnglishMasterFile> masters = ListEnglishMasters(folder.path());
    ASSERT_EQ(masters.size(), 2);
    // Names are reported in capitals and sorted, so GNRLWORD comes first although it was written
    // second.
    EXPECT_EQ(masters[0].baseName, "GNRLWORD");
    EXPECT_EQ(masters[1].baseName, "TWHLWORD");

    const QList<TranslationFile> translations = ListTranslations(folder.path(), "TWHLWORD");
    ASSERT_EQ(translations.size(), 2);
    EXPECT_EQ(translations[0].fileName, "TWHLWORD.DEU");
    // The language name is the one stored in the file; the extension alone would give only DEU.
    EXPECT_EQ(translations[0].languageName, "Deutsch");
    EXPECT_EQ(translations[1].fileName, "TWHLWORD.FRA");
}
