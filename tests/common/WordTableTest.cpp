/*
 * Tests CWordTable, which fills numbered texts from word files and lays a translation over the
 * English ones. Each test puts small files into temporary folders, calls Load with the file name,
 * the first number and the count, and checks the result code and single texts. Files are looked
 * for in the table's own folder, then the current one, then the program folder, so many tests
 * depend on which folder is current; TempFolder(true) sets that. A number without a text reads as
 * "*****". The last tests cover the build's own English file and files that cannot be read.
 */
#include "common/WordTable.h"

#include "common/AppSettings.h"
#include "common/WordFile.h"

#include "common/WordFileFixtures.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using tw::test::selectorBytes;
using tw::test::TempFolder;
using tw::test::wordFileBytes;
using tw::test::wordRecordBytes;

namespace {

// Each text names its own number, so a shifted record shows at once.
const QList<QByteArray> kEnglish = {"Zero", "One", "Two", "Three"};

// Resolves symbolic links, so that two spellings of one folder compare equal. A path that does not
// exist gives an empty string.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

}

TEST(WordTable, StoreTextInterpretsTheMarkers)
{
    // `accelerator`: where in the stored text the removed '&' stood.
    struct Row { QByteArray stored; QByteArray read; int accelerator; };
    // The position counts in the text as read: in "a<CR>b<TAB>&c" the markers have become three
    // characters, so 'c' is at 5, although its '&' stood at 11. Only the first single '&' is
    // removed, as "a&b&c" shows, and "&&" gives one '&' whose place is reported too.
    const Row rows[] = {
        {"&File", "File", 0},
        {"Print Pre&view", "Print Preview", 9},
        {"Save && Exit", "Save & Exit", 5},
        {"a&b&c", "ab&c", 1},
        {"x<TAB>y<TAB>z", "x\ty\tz", -1},
        {"one<CR>two", "one\r\ntwo", -1},
        {"&Sum<TAB>%d<CR>", "Sum\t%d\r\n", 0},
        {"a<CR>b<TAB>&c", "a\r\nb\tc", 5},
        {"plain text", "plain text", -1},
        {"", "", -1},
    };
    CWordTable table;
    // No such file exists; the call only gives the table its one number, which StoreText then
    // fills again and again.
    table.Load({{"none", 0, 1}});
    for (const Row& row : rows) {
        table.StoreText(row.stored, 0);
        EXPECT_EQ(table.GetString(0), row.read) << row.stored.constData();
        EXPECT_EQ(table.GetAccelerator(0), row.accelerator) << row.stored.constData();
    }
    // SetString bypasses the markers that StoreText interprets.
    table.SetString(0, "&Set directly");
    EXPECT_EQ(table.GetAccelerator(0), -1) << "a text set as it is marks nothing";
    EXPECT_EQ(table.GetAccelerator(1), -1);
}

TEST(WordTable, MissingTextsAndNumbersOutsideTheTable)
{
    TempFolder folder(true);
    // The file has one record more than is asked for, and "Beyond" must not enlarge the table. The
    // third text holds a backslash and a 't', not a tab: GetText turns the pair into a tab,
    // GetString leaves it.
    folder.write("words.eng", wordFileBytes({"First", "", "Tab\\tbed", "Beyond"}));
    CWordTable table;
    table.Load({{"words", 0, 3}});
    ASSERT_EQ(table.GetCount(), 3);

    EXPECT_EQ(table.GetString(0), "First");
    EXPECT_EQ(table.GetString(1), "") << "a text loaded empty stays empty";
    EXPECT_EQ(table.GetText(2), "Tab\tbed");
    EXPECT_EQ(table.GetString(2), "Tab\\tbed");
    // 3 is the first number past the end of a table of three.
    for (int n : {-1, 3, 1000})
        EXPECT_EQ(table.GetString(n), "*****") << n;
    EXPECT_EQ(table.GetText(-1), "*****");

    table.SetString(1, "Set &directly<TAB>");
    EXPECT_EQ(table.GetString(1), "Set &directly<TAB>") << "taken as it is";
    // Writing outside the table is ignored and does not make it grow.
    table.SetString(3, "ignored");
    table.SetString(-1, "ignored");
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetString(3), "*****");
}

