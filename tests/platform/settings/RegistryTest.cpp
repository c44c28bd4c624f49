/*
 * Checks that typed values, addressed by company, product, section and name, come back byte for
 * byte from a registry held in memory and from one kept in an ini file. Expectations common to
 * both go through forEachRegistry, which hands a check a fresh registry of each kind. Other tests
 * write or read the ini file directly to pin down its text form, its handling of damage and its
 * behaviour when a write is refused or held back. Keys are closed and reopened where a value has
 * to be shown to come from the registry and not from the key that set it.
 */
#include "platform/settings/IniRegistry.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/text/GuardedFile.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tw::settings;

namespace {

// Together the two names form the end of the ini file's path, folder then file. The test of the
// default location spells that ending out as a literal, so a change here needs one there.
const QString kCompany = QStringLiteral("Tarvek Technologies");
const QString kProduct = QStringLiteral("Tidewhirl");

struct StoredCase
{
    // Labels the case in failure messages only; the name the value is stored under is valueName.
    const char* name;
    QString section;
    QString valueName;
    RegistryValue value;
};

// All rows go into one key before the first is read back, so each pair of section and valueName
// must be unique, or a later row would replace an earlier one. An empty section means the product
// key itself. Strings such as "dword:0000003c" and "utf8:text" begin with marks the ini file uses
// itself, and must still return as plain strings, not as the number 60 or as "text". In "\xc3\x28"
// the first byte calls for a continuation byte that 0x28 is not, so the string is no UTF-8.
const StoredCase kStoredCases[] = {
    {"plain string in the product key", "", "Default Open Path", RegistryValue::string("/home/user/Tidewhirl")},
    {"dword", "Comms", "Baud Rate", RegistryValue::dword(115200)},
    {"dword with the top bit set", "Colours", "Out of Brackets rgb", RegistryValue::dword(0xFFFFFFFFu)},
    {"punctuation in names", "Default Recording Settings", "Confirm Synchronisation (Detailed Setup)",
     RegistryValue::string("a, b; c = d [e]")},
    {"slashes and percent in names", "Pipe/Layout\\x", "50% / 100%", RegistryValue::string("x")},
    {"string that looks like a dword", "Graph", "Peak Detection Threshold", RegistryValue::string("dword:0000003c")},
    {"string of digits stays a string", "Graph", "Peak Detection Method", RegistryValue::string("60")},
    {"escape prefix in a string", "Graph", "Note", RegistryValue::string("sz:text")},
    {"Windows-1252 bytes", "Language Strings", "Plastic", RegistryValue::string("Kunststoff \xe9\xfc")},
    {"empty string", "Language Strings", "User Defined", RegistryValue::string("")},
    {"unnamed value and at sign", "Comms", "", RegistryValue::string("@ home")},
    {"line breaks and tabs", "Comms", "a@b", RegistryValue::string("one\r\ntwo\tthree")},
    {"a UTF-8 file name", "", "Pipe Materials Database Filename", RegistryValue::string("/home/user/Auftr\xc3\xa4ge/\xe6\x9d\xb1")},
    {"bytes of neither text", "Comms", "Odd", RegistryValue::string("\xc3\x28 \x81\x8d\x8f\x90\x9d\xff")},
    {"the UTF-8 mark in a string", "Graph", "Mark", RegistryValue::string("utf8:text")},
};

// The check is called with the registry and a word for failure messages. A failed ASSERT inside a
// check that is a lambda leaves only that lambda, so the ini registry is still tried after the
// memory one has failed.
template <typename Check>
void forEachRegistry(Check check)
{
    MemoryRegistry memory;
    check(memory, "memory");
    // Declared before the registry that uses it, so that it is destroyed after it.
    tw::test::TempFolder folder;
    IniRegistry ini(folder.path());
    check(ini, "ini");
}

}

