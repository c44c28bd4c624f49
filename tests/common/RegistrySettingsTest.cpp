/*
 * Checks the exchange of settings between variables and a registry key, with an in-memory registry
 * or a settings file behind it. One call serves both directions: its first argument chooses
 * between writing the variable and reading into it, and a value missing from a writable key is
 * stored as its default. Message boxes are part of the result, so a test names the boxes it
 * expects before the call that shows them and asks allShown afterwards. The key is opened while
 * the settings object is built, so whatever should affect opening must be set earlier.
 */
#include "common/RegistrySettings.h"

#include "fixtures/TempFolder.h"
#include "platform/settings/IniRegistry.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using tw::settings::MemoryRegistry;
using tw::settings::RegistryValue;
using tw::ui::ScriptedMessageService;

namespace {

const QString kCompany = QStringLiteral("Tarvek Technologies");
const QString kProduct = QStringLiteral("Tidewhirl");

// The base with one value of each kind, so that Load and Save can be seen.
class ProbeSettings : public CRegistrySettings
{
public:
    // OpenKey is not given the product name, so the member has to be set first. Mode 0 opens the
    // key for reading and writing, mode 1 for reading alone.
    explicit ProbeSettings(tw::settings::Registry& registry, int mode = 0) : CRegistrySettings(registry)
    {
        m_productName = "Tidewhirl";
        OpenKey(mode);
    }

    // Load calls this with the flag 0 and Save with 1, and both hand its result back. A result of
    // 1 means that the one value was exchanged.
    int ExchangeValues(int flag) override
    {
        ++exchanges;
        lastFlag = flag;
        return DwordValue(flag != 0, number, "Baud Rate", 115200, "Comms") ? 1 : 0;
    }

    qint32 number = 0;
    int exchanges = 0;
    // -1 is neither of the two flags, so it stands for no exchange so far.
    int lastFlag = -1;
};

class RegistrySettingsTest : public ::testing::Test
{
protected:
    // Looks past the settings class into the registry itself. A missing section or name gives
    // nullopt, which keeps an absent value apart from a stored empty one.
    std::optional<RegistryValue> stored(const QString& section, const QString& name) const
    {
        const auto key = registry.contents(kCompany, kProduct);
        if (!key.contains(section) || !key[section].contains(name))
            return std::nullopt;
        return key[section][name];
    }
    // Puts a value in exactly as stored, without the escaping that StringValue does, so names and
    // texts must be given in their <TAB> and <CR> form.
    void store(const QString& section, const QString& name, const RegistryValue& value)
    {
        registry.setValue(kCompany, kProduct, section, name, value);
    }

    MemoryRegistry registry;
    ScriptedMessageService boxes;
};

}

TEST_F(RegistrySettingsTest, StringsKeepLineBreaksAndTabsAsEscapes)
{
    ProbeSettings settings(registry);
    QByteArray note = "line one\r\nline\ttwo";
    // Name and text are both escaped: the pair CR LF becomes one <CR>, and a tab becomes <TAB>.
    ASSERT_TRUE(settings.StringValue(true, note, "Note\tA", "", "Notes"));
    EXPECT_EQ(stored("Notes", "Note<TAB>A"), RegistryValue::string("line one<CR>line<TAB>two"));
    EXPECT_EQ(note, "line one\r\nline\ttwo") << "the caller's text is given back unescaped";

    store("Notes", "Tabbed", RegistryValue::string("a<TAB>b<CR>c"));
    QByteArray read;
    ASSERT_TRUE(settings.StringValue(false, read, "Tabbed", "default", "Notes"));
    EXPECT_EQ(read, "a\tb\r\nc");
    // Reading escapes the name in the same way; otherwise the value written above would count as
    // missing and "default" would come back.
    ASSERT_TRUE(settings.StringValue(false, read, "Note\tA", "default", "Notes"));
    EXPECT_EQ(read, "line one\r\nline\ttwo");
    EXPECT_TRUE(boxes.allShown());
}