TEST(WordTable, FewerRecordsThanNumbersLeaveTheRestMissing)
{
    TempFolder folder(true);
    folder.write("words.eng", wordFileBytes({"A", "B"}));
    CWordTable table;
    EXPECT_EQ(table.ReadWordFile(QString(), "words", 0, 0), CWordTable::kNoLanguageSelected);
    // Record 0 goes to number 5, so the four numbers are 5 to 8 and the table holds nine. Numbers
    // 0 to 4 belong to no file and stay missing, as do 7 and 8, for which there is no record.
    table.Load({{"words", 5, 4}});
    EXPECT_EQ(table.GetCount(), 9);
    EXPECT_EQ(table.GetString(4), "*****");
    EXPECT_EQ(table.GetString(5), "A");
    EXPECT_EQ(table.GetString(6), "B");
    EXPECT_EQ(table.GetString(7), "*****");
}

TEST(WordTable, TranslationOverlaysTheEnglishTexts)
{
    TempFolder folder(true);
    folder.write("words.eng", wordFileBytes(kEnglish));
    // The translation ends after two records; numbers 2 and 3 have to keep their English texts.
    folder.write("words.deu", wordFileBytes({"Null", "Eins"}, "Deutsch"));
    folder.write("default.lan", selectorBytes("Deutsch", "deu"));

    CWordTable table;
    EXPECT_EQ(table.Load({{"words", 0, 4}}), CWordTable::kRead);
    EXPECT_EQ(table.GetString(0), "Null");
    EXPECT_EQ(table.GetString(1), "Eins");
    EXPECT_EQ(table.GetString(2), "Two");
    EXPECT_EQ(table.GetString(3), "Three");

    QByteArray name, extension;
    EXPECT_TRUE(table.ReadDefaultLanguage(&name, &extension));
    EXPECT_EQ(name, "Deutsch");
    EXPECT_EQ(extension, "deu");
}

TEST(WordTable, LanguageSelectorIsCheckedWhole)
{
    QByteArray oneByteChanged = selectorBytes("Deutsch", "deu");
    // Byte 10 belongs to neither name nor extension, but the sum covers it, so the whole selector
    // is refused.
    oneByteChanged[10] = 'x';

    struct Row { const char* what; QByteArray selector; int result; QByteArray name; QByteArray extension; };
    // The rows with a slash, dots or an empty extension have correct sums and are refused for the
    // extension alone. The last row is a sound selector whose fields are full to the end: it is
    // accepted, but no "words.deu4" exists, hence kMissingOrDamaged with the English texts kept.
    const Row rows[] = {
        {"sound", selectorBytes("Deutsch", "deu"), CWordTable::kRead, "Deutsch", "deu"},
        {"missing", QByteArray(), CWordTable::kNoLanguageSelected, "", ""},
        {"one byte changed", oneByteChanged, CWordTable::kNoLanguageSelected, "", ""},
        {"short", selectorBytes("Deutsch", "deu").left(205), CWordTable::kNoLanguageSelected, "", ""},
        {"extension with a slash", selectorBytes("Deutsch", "d/u"), CWordTable::kNoLanguageSelected, "", ""},
        {"extension with dots", selectorBytes("Deutsch", ".."), CWordTable::kNoLanguageSelected, "", ""},
        {"empty extension", selectorBytes("Deutsch", ""), CWordTable::kNoLanguageSelected, "", ""},
        {"fields without NUL", selectorBytes(QByteArray(100, 'N'), "deu4"), CWordTable::kMissingOrDamaged,
         QByteArray(100, 'N'), "deu4"},
    };
    for (const Row& row : rows) {
        TempFolder folder(true);
        folder.write("words.eng", wordFileBytes(kEnglish));
        folder.write("words.deu", wordFileBytes({"Null"}, "Deutsch"));
        // A null array stands for no selector file at all.
        if (!row.selector.isNull())
            folder.write("default.lan", row.selector);

        CWordTable table;
        EXPECT_EQ(table.Load({{"words", 0, 4}}), row.result) << row.what;
        // Number 0 is the only one the translation has, so it alone shows whether the translation
        // was laid over.
        EXPECT_EQ(table.GetString(0), row.result == CWordTable::kRead ? "Null" : "Zero") << row.what;
        EXPECT_EQ(table.GetString(1), "One") << row.what;
        QByteArray name, extension;
        // True for the last row too: reading the selector does not depend on whether its word file
        // exists.
        EXPECT_EQ(table.ReadDefaultLanguage(&name, &extension), !row.name.isEmpty()) << row.what;
        EXPECT_EQ(name, row.name) << row.what;
        EXPECT_EQ(extension, row.extension) << row.what;
    }
}