TEST(Registry, ValuesKeepTheirTypeAndBytesAcrossKeys)
{
    forEachRegistry([](Registry& registry, const char* kind) {
        {
            // The inner scope closes the writing key before the registry is asked for the values
            // again.
            auto key = registry.openKey(kCompany, kProduct, false);
            ASSERT_TRUE(key) << kind;
            for (const StoredCase& c : kStoredCases)
                ASSERT_TRUE(key->setValue(c.section, c.valueName, c.value)) << kind << ": " << c.name;
        }
        auto reopened = registry.openKey(kCompany, kProduct, true);
        ASSERT_TRUE(reopened) << kind;
        for (const StoredCase& c : kStoredCases) {
            const auto read = reopened->value(c.section, c.valueName);
            ASSERT_TRUE(read) << kind << ": " << c.name;
            EXPECT_EQ(*read, c.value) << kind << ": " << c.name;
        }
        // Three ways to miss: an unknown name in a known section, an unknown section, and a name
        // that exists but in another section.
        EXPECT_FALSE(reopened->value("Comms", "Port Number")) << kind;
        EXPECT_FALSE(reopened->value("Nowhere", "Baud Rate")) << kind;
        EXPECT_FALSE(reopened->value("", "Baud Rate")) << kind << ": sections are separate";
    });
}

TEST(Registry, ReadOnlyOpeningNeedsAnExistingKeyAndRefusesWrites)
{
    forEachRegistry([](Registry& registry, const char* kind) {
        // Must come first: the writable opening and write on the next line create the key that
        // this one expects to be absent.
        EXPECT_FALSE(registry.openKey(kCompany, kProduct, true)) << kind;
        registry.openKey(kCompany, kProduct, false)->setValue("Comms", "Port Number", RegistryValue::dword(1));
        auto key = registry.openKey(kCompany, kProduct, true);
        ASSERT_TRUE(key) << kind;
        EXPECT_FALSE(key->setValue("Comms", "Port Number", RegistryValue::dword(2))) << kind;
        EXPECT_EQ(key->value("Comms", "Port Number")->toDword(), 1u) << kind;
    });
}

TEST(Registry, ProductsAreSeparateKeys)
{
    forEachRegistry([](Registry& registry, const char* kind) {
        registry.openKey(kCompany, kProduct, false)->setValue("", "Software Mode", RegistryValue::dword(1));
        // Opened for writing because a read-only opening of a key that does not exist gives null,
        // which the next line would dereference.
        auto other = registry.openKey(kCompany, "translator", false);
        EXPECT_FALSE(other->value("", "Software Mode")) << kind;
    });
}

TEST(Registry, DwordOnlyFromADwordValue)
{
    EXPECT_EQ(RegistryValue::dword(0x3C23D70A).toDword(), 0x3C23D70Au);
    EXPECT_FALSE(RegistryValue::string("1234").toDword());
    // The data is four bytes, lowest first. The length is passed because the literal holds zeros,
    // at the first of which QByteArray would otherwise stop.
    EXPECT_EQ(RegistryValue::dword(1).data, QByteArray("\x01\x00\x00\x00", 4));
}

TEST(IniRegistry, HandTypedNumbersAreStrings)
{
    tw::test::TempFolder folder;
    IniRegistry registry(folder.path());
    QFile file(registry.fileName(kCompany, kProduct));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the "dword:" mark makes a number, and its digits are hexadecimal; the bare 9600 stays a
    // string. Blanks in names are written as %20.
    file.write("[Comms]\nBaud%20Rate=9600\nPort%20Number=dword:00000003\n");
    file.close();
    auto key = registry.openKey(kCompany, kProduct, true);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key->value("Comms", "Baud Rate"), RegistryValue::string("9600"));
    EXPECT_EQ(key->value("Comms", "Port Number")->toDword(), 3u);
}