TEST_F(RegistrySettingsTest, MissingValuesBecomeTheDefaultAndAreWrittenBack)
{
    struct Case
    {
        const char* name;
        std::optional<RegistryValue> before;
        QByteArray expected;
    };
    // The limit counts bytes, not characters: 400 Cyrillic letters take 800 bytes in UTF-8. The
    // longest text that still passes has 4095 bytes, one less than kValueBufferSize.
    const Case cases[] = {
        {"missing", std::nullopt, "default"},
        {"empty text is a value", RegistryValue::string(""), ""},
        {"a path of 700 bytes", RegistryValue::string("/" + QByteArray(699, 'p')), "/" + QByteArray(699, 'p')},
        {"a path of 400 Cyrillic characters", RegistryValue::string(QString(400, QChar(0x0436)).toUtf8()),
         QString(400, QChar(0x0436)).toUtf8()},
        {"the longest path the system takes", RegistryValue::string(QByteArray(4095, 'x')), QByteArray(4095, 'x')},
    };
    for (const Case& c : cases) {
        // A fresh registry keeps the default stored by one case out of the next.
        MemoryRegistry fresh;
        if (c.before)
            fresh.setValue(kCompany, kProduct, "", "Path", *c.before);
        ProbeSettings settings(fresh);
        QByteArray value = "untouched";
        EXPECT_TRUE(settings.StringValue(false, value, "Path", "default", "")) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
        // For the missing value this shows that the default was written back; for the others, that
        // reading left the stored text as it was.
        EXPECT_EQ(fresh.contents(kCompany, kProduct)[""]["Path"], RegistryValue::string(c.expected)) << c.name;
        EXPECT_FALSE(settings.HasRefusedValues()) << c.name;
    }
    EXPECT_TRUE(boxes.allShown());
}

// A value longer than the buffer it is read into is the user's all the
// same: one box names it, the registry keeps it byte for byte, and only the
// run takes the default in its place (nothing when the key is read-only).
TEST_F(RegistrySettingsTest, AValueLongerThanTheBufferIsOneBoxAndStaysAsTheUserWroteIt)
{
    // The slash and the letters together make 4096 bytes, one above the longest text that is
    // taken.
    const QByteArray tooLong = "/" + QByteArray(CRegistrySettings::kValueBufferSize - 1, 'p');
    const struct
    {
        const char* what;
        int mode;
        QByteArray expected;
        const char* ending;
    } cases[] = {
        {"written to", 0, "default", ", and the default is used for this run"},
        {"read-only", 1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRegistry fresh;
        fresh.setValue(kCompany, kProduct, "", "Pipe Materials Database Filename", RegistryValue::string(tooLong));
        // A message service of its own lets the count of one box below belong to this case alone.
        ScriptedMessageService told;
        // The section name is empty, which leaves two backslashes in a row in the path.
        told.expectMessage("Cannot read registry value (SOFTWARE\\Tarvek Technologies\\Tidewhirl\\\\Pipe Materials "
                           "Database Filename): it is 4096 bytes long, longer than the 4095 bytes the program takes; "
                           "it is left as it is"
                           + QString::fromLatin1(c.ending));
        ProbeSettings settings(fresh, c.mode);
        // Read-only mode has to clear the variable, which an empty start value could not show.
        QByteArray value = "untouched";
        EXPECT_FALSE(settings.StringValue(false, value, "Pipe Materials Database Filename", "default", ""));
        EXPECT_EQ(value, c.expected);
        EXPECT_TRUE(settings.HasRefusedValues());
        EXPECT_EQ(fresh.contents(kCompany, kProduct)[""]["Pipe Materials Database Filename"],
                  RegistryValue::string(tooLong));
        ASSERT_TRUE(told.allShown()) << told.pending().join(", ").toStdString();
        EXPECT_EQ(told.shown().size(), 1);
        EXPECT_EQ(told.shown()[0].caption, "Bellvane Registry Error");
    }
}

// In the user's settings file the refused value keeps its line, and the
// file its bytes.
TEST_F(RegistrySettingsTest, TheSettingsFileOfARefusedValueKeepsItsBytes)
{
    const tw::test::TempFolder folder;
    tw::settings::IniRegistry ini(folder.path());
    const QString file = ini.fileName(kCompany, kProduct);
    // QFile creates no folders, so the path has to exist before the file is opened.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // Values of the empty section stand under [General], and a blank in a name is written as %20.
    // The value is 1 + 4096 + 100 = 4197 bytes long, the figure named in the box.
    const QByteArray text = "[General]\nPipe%20Materials%20Database%20Filename=/"
                          + QByteArray(CRegistrySettings::kValueBufferSize + 100, 'p') + "\n";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(text) == text.size());
    written.close();
    {
        // The settings object ends with this block, before the file is read back, so a write held
        // until its end would show too.
        ProbeSettings settings(ini);
        // The expected text may stop early: the beginning of the message is enough for a match.
        boxes.expectMessage("Cannot read registry value (SOFTWARE\\Tarvek Technologies\\Tidewhirl\\\\Pipe Materials "
                            "Database Filename): it is 4197 bytes long");
        QByteArray value;
        EXPECT_FALSE(settings.StringValue(false, value, "Pipe Materials Database Filename", "default", ""));
        EXPECT_EQ(value, "default");
    }
    EXPECT_TRUE(boxes.allShown()) << boxes.pending().join(", ").toStdString();
    EXPECT_EQ(tw::test::ReadWholeFile(file), text);
}