TEST(WordTable, DamagedOrShortFilesGiveNoTexts)
{
    QByteArray otherByteAfterMagic = wordFileBytes(kEnglish);
    // The magic has 23 characters, bytes 0 to 22, so this replaces the NUL behind it.
    otherByteAfterMagic[23] = ' ';
    QByteArray headerSumWrong = wordFileBytes(kEnglish);
    // Byte 150 lies behind the NUL of "English", so the name still reads the same and only the sum
    // is off.
    headerSumWrong[150] = 'x';
    const QByteArray headerOnly = wordFileBytes({});

    // A sound header makes a file count as found even if no text follows. Seven bytes are one
    // short of a record head and are taken as the end of the file, not as damage.
    struct Row { const char* what; QByteArray file; int result; };
    const Row rows[] = {
        {"magic followed by another byte", otherByteAfterMagic, CWordTable::kMissingOrDamaged},
        {"header sum wrong", headerSumWrong, CWordTable::kMissingOrDamaged},
        {"shorter than the header", headerOnly.left(301), CWordTable::kMissingOrDamaged},
        {"header only", headerOnly, CWordTable::kNoLanguageSelected},
        {"header and part of a record head", headerOnly + QByteArray(7, '\0'), CWordTable::kNoLanguageSelected},
    };
    for (const Row& row : rows) {
        TempFolder folder(true);
        folder.write("words.eng", row.file);
        CWordTable table;
        EXPECT_EQ(table.Load({{"words", 0, 4}}), row.result) << row.what;
        EXPECT_EQ(table.GetString(0), "*****") << row.what;
        // The check of a single file has to agree with Load on what is damaged.
        EXPECT_EQ(CWordTable::CheckWordFile(folder.filePath("words.eng")).has_value(),
                  row.result != CWordTable::kMissingOrDamaged) << row.what;
    }
}

TEST(WordTable, RecordSumMismatchKeepsTheTextButSkipsTheTranslation)
{
    TempFolder folder(true);
    QByteArray english = wordFileBytes(kEnglish);
    english[302 + 8 + 2 + 1] = 'X'; // text of record 0: "Zero" -> "ZXro"
    folder.write("words.eng", english);
    folder.write("words.deu", wordFileBytes({"Null", "Eins"}, "Deutsch"));
    folder.write("default.lan", selectorBytes("Deutsch", "deu"));

    CWordTable table;
    // 255 is what a read returns when a record's sum disagrees with its text; the records are
    // still taken.
    EXPECT_EQ(table.ReadWordFile(QString(), "words", 0, 4), 255);
    table.Load({{"words", 0, 4}});
    EXPECT_EQ(table.GetString(0), "ZXro");
    // "Eins" would stand here if the translation had been laid over an English file with a wrong
    // sum. "Three" below shows that reading went on past the bad record.
    EXPECT_EQ(table.GetString(1), "One");
    EXPECT_EQ(table.GetString(3), "Three");
}