// A file that cannot keep a value (here: it leads onto the open job) leaves
// the value held by the key for the run, and the key names the file and why.
TEST(IniRegistry, AValueItsFileCannotKeepIsHeldForTheRun)
{
    tw::test::TempFolder folder;
    IniRegistry registry(folder.path());
    const QString file = registry.fileName(kCompany, kProduct);
    folder.write("job.twd", "job");
    const tw::text::GuardedFile guard(folder.filePath("job.twd"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    // The link stands where the ini file would be, so a write that followed it would land in the
    // job.
    ASSERT_EQ(::symlink(QFile::encodeName(folder.filePath("job.twd")).constData(), QFile::encodeName(file).constData()),
              0);
    auto key = registry.openKey(kCompany, kProduct, false);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->unsavedReason().isEmpty());
    // Success here means the key holds the value, not that the file does. A caller learns of the
    // failed save from unsavedReason, which is empty until then.
    EXPECT_TRUE(key->setValue("Comms", "Port Number", RegistryValue::dword(2)));
    EXPECT_EQ(key->value("Comms", "Port Number")->toDword(), 2u);
    EXPECT_TRUE(key->unsavedReason().startsWith(file + " (it would take the place of the job file"))
        << key->unsavedReason().toStdString();
    EXPECT_EQ(folder.read("job.twd"), "job");
}

TEST(IniRegistry, TheUserRegistryLiesUnderTheConfigurationFolder)
{
    // The test main switches the standard paths to their test locations, so
    // this never names the real user's file.
    IniRegistry registry;
    const QString file = registry.fileName(kCompany, kProduct);
    EXPECT_TRUE(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))) << file.toStdString();
    EXPECT_TRUE(file.endsWith("Tarvek Technologies/Tidewhirl.ini")) << file.toStdString();
}

TEST(MemoryRegistry, FailuresCanBeForced)
{
    MemoryRegistry registry;
    registry.setOpenFails(true);
    EXPECT_FALSE(registry.openKey(kCompany, kProduct, false));
    registry.setOpenFails(false);
    auto key = registry.openKey(kCompany, kProduct, false);
    // Set after the key was opened, so the switch has to reach keys already handed out. Unlike the
    // ini key, which holds a value its file refuses, this one keeps nothing of a failed write.
    registry.setWritesFail(true);
    EXPECT_FALSE(key->setValue("", "Software Mode", RegistryValue::dword(1)));
    EXPECT_FALSE(key->value("", "Software Mode"));
    // Two openings, one write and one read were made above, so not every call counts as an access.
    EXPECT_EQ(registry.accessCount(), 2);
}

// Values set while writes are held reach the file together, in one write.
TEST(IniRegistry, HeldValuesAreWrittenTogether)
{
    tw::test::TempFolder folder;
    IniRegistry registry(folder.path());
    auto key = registry.openKey(kCompany, kProduct, false);
    ASSERT_TRUE(key);
    key->holdWrites();
    for (const StoredCase& c : kStoredCases)
        ASSERT_TRUE(key->setValue(c.section, c.valueName, c.value)) << c.name;
    EXPECT_FALSE(QFile::exists(registry.fileName(kCompany, kProduct))) << "written before the last value";
    key->writeHeld();
    EXPECT_TRUE(key->unsavedReason().isEmpty()) << key->unsavedReason().toStdString();
    // A new registry object on the same folder, so the values have to come from the file.
    auto reopened = IniRegistry(folder.path()).openKey(kCompany, kProduct, true);
    ASSERT_TRUE(reopened);
    for (const StoredCase& c : kStoredCases)
        EXPECT_EQ(reopened->value(c.section, c.valueName), c.value) << c.name;
}

// Writes held and let go with no value set leave a file that cannot take
// them (a damaged one here) alone: no value is left unsaved.
TEST(IniRegistry, NoValueHeldLeavesNoneUnsaved)
{
    tw::test::TempFolder folder;
    IniRegistry registry(folder.path());
    const QString file = registry.fileName(kCompany, kProduct);
    // The last line has no "=" and is the damage. The value before it stays readable: 0x0001c200
    // is 115200.
    const QByteArray damaged = "[Comms]\nBaud%20Rate=dword:0001c200\nnot a setting\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(damaged) == damaged.size());
    written.close();
    auto key = registry.openKey(kCompany, kProduct, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->value("Comms", "Baud Rate"), RegistryValue::dword(115200));
    key->holdWrites();
    key->writeHeld();
    EXPECT_TRUE(key->unsavedReason().isEmpty()) << key->unsavedReason().toStdString();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), damaged);
}

