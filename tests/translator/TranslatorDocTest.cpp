/*
 * Checks how a translation is merged into an English master word file and saved again. Each test
 * writes word files into a temporary folder, loads the master first and, where it needs one,
 * merges the translation by key. The merge call also fixes the path and language name that
 * SaveWordFile uses later. Loading and merging return a status and fill a report, and together
 * these decide whether saving needs the user's confirmation. Expected files are built from the
 * same header and record helpers as the input, apart from one test that spells out the record
 * bytes.
 */
#include "translator/TranslatorDoc.h"

#include "common/WordFileFixtures.h"
#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using tw::test::TempFolder;
using tw::test::wordRecordBytes;

namespace {

QByteArray header(const QByteArray& language)
{
    WordFileHeader built;
    BuildWordFileHeader(built, language);
    return QByteArray(built.bytes.data(), WordFileHeader::kSize);
}

// A word file of (key, text) records.
QByteArray wordFile(const QList<std::pair<QByteArray, QByteArray>>& records, const QByteArray& language = "English")
{
    // Records simply follow the header, with no count and no end mark, so the end of the file is
    // what ends the list.
    QByteArray file = header(language);
    for (const auto& [key, text] : records)
        file += wordRecordBytes(key, text);
    return file;
}

// Collects the texts in the document's own order, which is the master's, so a test can compare the
// whole result at once.
QList<QByteArray> translations(const CTranslatorDoc& document)
{
    QList<QByteArray> texts;
    for (const CWordEntry& entry : document.GetWords())
        texts.append(entry.translation);
    return texts;
}

}

TEST(TranslatorDoc, SavesTheTranslationInTheMastersOrderByteForByte)
{
    TempFolder folder;
    folder.write("twhlword.eng", wordFile({{"W0", "File"}, {"W1", "Error %d"}, {"W2", "Done"}}));
    // The order differs from the master's and W1 is missing. The header says "Francais" while the
    // merge below is given "French", which shows which of the two names is saved.
    folder.write("twhlword.fra", wordFile({{"W2", "Fini"}, {"W0", "Fichier"}}, "Francais"));

    CTranslatorDoc document;
    EXPECT_EQ(document.LoadEnglishWordFile(folder.filePath("twhlword.eng")), CTranslatorDoc::kLoaded);
    EXPECT_EQ(document.MergeTranslationFile(folder.filePath("twhlword.fra"), "French"), CTranslatorDoc::kLoaded);
    // W1 still holds the English "Error %d" at this point, so this empties a text the translation
    // never supplied.
    document.SetTranslation(1, "");
    ASSERT_TRUE(document.SaveWordFile());

    // Header with the new language name, then key and translation in the
    // master's order; an emptied text is a record of length 0 and sum 0.
    const QByteArray expected = header("French") + QByteArray("\x02\x00\x87\x00\x07\x00\xBA\x00W0Fichier", 17) +
                                QByteArray("\x02\x00\x88\x00\x00\x00\x00\x00W1", 10) +
                                QByteArray("\x02\x00\x89\x00\x04\x00\x86\x00W2Fini", 14);
    // Each record has an 8-byte head of four 16-bit numbers, low byte first: key length, key sum,
    // text length, text sum. "W0" adds up to 0x57 + 0x30 = 0x87. "Fichier" adds up to 0x2BA, of
    // which only the low byte BA is stored. The explicit sizes (8 + 2 + 7 = 17 for the first) are
    // needed because the literals contain zero bytes.
    EXPECT_EQ(folder.read("twhlword.fra"), expected);
    EXPECT_FALSE(document.SaveNeedsConfirmation());
}