TEST(WordTable, ImpossibleRecordLengthsStopTheReading)
{
    const QByteArray header = wordFileBytes({});
    // Sets only the lengths. The sums do not matter here, since the reading has to stop before any
    // text could be compared with them.
    auto headWithLengths = [](std::int16_t keyLength, std::int16_t textLength) {
        WordRecordHead head;
        head.keyLength = keyLength;
        head.textLength = textLength;
        const auto bytes = head.Encode();
        return QByteArray(bytes.data(), WordRecordHead::kSize);
    };
    const QByteArray start = header + wordRecordBytes("K0", "Zero");
    // A sound record behind the bad one. The start of a record is known only from the lengths
    // before it, so this one must not be read.
    const QByteArray after = wordRecordBytes("K2", "Two");
    struct Row { const char* what; QByteArray file; };
    // The negative lengths would move the reading backwards if they were added as they are. 30000
    // goes past the end of the file, and the last row lacks just the final byte of "One".
    const Row rows[] = {
        {"negative key length", start + headWithLengths(-2, 1) + "K1One" + after},
        {"negative text length", start + headWithLengths(2, -32768) + "K1One" + after},
        {"text past the end", start + headWithLengths(2, 30000) + "K1One" + after},
        {"record cut short", start + wordRecordBytes("K1", "One").chopped(1)},
    };
    for (const Row& row : rows) {
        TempFolder folder(true);
        folder.write("words.eng", row.file);
        CWordTable table;
        // The result reports damage although the text before it is kept.
        EXPECT_EQ(table.Load({{"words", 0, 4}}), CWordTable::kMissingOrDamaged) << row.what;
        EXPECT_EQ(table.GetString(0), "Zero") << row.what;
        EXPECT_EQ(table.GetString(1), "*****") << row.what;
        EXPECT_EQ(table.GetString(2), "*****") << row.what;
    }
}

TEST(WordTable, FilesAreFoundWhateverTheCaseOfTheirNames)
{
    TempFolder folder(true);
    folder.write("TWHLWORD.ENG", wordFileBytes(kEnglish));
    folder.write("TwhlWord.Deu", wordFileBytes({"Null"}, "Deutsch"));
    // The selector says "DEU", the file ends in "Deu" and Load asks in small letters: three
    // spellings that have to meet.
    folder.write("Default.LAN", selectorBytes("Deutsch", "DEU"));

    CWordTable table;
    EXPECT_EQ(table.Load({{"twhlword", 0, 4}}), CWordTable::kRead);
    EXPECT_EQ(table.GetString(0), "Null");
    EXPECT_EQ(table.GetString(1), "One");
}

TEST(WordTable, TableFolderComesFirstAndHoldsItsSelector)
{
    // Only the table's own folder has a selector and a translation, so "Propre" proves that both
    // were taken from there. Starting with the current folder would give "Current" and no
    // language.
    TempFolder current(true);
    TempFolder own;
    current.write("words.eng", wordFileBytes({"Current"}));
    own.write("words.eng", wordFileBytes({"Own"}));
    own.write("words.fra", wordFileBytes({"Propre"}, "Francais"));
    own.write("default.lan", selectorBytes("Francais", "fra"));

    CWordTable table(own.path());
    EXPECT_EQ(table.Load({{"words", 0, 1}}), CWordTable::kRead);
    EXPECT_EQ(table.GetString(0), "Propre");
}

TEST(WordTable, DamagedFileInOnePlaceMovesOnToTheNext)
{
    TempFolder current(true);
    TempFolder own;
    QByteArray damaged = wordFileBytes({"Own"});
    // A small 't' breaks the magic, so the file is there but not usable.
    damaged[0] = 't';
    own.write("words.eng", damaged);
    current.write("words.eng", wordFileBytes({"Current"}));

    CWordTable table(own.path());
    // The program folder is the one with the damaged file as well, which leaves the current folder
    // as the only source.
    table.SetProgramFolder(own.path());
    EXPECT_EQ(table.Load({{"words", 0, 1}}), CWordTable::kNoLanguageSelected);
    EXPECT_EQ(table.GetString(0), "Current");
    // The current folder changes only when the program folder supplies the texts, which it did not
    // here.
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(current.path()));
}