TEST_F(RegistrySettingsTest, NumbersCountOnlyAsDwords)
{
    store("Comms", "Baud Rate", RegistryValue::string("9600"));
    // A negative number is stored as its 32-bit pattern, 0xFFFFFFFD for -3, and must get its sign
    // back on reading.
    store("Comms", "Port Number", RegistryValue::dword(quint32(-3)));
    // Floats are kept as a DWORD with their IEEE 754 bits, and their defaults are passed as bits
    // too: 0x3C23D70A is 0.01f and 0x3F800000 is 1.0f. Passing a plain number as default would
    // give a quite different float.
    store("Graph", "Midpeak Width (secs)", RegistryValue::dword(0x3C23D70A));
    ProbeSettings settings(registry);

    qint32 baud = 0;
    EXPECT_TRUE(settings.DwordValue(false, baud, "Baud Rate", 115200, "Comms"));
    EXPECT_EQ(baud, 115200) << "a number kept as text counts as missing";
    EXPECT_EQ(stored("Comms", "Baud Rate"), RegistryValue::dword(115200));

    qint32 port = 0;
    EXPECT_TRUE(settings.DwordValue(false, port, "Port Number", 1, "Comms"));
    EXPECT_EQ(port, -3);

    float width = 0;
    EXPECT_TRUE(settings.FloatValue(false, width, "Midpeak Width (secs)", 0x3F800000, "Graph"));
    EXPECT_EQ(width, 0.01f);

    float missing = 0;
    EXPECT_TRUE(settings.FloatValue(false, missing, "Normal Peak Width (secs)", 0x3C23D70A, "Graph"));
    EXPECT_EQ(missing, 0.01f);
    EXPECT_EQ(stored("Graph", "Normal Peak Width (secs)"), RegistryValue::dword(0x3C23D70A));

    float written = 2.5f;
    EXPECT_TRUE(settings.FloatValue(true, written, "Peak", 0, "Graph"));
    // 2.5 is 1.25 times 2, so the exponent field is 128 and the fraction 0.25, which gives
    // 0x40200000.
    EXPECT_EQ(stored("Graph", "Peak"), RegistryValue::dword(0x40200000));
    EXPECT_TRUE(boxes.allShown());
}

TEST_F(RegistrySettingsTest, LanguageStringsAreNamedByTheirEnglishText)
{
    store("Language Strings", "Plastic", RegistryValue::string("Kunststoff"));
    ProbeSettings settings(registry);
    QByteArray plastic;
    QByteArray metal;
    EXPECT_TRUE(settings.LanguageStringValue(false, plastic, "Plastic"));
    // The English text is both the value's name and its default, so a string without translation
    // comes back in English and is stored under itself.
    EXPECT_TRUE(settings.LanguageStringValue(false, metal, "Small Diameter Metal"));
    EXPECT_EQ(plastic, "Kunststoff");
    EXPECT_EQ(metal, "Small Diameter Metal");
    EXPECT_EQ(stored("Language Strings", "Small Diameter Metal"), RegistryValue::string("Small Diameter Metal"));
}