// Pairs the nth record of a key with the nth master entry of that key. Entries left without a
// record keep their English text, and records left without an entry are counted as dropped. In the
// last case "A" has two entries, so "un" and "trois" find a place, "quatre" does not, and "B"
// stays "two".
TEST(TranslatorDoc, MergesByKeyWithRepeatedMissingAndExtraKeys)
{
    struct Case
    {
        const char* name;
        QList<std::pair<QByteArray, QByteArray>> translation;
        QList<QByteArray> expected;
        int dropped;
    };
    // The master holds the key "A" twice.
    const QList<std::pair<QByteArray, QByteArray>> master = {{"A", "one"}, {"B", "two"}, {"A", "three"}};
    const Case cases[] = {
        {"each record of a repeated key lands on its own entry",
         {{"A", "un"}, {"B", "deux"}, {"A", "trois"}}, {"un", "deux", "trois"}, 0},
        {"a single record of a repeated key changes only the first", {{"A", "un"}}, {"un", "two", "three"}, 0},
        {"a missing key keeps the English text", {{"B", "deux"}}, {"one", "deux", "three"}, 0},
        {"keys the master lacks are dropped", {{"Z", "zed"}, {"B", "deux"}}, {"one", "deux", "three"}, 1},
        {"a third record of a key seen twice is dropped",
         {{"A", "un"}, {"A", "trois"}, {"A", "quatre"}}, {"un", "two", "trois"}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        folder.write("gnrlword.eng", wordFile(master));
        folder.write("gnrlword.deu", wordFile(test.translation));
        CTranslatorDoc document;
        document.LoadEnglishWordFile(folder.filePath("gnrlword.eng"));
        // Dropped records do not count as a failure; they show only in the report.
        EXPECT_EQ(document.MergeTranslationFile(folder.filePath("gnrlword.deu"), "Deutsch"), CTranslatorDoc::kLoaded);
        EXPECT_EQ(translations(document), test.expected);
        EXPECT_EQ(document.GetTranslationReport().recordsDropped, test.dropped);
        EXPECT_EQ(document.GetTranslationReport().Describe().isEmpty(), test.dropped == 0);
    }
}

TEST(TranslatorDoc, DamageStopsTheReadingAndIsReported)
{
    const QByteArray good = wordRecordBytes("K0", "first");
    QByteArray badSum = wordRecordBytes("K1", "second");
    // Byte 6 is the low byte of the text sum, so the text no longer matches it.
    badSum[6] = char(badSum[6] + 1);
    QByteArray negative = wordRecordBytes("K1", "second");
    // Byte 5 is the high byte of the text length. Setting its top bit turns 6 into 0x8006, which
    // is -32762 as a signed 16-bit number.
    negative[5] = char(0x80);
    QByteArray badHeader = header("English");
    badHeader[23] = 'x';
    struct Case
    {
        const char* name;
        QByteArray file;
        // Reading stops at the first damaged record. The sound ones before it stay, while a sound
        // one after it, such as K2 below, is not reached.
        int recordsKept;
    };
    // The cut to 12 bytes leaves the 8-byte head, the 2-byte key and two letters of "second". Five
    // bytes are too few even for a head.
    const Case cases[] = {
        {"a failed sum", header("English") + good + badSum + wordRecordBytes("K2", "third"), 1},
        {"a record cut short", header("English") + good + wordRecordBytes("K1", "second").left(12), 1},
        {"a head cut short", header("English") + good + QByteArray(5, '\0'), 1},
        {"a negative length", header("English") + good + negative, 1},
        {"a header that is not sound", badHeader + good, 0},
        {"a file shorter than its header", header("English").left(100), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        folder.write("twhlword.eng", test.file);
        CTranslatorDoc document;
        EXPECT_EQ(document.LoadEnglishWordFile(folder.filePath("twhlword.eng")), CTranslatorDoc::kFailed);
        EXPECT_EQ(document.GetWordCount(), test.recordsKept);
        EXPECT_FALSE(document.GetEnglishReport().Describe().isEmpty());
        // Part of the file was not read, so saving from this document could lose text; that is why
        // it has to ask.
        EXPECT_TRUE(document.SaveNeedsConfirmation());
    }
}

TEST(TranslatorDoc, AnEmptyFileBodyIsWholeAndAnAbsentTranslationIsNew)
{
    TempFolder folder;
    folder.write("twhlword.eng", header("English"));
    CTranslatorDoc document;
    EXPECT_EQ(document.LoadEnglishWordFile(folder.filePath("twhlword.eng")), CTranslatorDoc::kLoaded);
    EXPECT_FALSE(document.HasWords());

    folder.write("twhlword.eng", wordFile({{"W0", "File"}}));
    // The same document loads again, and the new words take the place of the empty list.
    document.LoadEnglishWordFile(folder.filePath("twhlword.eng"));
    // An absent file gives kFailed as a damaged one does, yet the path and language are still kept
    // for the save below. Callers must look at SaveNeedsConfirmation to tell the two apart.
    EXPECT_EQ(document.MergeTranslationFile(folder.filePath("twhlword.ita"), "Italiano"), CTranslatorDoc::kFailed);
    EXPECT_EQ(translations(document), QList<QByteArray>{"File"});
    // Nothing was there to lose: saving creates the file without asking.
    EXPECT_FALSE(document.SaveNeedsConfirmation());
    EXPECT_TRUE(document.GetTranslationReport().Describe().isEmpty());
    ASSERT_TRUE(document.SaveWordFile());
    EXPECT_EQ(folder.read("twhlword.ita"), wordFile({{"W0", "File"}}, "Italiano"));
}

TEST(TranslatorDoc, ATranslationThatCannotBeReadNeedsConfirmation)
{
    TempFolder folder;
    folder.write("twhlword.eng", wordFile({{"W0", "File"}}));
    // A folder under the translation's name exists but cannot be read as a file, whatever rights
    // the test runs with. Unlike an absent file, it may stand for content that a save would
    // destroy.
    ASSERT_TRUE(QDir(folder.path()).mkdir("twhlword.esp"));
    CTranslatorDoc document;
    document.LoadEnglishWordFile(folder.filePath("twhlword.eng"));
    EXPECT_EQ(document.MergeTranslationFile(folder.filePath("twhlword.esp"), "Espanol"), CTranslatorDoc::kFailed);
    EXPECT_TRUE(document.SaveNeedsConfirmation());
    EXPECT_TRUE(document.GetTranslationReport().Describe().contains("cannot be read"));
}

TEST(TranslatorDoc, FilesAreFoundAndReplacedWhateverTheirCase)
{
    TempFolder folder;
    folder.write("TWHLWORD.ENG", wordFile({{"W0", "File"}}));
    folder.write("twhlword.fra", wordFile({{"W0", "Fichier"}}, "Francais"));
    CTranslatorDoc document;
    EXPECT_EQ(document.LoadEnglishWordFile(folder.filePath("twhlword.eng")), CTranslatorDoc::kLoaded);
    EXPECT_EQ(document.MergeTranslationFile(folder.filePath("TWHLWORD.FRA"), "Francais"), CTranslatorDoc::kLoaded);
    EXPECT_EQ(translations(document), QList<QByteArray>{"Fichier"});
    document.SetTranslation(0, "Dossier");
    ASSERT_TRUE(document.SaveWordFile());
    // The save went to the existing lower-case file although the merge was given capitals; a
    // second file beside it would leave two translations differing only in case.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"TWHLWORD.ENG", "twhlword.fra"}));
    EXPECT_EQ(folder.read("twhlword.fra"), wordFile({{"W0", "Dossier"}}, "Francais"));
}

TEST(TranslatorDoc, AnOverLongTextIsRefusedAndTheOldFileKept)
{
    TempFolder folder;
    folder.write("twhlword.eng", wordFile({{"W0", "File"}}));
    folder.write("twhlword.fra", wordFile({{"W0", "Fichier"}}, "Francais"));
    CTranslatorDoc document;
    document.LoadEnglishWordFile(folder.filePath("twhlword.eng"));
    document.MergeTranslationFile(folder.filePath("twhlword.fra"), "Francais");
    // The length field is a signed 16-bit number, so 32767 bytes is the most a record can state,
    // and 40000 does not fit.
    document.SetTranslation(0, QByteArray(40000, 'x'));
    QString error;
    EXPECT_FALSE(document.SaveWordFile(&error));
    EXPECT_FALSE(error.isEmpty());
    // The refusal must come before the old file is replaced, so its bytes are unchanged.
    EXPECT_EQ(folder.read("twhlword.fra"), wordFile({{"W0", "Fichier"}}, "Francais"));
}