TEST(WordTable, ProgramFolderIsTheLastPlaceAndBecomesCurrent)
{
    // Current and empty, so that the search has to go on to the program folder.
    TempFolder current(true);
    TempFolder program;
    program.write("words.eng", wordFileBytes(kEnglish));
    program.write("words.ita", wordFileBytes({"Zero", "Uno"}, "Italiano"));
    program.write("default.lan", selectorBytes("Italiano", "ita"));

    CWordTable table;
    table.SetProgramFolder(program.path());
    EXPECT_EQ(table.Load({{"words", 0, 4}}), CWordTable::kRead);
    EXPECT_EQ(table.GetString(1), "Uno");
    // Load changes the current folder of the whole process in this case, so relative paths used
    // afterwards start from the program folder.
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(program.path()));
}

// A word file kept in the working folder from an earlier version ends
// before the words added since (3 to 5 here): those come from the
// program's own file, a translation's own texts first. The numbers that
// were always there keep the rule of the file found, and stay without text
// past its end; so does every number of a file that names none added.
TEST(WordTable, AddedWordsAWordFileEndsBeforeComeFromTheProgramsOwn)
{
    // With addedFrom 3, number 2 stays missing although the program has "Own2", because it was
    // always there. In the second row the translation supplies 2 and 3 and the program only 4 and
    // 5. With -1 nothing is filled in.
    const struct
    {
        const char* what;
        QList<QByteArray> kept;
        QList<QByteArray> translation;
        int addedFrom;
        QList<QByteArray> read;
    } rows[] = {
        {"an older file", {"Zero", "One"}, {}, 3, {"Zero", "One", "*****", "&Own3", "Own4", "Own5"}},
        {"an older file and its translation", {"Zero", "One"}, {"Zero", "Uno", "Due", "Tre"}, 3,
         {"Zero", "Uno", "Due", "Tre", "Own4", "Own5"}},
        {"a file as new as the program", {"0", "1", "2", "3", "4", "5"}, {}, 3, {"0", "1", "2", "3", "4", "5"}},
        {"no numbers added", {"Zero", "One"}, {}, -1, {"Zero", "One", "*****", "*****", "*****", "*****"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempFolder current(true);
        TempFolder program;
        // "&&Own3" has to arrive as "&Own3": interpreting the markers a second time while filling
        // in would take the remaining '&' as well.
        program.write("words.eng", wordFileBytes({"Own0", "Own1", "Own2", "&&Own3", "Own4", "Own5"}));
        current.write("words.eng", wordFileBytes(row.kept));
        if (!row.translation.isEmpty()) {
            current.write("words.ita", wordFileBytes(row.translation, "Italiano"));
            current.write("default.lan", selectorBytes("Italiano", "ita"));
        }
        CWordTable table;
        table.SetProgramFolder(program.path());
        table.Load({{"words", 0, 6, row.addedFrom}});
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(table.GetString(n), row.read[n]) << n;
        EXPECT_TRUE(table.Refusals().isEmpty());
        // Taking single texts from the program folder does not make it current, unlike a load that
        // finds its file only there.
        EXPECT_EQ(canonical(QDir::currentPath()), canonical(current.path()));
    }
}

TEST(WordTable, NothingFoundAnywhereLeavesEveryTextMissing)
{
    TempFolder current(true);
    TempFolder program;
    CWordTable table;
    table.SetProgramFolder(program.path());
    EXPECT_EQ(table.Load({{"words", 0, 4}}), CWordTable::kMissingOrDamaged);
    // The table gets its full size even when no file is found, so the numbers are valid and answer
    // "*****".
    EXPECT_EQ(table.GetCount(), 4);
    EXPECT_EQ(table.GetString(0), "*****");
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(current.path()));
}

TEST(WordTable, ProgramFolderDefaultsToTheExecutablesFolder)
{
    CWordTable table;
    EXPECT_EQ(canonical(table.GetProgramFolder()), canonical(QCoreApplication::applicationDirPath()));
}

TEST(WordTable, GlobalPointerIsWhatWasSet)
{
    CWordTable table;
    SetWordTable(&table);
    EXPECT_EQ(GetWordTable(), &table);
    // Cleared before the table is destroyed at the end of the test, or the global pointer would
    // dangle.
    SetWordTable(nullptr);
}

TEST(WordTable, EnglishMasterOfTheBuildLoadsEveryText)
{
    // An empty current folder keeps any other word file from being found before the build's own.
    TempFolder current(true);
    CWordTable table;
    table.SetProgramFolder(QStringLiteral(TW_PROGRAM_DIR));
    EXPECT_EQ(table.Load({{"twhlword", 0, 709}}), CWordTable::kNoLanguageSelected);
    EXPECT_EQ(table.GetCount(), 709);
    EXPECT_EQ(table.GetString(47), "Small Diameter Metal");
    EXPECT_EQ(table.GetString(48), "Large Diameter Metal");
    EXPECT_EQ(table.GetString(49), "Plastic");
    EXPECT_EQ(table.GetString(50), "User Defined");
    EXPECT_EQ(table.GetString(447), "OK");
    EXPECT_EQ(table.GetString(448), "Cancel");
    EXPECT_EQ(table.GetString(229), "Error");
    EXPECT_EQ(table.GetString(3), "File") << "menu accelerator dropped on loading";
    EXPECT_EQ(table.GetDisplayString(422), QString::fromUtf8("Temperature (°C)"));

    const auto english = CWordTable::CheckWordFile(QStringLiteral(TW_PROGRAM_DIR "/twhlword.eng"));
    ASSERT_TRUE(english.has_value());
    EXPECT_EQ(*english, "English");
    // Exactly one record per number the program reads: the last has one
    // (maybe empty), the number after it none.
    const int count = CAppSettings::kWordCount;
    CWordTable wider;
    wider.SetProgramFolder(QStringLiteral(TW_PROGRAM_DIR));
    // One number more than the program reads, so that the "*****" at the end comes from a missing
    // record and not from a number outside the table.
    wider.Load({{"twhlword", 0, count + 1}});
    EXPECT_NE(wider.GetString(count - 1), "*****");
    EXPECT_EQ(wider.GetString(count), "*****");
}

// A word file or selector that is there but cannot be read at all is passed
// over as a missing one, and named with why: the texts come from the next
// place, as they do when the file is missing.
TEST(WordTable, FilesThatCannotBeReadAtAllAreNamedWithWhy)
{
    const struct
    {
        const char* name;
        qint64 tooLarge;
    } files[] = {
        {"words.eng", kMaxWordFileSize + 1},
        {"default.lan", CWordTable::kMaxSelectorFileSize + 1},
    };
    // Each file is combined with each kind of unreadable file. The limits are passed by a single
    // byte.
    for (const auto& file : files) {
        for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
            SCOPED_TRACE(std::string(file.name) + ", " + row.what);
            TempFolder current(true);
            TempFolder program;
            program.write("words.eng", wordFileBytes(kEnglish));
            // When the selector is the bad file, the current folder gets sound texts. When the
            // word file is the bad one, its place is left free, and the texts have to come from
            // the program folder.
            if (QLatin1String(file.name) != QLatin1String("words.eng"))
                current.write("words.eng", wordFileBytes({"Current"}));
            // Taken before Load, which may change the current folder and so the meaning of a
            // relative name.
            const QString path = QDir::current().absoluteFilePath(QLatin1String(file.name));
            ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, path, file.tooLarge));
            CWordTable table;
            table.SetProgramFolder(program.path());
            const auto refusals = tw::test::RunWithoutWaitingOn<QStringList>(path, std::function<QStringList()>([&] {
                table.Load({{"words", 0, 4}});
                return table.Refusals();
            }));
            ASSERT_TRUE(refusals) << "the table waited";
            // One bad file must give exactly one entry, however many places were searched.
            ASSERT_EQ(refusals->size(), 1) << refusals->join('\n').toStdString();
            EXPECT_TRUE(refusals->first().startsWith(path + ": " + row.reason)) << refusals->first().toStdString();
            // This is "Current" when the selector is bad and "Zero" from the program folder when
            // the word file is.
            EXPECT_NE(table.GetString(0), "*****") << "the texts come from where they can be read";
        }
    }
}