TEST_F(RegistrySettingsTest, ReadOnlyKeyReportsMissingValuesAndLeavesNumbers)
{
    store("Comms", "Sensor Type", RegistryValue::dword(2));
    ProbeSettings settings(registry, 1);
    ASSERT_TRUE(settings.IsKeyOpen());
    // The boxes are listed in the order of the calls below.
    boxes.expectMessage("Cannot read registry value (SOFTWARE\\Tarvek Technologies\\Tidewhirl\\Comms\\Port)")
        .expectMessage("Cannot read registry value (SOFTWARE\\Tarvek Technologies\\Tidewhirl\\\\Path)");

    qint32 port = 7;
    EXPECT_FALSE(settings.DwordValue(false, port, "Port", 1, "Comms"));
    // A missing number leaves the caller's value alone, while a missing text is cleared. With a
    // read-only key, callers must therefore set their numbers beforehand and cannot count on an
    // old text surviving.
    EXPECT_EQ(port, 7);
    QByteArray path = "old";
    EXPECT_FALSE(settings.StringValue(false, path, "Path", "default", ""));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(stored("Comms", "Port")) << "nothing is written in read-only mode";

    ASSERT_TRUE(boxes.allShown()) << boxes.pending().join(", ").toStdString();
    // The caption depends on the kind of value: a number's box carries the product name, a text's
    // box does not.
    EXPECT_EQ(boxes.shown()[0].caption, "Tidewhirl Registry Error");
    EXPECT_EQ(boxes.shown()[1].caption, "Bellvane Registry Error");
}

TEST_F(RegistrySettingsTest, FailedWritesAreReportedOneBoxEach)
{
    ProbeSettings settings(registry);
    // Switched on after the key was opened, so opening succeeds and just the writes fail.
    registry.setWritesFail(true);
    // A plain write and the storing of a default are worded differently, which tells the two
    // apart. The last path shows the name in its escaped form.
    boxes.expectMessage("Cannot set registry value (SOFTWARE\\Tarvek Technologies\\Tidewhirl\\Comms\\Baud Rate)")
        .expectMessage("Cannot set registry value to default (SOFTWARE\\Tarvek Technologies\\Tidewhirl\\Comms\\Port)")
        .expectMessage("Cannot set registry value to default (SOFTWARE\\Tarvek Technologies\\Tidewhirl\\\\A<CR>B)");

    qint32 baud = 9600;
    EXPECT_FALSE(settings.DwordValue(true, baud, "Baud Rate", 115200, "Comms"));
    qint32 port = 0;
    EXPECT_FALSE(settings.DwordValue(false, port, "Port", 1, "Comms"));
    EXPECT_EQ(port, 1) << "the default is used even when it cannot be stored";
    QByteArray text;
    EXPECT_FALSE(settings.StringValue(false, text, "A\r\nB", "default", ""));
    EXPECT_EQ(text, "default");

    ASSERT_TRUE(boxes.allShown()) << boxes.pending().join(", ").toStdString();
    EXPECT_EQ(boxes.shown()[0].caption, "Tidewhirl Registry Error");
    EXPECT_EQ(boxes.shown()[2].caption, "Bellvane Registry Error");
}

TEST_F(RegistrySettingsTest, LoadNeedsAnOpenKeyAndSaveExchangesInWriteMode)
{
    {
        ProbeSettings settings(registry);
        // Nothing is stored yet, so this read takes the default and writes it back, and that still
        // counts as one value exchanged.
        EXPECT_EQ(settings.Load(true), 1);
        EXPECT_EQ(settings.lastFlag, 0);
        settings.number = 4800;
        EXPECT_EQ(settings.Save(), 1);
        EXPECT_EQ(settings.lastFlag, 1);
        EXPECT_EQ(stored("Comms", "Baud Rate"), RegistryValue::dword(4800));
    }

    // This must come before the object is built, because its constructor opens the key.
    registry.setOpenFails(true);
    ProbeSettings closed(registry);
    EXPECT_FALSE(closed.IsKeyOpen());
    EXPECT_EQ(closed.Load(false), 0);
    // The box is announced after Load(false), which has to stay silent. Both calls return 0 on a
    // closed key; the argument decides whether the user is told.
    boxes.expectMessage("Error occured retrieving registry keys");
    EXPECT_EQ(closed.Load(true), 0);
    // Without an open key Load ends before the exchange, so the variables keep their values.
    EXPECT_EQ(closed.exchanges, 0);
    ASSERT_TRUE(boxes.allShown());
    EXPECT_EQ(boxes.shown()[0].caption, "Bellvane Registry Error");
}