// A file name beyond ASCII is kept as its own text, marked, so that it reads
// as it is in the file and comes back byte for byte; the suite's names in
// Windows-1252 stay unmarked, and files written before read as they did. A text typed in with characters Windows-1252 does
// not have is the file system's text.
TEST(IniRegistry, EveryTextReadsBackAsWrittenAndTheFileShowsIt)
{
    tw::test::TempFolder folder;
    IniRegistry registry(folder.path());
    const QString file = registry.fileName(kCompany, kProduct);
    {
        auto key = registry.openKey(kCompany, kProduct, false);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->setValue("", "Default Open Path", RegistryValue::string("/home/user/Auftr\xc3\xa4ge/Tidewhirl")));
        // The literal is split because "\xdfe" would be read as one longer hex escape. Byte 0xdf
        // is a character of Windows-1252, and the file shows it as the UTF-8 pair c3 9f without a
        // mark.
        ASSERT_TRUE(key->setValue("Language Strings", "Plastic", RegistryValue::string("Gu\xdf" "eisen")));
    }
    const QByteArray text = tw::test::ReadWholeFile(file);
    EXPECT_TRUE(text.contains("Default%20Open%20Path=utf8:/home/user/Auftr\xc3\xa4ge/Tidewhirl\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Plastic=Gu\xc3\x9f" "eisen\n")) << text.toStdString();

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    // Opening for writing emptied the file, so only these unmarked lines remain. The bytes c3 83
    // c2 a4 decode to U+00C3 and U+00A4, which Windows-1252 stores as c3 a4, the bytes expected
    // below. U+6771 in the second value has no place in Windows-1252, so its UTF-8 bytes e6 9d b1
    // are kept.
    written.write("[General]\nDefault%20Open%20Path=/home/user/Auftr\xc3\x83\xc2\xa4ge\nTyped=/home/\xe6\x9d\xb1\n"
                  "[Language%20Strings]\nPlastic=Gu\xc3\x9f" "eisen\n");
    written.close();
    auto key = registry.openKey(kCompany, kProduct, true);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->value("", "Default Open Path"), RegistryValue::string("/home/user/Auftr\xc3\xa4ge"));
    EXPECT_EQ(key->value("", "Typed"), RegistryValue::string("/home/\xe6\x9d\xb1"));
    EXPECT_EQ(key->value("Language Strings", "Plastic"), RegistryValue::string("Gu\xdf" "eisen"));
}

// A line typed into the file by hand with bytes that are no UTF-8 (in
// another encoding, or cut) reads as those bytes, as the same bytes set by
// the program read back; never as the text they decode to, which names
// another file. The line stays as typed when another value is set.
TEST(IniRegistry, BytesTypedInByHandThatAreNoTextReadAsThemselves)
{
    const struct
    {
        const char* what;
        QByteArray typed;
        // What the key gives for the typed line. It differs from it where the file's syntax is
        // taken off: the "utf8:" mark goes, as do the quotes, and the escape \t becomes a tab.
        QByteArray bytes;
    } lines[] = {
        {"a byte 0xff", "/data/a\xff" "b/PipeMaterials.db", "/data/a\xff" "b/PipeMaterials.db"},
        {"Latin-1", "/data/\xe9t\xe9", "/data/\xe9t\xe9"},
        {"UTF-8 beside a cut sequence", "/\xc3\xa9/\xd0", "/\xc3\xa9/\xd0"},
        {"marked as UTF-8", "utf8:/\xe6\x9d\xb1\xff", "/\xe6\x9d\xb1\xff"},
        {"quoted, with a comma and an escape", "\"a\xff, b\\tc\"", "a\xff, b\tc"},
        {"unquoted commas", "a\xff,b", "a\xff,b"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.what);
        tw::test::TempFolder folder;
        IniRegistry registry(folder.path());
        const QString file = registry.fileName(kCompany, kProduct);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        const QByteArray typed = "[General]\nPipe%20Materials%20Database%20Filename=" + line.typed + '\n';
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(typed);
        written.close();

        auto key = registry.openKey(kCompany, kProduct, false);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->value("", "Pipe Materials Database Filename"), RegistryValue::string(line.bytes));
        // Setting a second value makes the program rewrite the file, which puts the typed line at
        // risk.
        ASSERT_TRUE(key->setValue("", "Set", RegistryValue::string(line.bytes)));
        EXPECT_EQ(key->value("", "Set"), RegistryValue::string(line.bytes));
        // Skips the ten bytes of "[General]" and its line end, leaving the typed line with its own
        // line end to be found anywhere in the file.
        EXPECT_TRUE(tw::test::ReadWholeFile(file).contains(typed.mid(10))) << "the line as typed";
    }
}
