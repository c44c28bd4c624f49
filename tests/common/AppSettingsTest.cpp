/*
 * Checks how the program's settings start up, are saved and come back, against a configuration
 * file image that is built here byte by byte and not by the code under test. Helpers turn a list
 * of typed records into a complete image with its length and byte sum, and firstStartRecords gives
 * the list a first start should write; several tests alter single records of it and compare whole
 * files. startUp watches the registry's access count to tell an import from a start that read the
 * file alone. Each fixture test has its own folder, in-memory registry and scripted message boxes,
 * so state carries over between the starts of one test but not between tests.
 */
#include "common/AppSettings.h"

#include "common/TaggedFile.h"
#include "common/WordTable.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"
#include "platform/settings/IniRegistry.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/ui/HeadlessMessageService.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <map>

using tw::settings::MemoryRegistry;
using tw::settings::RegistryValue;

namespace {

// Company and product together name the registry key that the setValue and contents calls below
// address; the sections under it, such as "Comms" or "Graph", are named in each call.
const QString kCompany = QStringLiteral("Tarvek Technologies");
const QString kProduct = QStringLiteral("Tidewhirl");
const QString kConfig = QStringLiteral("Tidewhirl.cfg");

// ---- The configuration file as its layout lays it out ---------------------

QByteArray le32(qint32 value)
{
    // Writes the bytes lowest first whatever the byte order of the machine: 115200, which is
    // 0x0001C200, becomes 00 C2 01 00.
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Pads a text with zero bytes to its record size. A text that is already longer comes back whole,
// because a negative fill count gives an empty QByteArray; the record then grows with it.
QByteArray fixedText(const QByteArray& text, int size)
{
    return text + QByteArray(size - text.size(), '\0');
}

// Builds a font record of 181 bytes that are zero except for the height in bytes 0-3 and the face
// name from byte 53. The name replaces as many bytes as it has, so the record keeps its size and
// the zeros behind the name end it.
QByteArray fontRecord(qint32 height, const QByteArray& face)
{
    QByteArray record(181, '\0');
    record.replace(0, 4, le32(height));
    record.replace(53, face.size(), face);
    return record;
}

// One entry of the file. Its length is not kept here, since fileImage derives it from the payload.
// Type 0 holds the numbered settings, with the id as subtype, and type 71 the graph settings.
struct Record
{
    quint8 type;
    quint8 subtype;
    QByteArray payload;
};

using Records = std::vector<Record>;

// Assembles a complete file: byte sum, header record, then the given records in their order. The
// order counts, because the tests compare the result byte for byte with what the program wrote.
QByteArray fileImage(const Records& records)
{
    QByteArray body;
    // The header counts itself: type, subtype, 2 length bytes, 4 file length bytes and 23
    // characters make 31. Offsets in the body are 4 lower than in the finished file, where the sum
    // stands in front, so the first record starts at file offset 35.
    body += char(0x81);
    body += char(0);
    body += QByteArray("\x1f\x00", 2); // header record length 31
    body += QByteArray(4, '\0');       // file length, filled in below
    body += "BRISCA FOR WINDOWS V1.0";
    for (const Record& record : records) {
        body += char(record.type);
        body += char(record.subtype);
        // A record's length includes its own 4-byte head: a 200-byte text is stored with length
        // 204, written as CC 00. The field has 16 bits, so a payload may have at most 65531 bytes.
        const quint16 length = quint16(record.payload.size() + 4);
        body += char(length & 0xFF);
        body += char(length >> 8);
        body += record.payload;
    }
    // The stored length is that of the whole file, hence 4 more than the body for the sum still to
    // be put in front. It has to be filled in before the summing below, which covers these bytes
    // too.
    body.replace(4, 4, le32(qint32(body.size() + 4)));
    quint32 sum = 0;
    // The cast makes each byte count as 0-255. Where char is signed, the header's 0x81 would
    // otherwise subtract 127 instead of adding 129.
    for (const char c : body)
        sum += quint8(c);
    return le32(qint32(sum)) + body;
}

// Returns a reference into the list, so a test can replace the payload in place; the reference
// holds until the list grows or is destroyed. With duplicates the first match wins.
Record& find(Records& records, quint8 type, quint8 subtype)
{
    for (Record& record : records)
        if (record.type == type && record.subtype == subtype)
            return record;
    // Throwing makes a mistyped id fail the test at once, since there is no record a reference
    // could be given to.
    throw std::logic_error("no such record");
}

// Worked out at run time because the default lies beside the running executable.
// applicationDirPath needs an existing QCoreApplication, so this must not be called from a static
// initialiser.
QByteArray defaultDatabase()
{
    return QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath("PipeMaterials.db"));
}

QByteArray defaultJobFolder()
{
    return QFile::encodeName(QDir::home().filePath("Tidewhirl"));
}

// Group 0 ids 6-59 with the values the registry receives on a first start.
const std::map<int, qint32> kRegistryDefaults = {
    {6, 0},       {7, 0},     {8, 0},      {9, 0},          {10, 0},   {11, 0},     {12, 1},   {13, 115200},
    {14, 2},      {15, 1},    {16, 1},     {17, 2},         {18, 1},   {19, 0},     {20, 1},   {21, 60},
    {22, 1},      {23, 1},    {24, 0x3C23D70A}, {25, 0x3C23D70A}, {26, 10}, {27, 10}, {28, 1}, {29, 61},
    {30, 2},      {31, 1280}, {32, 1000},  {33, 0},         {34, 0},   {35, 0},     {36, 1},   {37, 0},
    {38, 50},     {39, 4800}, {40, 2048},  {41, 40000},     {42, 15},  {43, 5},     {44, 15},  {45, 0},
    {46, 0},      {47, 10},   {48, 20},    {49, 30},        {50, 60},  {51, 24},    {52, 0},   {53, 68},
    {54, 100},    {55, 255},  {56, 1},     {57, 5},         {58, 33023}, {59, 1},
};

// Ids 61-80 (the pipe colours apart) with their file defaults.
const std::map<int, qint32> kFileOnlyDefaults = {
    {61, 0}, {63, 0}, {64, 0}, {66, 0}, {67, 1}, {68, 1}, {70, 0}, {71, 1}, {72, 0}, {73, 13421823},
    {74, 13034239}, {75, 0}, {76, 0x3F800000}, {77, 0}, {78, 1}, {79, 10}, {80, 1},
};

// The full list of records a first start writes when the registry is empty but can be opened:
// texts with ids 0-5, numbers in rising id order, then the graph records of type 71. Tests that
// expect a slightly different file take this list and replace single payloads.
Records firstStartRecords()
{
    // Id 60, the palette, has no record here, although a first start does put its 16 colours into
    // the registry. A file that contains a record 60 is still read, as the chart test below shows.
    Records records;
    const QByteArray texts[] = {defaultDatabase(), defaultJobFolder(), "Small Diameter Metal", "Large Diameter Metal",
                                "Plastic", "User Defined"};
    // Sizes by id: the two paths have 200 bytes each and the four material names 100 each. A
    // shorter text is padded, so changing it later leaves the file size as it was.
    const int sizes[] = {200, 200, 100, 100, 100, 100};
    for (int id = 0; id < 6; ++id)
        records.push_back({0, quint8(id), fixedText(texts[id], sizes[id])});
    std::map<int, QByteArray> numbers;
    // Every number is stored as its 32 bits, whatever it means. The reals are therefore given as
    // bit patterns: 0x3C23D70A of ids 24 and 25 is 0.01f, and 0x3F800000 of id 76 is 1.0f.
    for (const auto& [id, value] : kRegistryDefaults)
        numbers[id] = le32(value);
    for (const auto& [id, value] : kFileOnlyDefaults)
        numbers[id] = le32(value);
    // Only the first twelve materials have a colour other than 0 by default. Their 48 bytes are
    // padded to 1020, which is 255 entries of 4 bytes, so the last valid material index is 254.
    QByteArray pipeColours;
    for (const qint32 colour : {0, 7, 4, 6, 8, 5, 1, 10, 9, 3, 2, 12})
        pipeColours += le32(colour);
    numbers[69] = fixedText(pipeColours, 1020);
    // The map yields its ids in rising order, so the pipe colours, inserted last under 69, still
    // land between 68 and 70. Appending them to the list directly would put them behind id 80 and
    // break the byte comparison.
    for (const auto& [id, payload] : numbers)
        records.push_back({0, quint8(id), payload});

    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray payload;
        for (const int value : values)
            payload += char(value);
        return payload;
    };
    records.push_back({71, 1, bytes({1})});
    records.push_back({71, 2, bytes({1})});
    records.push_back({71, 4, bytes({1})});
    records.push_back({71, 7, fontRecord(14, "Arial")});
    records.push_back({71, 8, fontRecord(14, "Arial")});
    // Colours of the eight chart lines, one byte each. They differ from the colours used when a
    // file has neither this record nor a palette, which start 2, 3, 4, 1.
    records.push_back({71, 9, bytes({3, 5, 1, 6, 8, 4, 9, 12})});
    // Subtype 16 holds the styles of the same eight lines and subtype 40 below their widths; valid
    // styles are 0-4 and valid widths 1-4.
    records.push_back({71, 16, bytes({0, 0, 0, 0, 0, 0, 0, 0})});
    records.push_back({71, 17, bytes({0})});
    records.push_back({71, 18, bytes({15})});
    records.push_back({71, 19, bytes({7})});
    records.push_back({71, 20, bytes({0})});
    records.push_back({71, 40, bytes({1, 1, 1, 1, 1, 1, 1, 1})});
    // One single-byte record for each entry, under the subtypes 41 to 50.
    const int styleBytes[] = {0, 1, 2, 1, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < 10; ++i)
        records.push_back({71, quint8(41 + i), bytes({styleBytes[i]})});
    records.push_back({71, 54, bytes({2})});
    records.push_back({71, 55, bytes({0})});
    return records;
}

// ---- Start-up as the application runs it ----------------------------------

// Start-up, and whether it imported the registry (a sound file needs no
// registry value at all).
std::unique_ptr<CAppSettings> startUp(MemoryRegistry& registry, bool* imported = nullptr)
{
    // The count is taken before the start and compared after it, because the registry may already
    // have been used by an earlier start or by the test. Any access at all during the start counts
    // as an import.
    const int accesses = registry.accessCount();
    auto settings = CreateAppSettings(registry);
    if (imported)
        *imported = registry.accessCount() != accesses;
    return settings;
}

// Holds what outlives a single start. Members are destroyed after the locals of a test body, so a
// settings object made there is gone before the registry it was given.
class AppSettingsTest : public ::testing::Test
{
protected:
    // Reads the file afresh at each call, so a test that wants to compare states must keep the
    // earlier bytes in a variable.
    QByteArray config() const { return folder.read(kConfig); }

    tw::test::TempFolder folder{true};
    MemoryRegistry registry;
    // Any box shown during start-up is a failure.
    tw::ui::ScriptedMessageService boxes;
};

}

// Compares the file with the image built from the list and then samples the registry, the settings
// object and the word table, since one import has to reach all of these.
TEST_F(AppSettingsTest, FirstStartImportsRegistryDefaultsAndWritesTheFile)
{
    bool imported = false;
    auto settings = startUp(registry, &imported);
    EXPECT_TRUE(imported);
    EXPECT_EQ(GetAppSettings(), settings.get());

    const QByteArray expected = fileImage(firstStartRecords());
    const QByteArray written = config();
    EXPECT_EQ(written.size(), expected.size());
    // Compared as spaced hex text so that a failure prints the differing bytes readably. The size
    // is checked separately above, which shows at once whether a record is missing or has the
    // wrong length.
    EXPECT_EQ(written.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    // A section missing from this constant copy reads as an empty one, so the checks below then
    // fail instead of adding it.
    const auto key = registry.contents(kCompany, kProduct);
    int values = 0;
    for (const auto& section : key)
        values += section.size();
    // Two paths, four material names, the 54 numbers of ids 6-59 and the 16 palette colours: 76
    // values.
    EXPECT_EQ(values, 2 + 4 + 54 + 16) << "every key 0-60 reaches the registry";
    EXPECT_EQ(key["Pipe Layout"]["Pipe Layout Grid Survey Sweep Pipe Diameter"], RegistryValue::dword(61));
    EXPECT_EQ(key["Colours"]["Out of Brackets rgb"], RegistryValue::dword(33023));
    EXPECT_EQ(key["Colours"]["Graph Palette Colour 16"], RegistryValue::dword(15));
    // The registry keeps a real as the bits of a float in a dword; this is the same 0.01f that is
    // checked as a number below.
    EXPECT_EQ(key["Graph"]["Midpeak Width (secs)"], RegistryValue::dword(0x3C23D70A));
    EXPECT_EQ(key[""]["Default Open Path"], RegistryValue::string(defaultJobFolder()));
    EXPECT_EQ(key["Language Strings"]["User Defined"], RegistryValue::string("User Defined"));

    EXPECT_EQ(settings->surveySweepPipeSoundVelocity, 1280);
    EXPECT_EQ(settings->midpeakWidthSecs, 0.01f);
    EXPECT_EQ(GetWordTable()->GetString(49), "Plastic");
    EXPECT_TRUE(boxes.allShown());
}

// The first part goes through the steps by hand to pin down their return values: 0 while there is
// no file, then 1 for the import and for the save. The second part runs a normal start on the file
// that this left.
TEST_F(AppSettingsTest, SecondStartReadsTheFileAloneAndLeavesItAsItWas)
{
    {
        CAppSettings settings(registry);
        EXPECT_EQ(settings.LoadDefaultsAndConfig(), 0) << "no file yet";
        EXPECT_EQ(settings.Load(false), 1);
        EXPECT_EQ(settings.SaveConfig(), 1);
    }
    const QByteArray first = config();

    bool imported = true;
    auto settings = startUp(registry, &imported);
    EXPECT_FALSE(imported) << "a sound file is read without the registry";
    EXPECT_EQ(settings->LoadDefaultsAndConfig(), 1);
    EXPECT_EQ(config(), first);
    // 61 is the value from the import, while the default for a key missing from the file is 62.
    // Reading 61 without touching the registry shows that it came from the file.
    EXPECT_EQ(settings->surveySweepPipeDiameter, 61);
    EXPECT_EQ(settings->Save(), 1);
    EXPECT_EQ(config(), first) << "saving unchanged settings rewrites every record in place";
}

// Spoils a good file in one way at a time and expects a new import and a complete rewrite. The
// registry is changed after the file was written, so the file still says 115200 and a baud rate of
// 9600 can have come only from the registry.
TEST_F(AppSettingsTest, DamagedFileIsImportedAgainAndWrittenWhole)
{
    struct Damage
    {
        const char* name;
        std::function<void(QByteArray&)> apply;
    };
    // Recomputes the sum over everything behind its own 4 bytes. The length and header cases need
    // it: with a stale sum they would be refused for the sum, and their own check would go
    // untested.
    const auto resum = [](QByteArray& image) {
        quint32 sum = 0;
        for (qsizetype i = 4; i < image.size(); ++i)
            sum += quint8(image[i]);
        image.replace(0, 4, le32(qint32(sum)));
    };
    // Offsets are those of the finished file: the sum is at 0, the header's first byte at 4, the
    // file length at 8, and the first record's length at 37, behind its type and subtype at 35 and
    // 36. Length 5 leaves one payload byte after the 4-byte head.
    const Damage damages[] = {
        {"byte sum", [](QByteArray& image) { image[100] = char(image[100] ^ 0x55); }},
        {"stored length", [&](QByteArray& image) { image.replace(8, 4, le32(qint32(image.size() + 7))); resum(image); }},
        {"header byte", [&](QByteArray& image) { image[4] = char(0x80); resum(image); }},
        {"truncation", [](QByteArray& image) { image.chop(300); }},
        // The first record claims to end after one payload byte: patching
        // such a file in place would read its texts as record heads.
        {"record length", [](QByteArray& image) { image[37] = 5; image[38] = 0; }},

    };
    for (const Damage& damage : damages) {
        // Each case starts from no file and a fresh registry, so the damage and the 9600 of the
        // case before cannot influence it.
        QFile::remove(folder.filePath(kConfig));
        MemoryRegistry fresh;
        // The returned settings are dropped at once; this start is wanted for the file and the
        // registry values it writes.
        startUp(fresh);
        QByteArray image = config();
        damage.apply(image);
        folder.write(kConfig, image);
        // A value changed in the registry shows that it was imported again.
        fresh.setValue(kCompany, kProduct, "Comms", "Baud Rate", RegistryValue::dword(9600));

        bool imported = false;
        auto settings = startUp(fresh, &imported);
        EXPECT_TRUE(imported) << damage.name;
        EXPECT_EQ(settings->baudRate, 9600) << damage.name;

        Records records = firstStartRecords();
        find(records, 0, 13).payload = le32(9600);
        // Comparing the whole file shows that it was written anew and not patched: apart from the
        // baud rate, not a byte may differ from a first start.
        EXPECT_EQ(config().toHex(' ').toStdString(), fileImage(records).toHex(' ').toStdString()) << damage.name;
    }
}

TEST_F(AppSettingsTest, BytesAfterTheRecordsOfASoundFileAreDroppedWhenItIsSaved)
{
    {
        auto settings = startUp(registry);
    }
    const QByteArray whole = config();
    // Sound by its sum and length, but a record of length 0 ends every scan
    // before the file does.
    QByteArray image = whole + QByteArray("\x00\x0d\x00\x00more", 8);
    // Length first, sum second, as in fileImage: the sum covers the length bytes. With both
    // correct the file passes as sound, and what remains to be tested is the handling of the
    // surplus bytes.
    image.replace(8, 4, le32(qint32(image.size())));
    quint32 sum = 0;
    for (qsizetype i = 4; i < image.size(); ++i)
        sum += quint8(image[i]);
    image.replace(0, 4, le32(qint32(sum)));
    folder.write(kConfig, image);

    auto settings = startUp(registry);
    settings->SaveConfig();
    EXPECT_EQ(config().toHex(' ').toStdString(), whole.toHex(' ').toStdString());
}

// The save is tried twice on a path where it must fail. One warning box with the full path is
// expected, and the changed value has to stay in memory.
TEST_F(AppSettingsTest, AFileThatCannotBeWrittenIsReportedOnceAndTheSettingsStay)
{
    // A folder in the file's place: no write can replace it, as for a
    // folder without write permission.
    ASSERT_TRUE(QDir(folder.path()).mkdir(kConfig));
    auto settings = std::make_unique<CAppSettings>(registry);
    // Registered by hand because the object is not made by CreateAppSettings, which does this
    // itself. The unique_ptr keeps the ownership.
    SetAppSettings(settings.get());
    // The message text comes from the word table, so the test supplies one; the %s is replaced by
    // the absolute path of the file, as the expected message shows.
    settings->GetWordTable()->SetString(CAppSettings::kWordConfigNotSaved, "The settings could not be saved in %s.");
    settings->LoadDefaultsAndConfig();
    settings->baudRate = 9600;
    boxes.expectMessage("could not be saved in " + QDir::current().absoluteFilePath(kConfig));
    // The result is 1 although the folder still stands in the file's place, so the return value
    // does not tell whether the file was written.
    EXPECT_EQ(settings->SaveConfig(), 1);
    EXPECT_EQ(settings->SaveConfig(), 1) << "told once";
    EXPECT_TRUE(boxes.allShown());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().icon, tw::ui::MessageIcon::Warning);
    EXPECT_EQ(settings->baudRate, 9600);
    EXPECT_TRUE(QFileInfo(folder.filePath(kConfig)).isDir());
}

// Changes at least one setting of each storage kind (number, real, text, colour array, graph
// block, flags), saves, and checks them after a restart. Two fields are expected not to survive:
// one lasts only for the run, the other belongs to the open job.
TEST_F(AppSettingsTest, ChangedSettingsSurviveARestart)
{
    {
        auto settings = startUp(registry);
        settings->baudRate = 9600;
        settings->optimiseLeakMarkersDistance = 2.5f;
        settings->materialNames[2] = "Polyethylene";
        // 254 is the last of the 255 materials, so this covers the end of the pipe colour record.
        settings->pipeColourPerMaterial[254] = 13;
        settings->allLoggerPairsIfSurveySweep = 1;
        settings->measurementUnits = CAppSettings::kUnitsImperial;
        settings->jobMeasurementUnits = CAppSettings::kUnitsMetric; // the unit of the job open at the time
        // This is a copy: changes to it reach the settings only through SetGraphStyles, and the
        // same goes for the flags below.
        GraphStyleBlock styles = settings->GetGraphStyles();
        styles.lineColours[7] = 11;
        styles.axisFont.SetFaceName("Liberation Sans");
        styles.axisFont.italic = 1;
        styles.plotBackgroundStyle = 0;
        settings->SetGraphStyles(styles);
        GraphFlags flags = settings->GetGraphFlags();
        flags.fontScaling = 1;
        settings->SetGraphFlags(flags);
        EXPECT_EQ(settings->Save(), 1);
    }
    const QByteArray saved = config();
    // The new values fit their fixed records; "Polyethylene", for example, takes 12 of the 100
    // bytes of its name record.
    EXPECT_EQ(saved.size(), fileImage(firstStartRecords()).size()) << "no record changed its size";

    bool imported = false;
    auto settings = startUp(registry, &imported);
    EXPECT_FALSE(imported);
    EXPECT_EQ(settings->baudRate, 9600);
    EXPECT_EQ(settings->optimiseLeakMarkersDistance, 2.5f);
    EXPECT_EQ(settings->materialNames[2], "Polyethylene");
    EXPECT_EQ(settings->pipeColourPerMaterial[254], 13);
    EXPECT_EQ(settings->allLoggerPairsIfSurveySweep, 0) << "kept only while the program runs";
    EXPECT_EQ(settings->jobMeasurementUnits, CAppSettings::kUnitsImperial)
        << "no job is open at start: the unit in effect is the one of new jobs";
    EXPECT_EQ(settings->GetGraphStyles().lineColours[7], 11);
    EXPECT_EQ(settings->GetGraphStyles().axisFont.FaceName(), "Liberation Sans");
    EXPECT_EQ(settings->GetGraphStyles().axisFont.italic, 1);
    // The text font was not touched; it guards against the two font records, subtypes 7 and 8,
    // being mixed up.
    EXPECT_EQ(settings->GetGraphStyles().textFont.FaceName(), "Arial");
    EXPECT_EQ(settings->GetGraphStyles().plotBackgroundStyle, 0);
    EXPECT_EQ(settings->GetGraphFlags().fontScaling, 1);
    EXPECT_EQ(GetWordTable()->GetString(49), "Polyethylene") << "the material names become words 47-50";
    EXPECT_EQ(GetWordTable()->GetString(47), "Small Diameter Metal");
}

// Feeds small files with few or no records and checks the line colours, styles and widths the
// charts get. The colours are taken from the line record if there is one, else from the palette,
// else from fixed defaults.
TEST_F(AppSettingsTest, ReadValuesAreCorrectedOrCompletedAsTheChartsNeedThem)
{
    struct Case
    {
        const char* name;
        Records records;
        std::array<quint8, 8> lineColours;
        std::array<quint8, 8> lineStyles;
        std::array<quint8, 8> lineWidths;
    };
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray payload;
        for (const int value : values)
            payload += char(value);
        return payload;
    };
    QByteArray palette;
    // Entry 3, for example, is 0x103 and must give colour 3. The first eight of the 16 entries
    // colour the eight lines.
    for (int i = 0; i < 16; ++i)
        palette += le32(0x100 + i); // only the low byte is a colour index
    // A value out of range falls back to the lowest valid one by itself, leaving its neighbours
    // alone: styles 7, -1, 4 become 0, 0, 4 and widths 0, 9, 4 become 1, 1, 4. Negative numbers
    // are stored as single bytes, so -1 arrives as 255.
    const Case cases[] = {
        {"neither palette nor line colours: the palette defaults", {}, {2, 3, 4, 1, 5, 14, 10, 9}, {}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"a palette in the file colours the lines", {{0, 60, palette}}, {0, 1, 2, 3, 4, 5, 6, 7}, {}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"line colours win over the palette",
         {{0, 60, palette}, {71, 9, bytes({9, 9, 9, 9, 9, 9, 9, 9})}},
         {9, 9, 9, 9, 9, 9, 9, 9}, {}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"styles outside 0-4 and widths outside 1-4",
         {{71, 16, bytes({7, -1, 4, 0, 5, 3, -128, 2})}, {71, 40, bytes({0, 9, 4, 1, -1, 2, 5, 3})}},
         {2, 3, 4, 1, 5, 14, 10, 9}, {0, 0, 4, 0, 0, 3, 0, 2}, {1, 1, 4, 1, 1, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        folder.write(kConfig, fileImage(c.records));
        bool imported = false;
        auto settings = startUp(registry, &imported);
        EXPECT_FALSE(imported) << c.name;
        const GraphStyleBlock& styles = settings->GetGraphStyles();
        EXPECT_EQ(styles.lineColours, c.lineColours) << c.name;
        EXPECT_EQ(styles.lineStyles, c.lineStyles) << c.name;
        EXPECT_EQ(styles.lineWidths, c.lineWidths) << c.name;
        // Keys missing from the file keep their file defaults.
        EXPECT_EQ(settings->surveySweepPipeDiameter, 62) << c.name;
        EXPECT_EQ(settings->surveySweepPipeSoundVelocity, 1250) << c.name;
        EXPECT_EQ(settings->surveySweepPipeLength, 100) << c.name;
        EXPECT_EQ(styles.textFont.FaceName(), "Arial") << c.name;
    }
    // Holds for all four starts together: missing keys are completed from the file defaults and
    // not looked up in the registry.
    EXPECT_EQ(registry.accessCount(), 0);
}

// The two peak widths (ids 24 and 25) are at least 0 and the marker
// distance (id 76) is above 0; a value of the file or the registry that is
// no finite number of its range takes the default.
TEST_F(AppSettingsTest, RealsThatAreNoNumbersOfTheirRangeTakeTheirDefaults)
{
    // Carries the exact bits of a float into the record, which a numeric conversion to an integer
    // would not do and could not do for a NaN or an infinity.
    const auto bits = [](float value) { return std::bit_cast<qint32>(value); };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct {
        float midpeak, normal, distance; // as stored
        // Each value is judged alone, so one row can mix kept and replaced ones. The zeros show
        // the difference in range: a width of 0 stays 0 while a distance of 0 becomes 1. The
        // distance 1e-45f, a subnormal barely above 0, takes the default too, whereas the width
        // 3e38f is finite and stays.
        float midpeakRead, normalRead, distanceRead;
    } rows[] = {
        {kNaN, -kNaN, kNaN, 0.01f, 0.01f, 1.0f},
        {kInfinity, -kInfinity, kInfinity, 0.01f, 0.01f, 1.0f},
        {-0.5f, 0, 0, 0.01f, 0, 1.0f},
        {0.25f, 3e38f, 1e-45f, 0.25f, 3e38f, 1.0f},
        {0, 0.02f, 2.5f, 0, 0.02f, 2.5f},
    };
    for (const auto& row : rows) {
        folder.write(kConfig, fileImage({{0, 24, le32(bits(row.midpeak))},
                                         {0, 25, le32(bits(row.normal))},
                                         {0, 76, le32(bits(row.distance))}}));
        auto settings = startUp(registry);
        EXPECT_EQ(settings->midpeakWidthSecs, row.midpeakRead) << row.midpeak;
        EXPECT_EQ(settings->normalPeakWidthSecs, row.normalRead) << row.normal;
        EXPECT_EQ(settings->optimiseLeakMarkersDistance, row.distanceRead) << row.distance;
    }

    // Without a file the widths come from the registry, checked the same way.
    QFile::remove(folder.filePath(kConfig));
    registry.setValue(kCompany, kProduct, QStringLiteral("Graph"), QStringLiteral("Midpeak Width (secs)"),
                      RegistryValue::dword(quint32(bits(kNaN))));
    // A valid value beside the NaN shows that the import replaces the bad width alone: 0.05 is
    // kept while the other becomes 0.01.
    registry.setValue(kCompany, kProduct, QStringLiteral("Graph"), QStringLiteral("Normal Peak Width (secs)"),
                      RegistryValue::dword(quint32(bits(0.05f))));
    bool imported = false;
    auto settings = startUp(registry, &imported);
    EXPECT_TRUE(imported);
    EXPECT_EQ(settings->midpeakWidthSecs, 0.01f);
    EXPECT_EQ(settings->normalPeakWidthSecs, 0.05f);
}

// With no registry to import from, the start must go on with the file defaults and still write a
// complete file.
TEST_F(AppSettingsTest, UnopenableRegistryLeavesTheFileDefaults)
{
    registry.setOpenFails(true);
    auto settings = startUp(registry);
    EXPECT_EQ(settings->surveySweepPipeDiameter, 62);
    EXPECT_EQ(settings->outOfBracketsRgb, 6598911);
    // The file defaults differ from the registry defaults in just these six records; for id 31,
    // 1250 takes the place of 1280.
    Records records = firstStartRecords();
    find(records, 0, 29).payload = le32(62);
    find(records, 0, 31).payload = le32(1250);
    find(records, 0, 32).payload = le32(100);
    find(records, 0, 34).payload = le32(62);
    find(records, 0, 35).payload = le32(2);
    find(records, 0, 58).payload = le32(6598911);
    EXPECT_EQ(config().toHex(' ').toStdString(), fileImage(records).toHex(' ').toStdString());
    EXPECT_TRUE(boxes.allShown()) << "the import is skipped without a box";
}

TEST(AppSettingsShades, MaterialShadesGrowLighterFromThePipeColour)
{
    MemoryRegistry registry;
    CAppSettings settings(registry);
    settings.LoadDefaultsAndConfig();
    // Two colour numbers outside the palette's 0-15, one below and one above; the cases below show
    // that they are treated differently.
    settings.pipeColourPerMaterial[20] = -1;
    settings.pipeColourPerMaterial[21] = 40;

    using Shades = std::array<RgbColour, 5>;
    // The first shade is the pipe colour itself. The other numbers fit each channel moving 1/6,
    // 2/7, 3/7 and 1/2 of its way to 255, rounded down: 192 has 63 to go and gains 10, 18, 27 and
    // 31. A channel at 255 stays there.
    const Shades skyBlue = {{{0, 128, 255}, {42, 149, 255}, {72, 164, 255}, {109, 182, 255}, {127, 191, 255}}};
    const Shades silver = {{{192, 192, 192}, {202, 202, 202}, {210, 210, 210}, {219, 219, 219}, {223, 223, 223}}};
    const Shades black = {{{0, 0, 0}, {42, 42, 42}, {72, 72, 72}, {109, 109, 109}, {127, 127, 127}}};
    const Shades lightGrey = {{{224, 224, 224}, {229, 229, 229}, {232, 232, 232}, {237, 237, 237}, {239, 239, 239}}};
    struct Case
    {
        int materialId;
        Shades expected;
    };
    // Materials 0 and 1 use their default colours 0 and 7. Ids outside the table (-1 and 300) and
    // a negative colour give sky blue, while the too large colour 40 gives light grey.
    const Case cases[] = {{1, silver}, {0, black}, {300, skyBlue}, {-1, skyBlue}, {20, skyBlue}, {21, lightGrey}};
    for (const Case& c : cases)
        EXPECT_EQ(settings.GetMaterialShades(c.materialId), c.expected) << c.materialId;
}

// Paths far longer than the file's fixed records (a database path of 700
// bytes, a job folder of 400 Cyrillic characters) come from the registry
// whole, are kept whole in the file, and the next start reads them whole
// from it.
TEST_F(AppSettingsTest, LongPathsAreKeptWholeThroughTheRegistryAndTheFile)
{
    const QByteArray database = "/" + QByteArray(690, 'd') + "/Pipes.db";
    // 400 characters of two UTF-8 bytes each and the slash make 801 bytes, so the limit is tested
    // in bytes and with text that is not ASCII.
    const QByteArray folderPath = "/" + QString(400, QChar(0x0436)).toUtf8();
    ASSERT_EQ(database.size(), 700);
    registry.setValue(kCompany, kProduct, "", "Pipe Materials Database Filename", RegistryValue::string(database));
    registry.setValue(kCompany, kProduct, "", "Default Open Path", RegistryValue::string(folderPath));
    {
        auto settings = startUp(registry);
        EXPECT_EQ(settings->pipeMaterialsDatabaseFilename, database);
        EXPECT_EQ(settings->defaultOpenPath, folderPath);
    }
    EXPECT_EQ(registry.contents(kCompany, kProduct)[""]["Pipe Materials Database Filename"],
              RegistryValue::string(database));
    // The terminating zero is part of the search, so a path cut short or run together with what
    // follows would not be found.
    ASSERT_TRUE(config().contains(database + '\0'));

    bool imported = true;
    auto settings = startUp(registry, &imported);
    EXPECT_FALSE(imported);
    EXPECT_EQ(settings->pipeMaterialsDatabaseFilename, database);
    EXPECT_EQ(settings->defaultOpenPath, folderPath);
    // The first material name lies behind both oversized path records; finding it shows that the
    // reader steps by the stored lengths and not by the usual 200 bytes.
    EXPECT_EQ(settings->materialNames[0], "Small Diameter Metal");

    // Back to texts that fit their records.
    settings->pipeMaterialsDatabaseFilename = "/short.db";
    settings->defaultOpenPath = "/jobs";
    settings->SaveConfig();
    // The new object is built before the assignment destroys the old one, so two settings objects
    // exist side by side during this start.
    settings = startUp(registry);
    EXPECT_EQ(settings->pipeMaterialsDatabaseFilename, "/short.db");
    EXPECT_EQ(settings->defaultOpenPath, "/jobs");
    EXPECT_TRUE(boxes.allShown());
}

// A registry value longer than the program takes is one box naming it; the
// registry keeps it, and no file is written with the default in its place,
// so that each start reads it again until the user shortens it.
TEST_F(AppSettingsTest, ARegistryValueTooLongToTakeLeavesNoFileBehind)
{
    const QByteArray tooLong = "/" + QByteArray(5000, 'd');
    registry.setValue(kCompany, kProduct, "", "Pipe Materials Database Filename", RegistryValue::string(tooLong));
    // The second round proves that the first left nothing behind that would silence the message or
    // replace the value: the box must come again, making two in the end.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        boxes.expectMessage("Pipe Materials Database Filename): it is 5001 bytes long");
        auto settings = startUp(registry);
        // In memory the default stands in for the refused path, so the program can run; the file
        // check below makes sure that this default is not saved.
        EXPECT_EQ(settings->pipeMaterialsDatabaseFilename, defaultDatabase());
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(kConfig)));
        EXPECT_EQ(registry.contents(kCompany, kProduct)[""]["Pipe Materials Database Filename"],
                  RegistryValue::string(tooLong));
        EXPECT_TRUE(boxes.allShown()) << boxes.pending().join(", ").toStdString();
    }
    EXPECT_EQ(boxes.shown().size(), 2);
}

// A text the program refused (a material name and a database path longer
// than it takes) is written into the file as the user has it by every later
// save, never with the default that stands in for it: each start then
// refuses it again from the file, with its line, and saves keep it until
// the field is set anew.
TEST_F(AppSettingsTest, ARefusedValueStaysTheUsersInTheFileThroughEverySave)
{
    // 5004 and 4200 bytes are both above the 4095 that the messages below give as the limit.
    const QByteArray database = "/" + QByteArray(5003, 'd');
    const QByteArray plastic = QByteArray(4200, 'p');
    registry.setValue(kCompany, kProduct, "", "Pipe Materials Database Filename", RegistryValue::string(database));
    registry.setValue(kCompany, kProduct, "Language Strings", "Plastic", RegistryValue::string(plastic));
    boxes.expectMessage("Pipe Materials Database Filename): it is 5004 bytes long")
        .expectMessage("Language Strings\\Plastic): it is 4200 bytes long");
    auto settings = startUp(registry);
    EXPECT_EQ(settings->pipeMaterialsDatabaseFilename, defaultDatabase());
    EXPECT_EQ(settings->materialNames[2], "Plastic");
    settings->peakDetectionThreshold = 45;
    // Saved explicitly after an unrelated change. The file must now hold the new threshold and the
    // two refused texts, not the defaults the fields show.
    settings->SaveConfig();
    // The first round reads what the save above wrote, the second what the save at the end of the
    // first wrote, so a refused text lost in a read-and-save cycle would show.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(config().contains(database + '\0'));
        EXPECT_TRUE(config().contains(plastic + '\0'));
        const QString file = QFileInfo(kConfig).absoluteFilePath();
        // The test's word table is empty: the box shows the arguments.
        boxes.expectMessage("Pipe Materials Database Filename " + file + " 5004 4095")
            .expectMessage("Plastic " + file + " 4200 4095");
        bool imported = true;
        settings = startUp(registry, &imported);
        // With the registry untouched, the refusals announced in this round must stem from the
        // file.
        EXPECT_FALSE(imported);
        EXPECT_EQ(settings->pipeMaterialsDatabaseFilename, defaultDatabase());
        EXPECT_EQ(settings->materialNames[2], "Plastic");
        EXPECT_EQ(settings->peakDetectionThreshold, 45);
        EXPECT_TRUE(boxes.allShown()) << boxes.pending().join(", ").toStdString();
        settings->SaveConfig();
    }
    // Setting the field ends the protection for this one value: the next start reports just the
    // material name, and the registry still has the old path because SaveConfig does not write
    // there.
    settings->pipeMaterialsDatabaseFilename = "/chosen.db";
    settings->SaveConfig();
    EXPECT_TRUE(config().contains(plastic + '\0'));
    boxes.expectMessage("Plastic " + QFileInfo(kConfig).absoluteFilePath());
    settings = startUp(registry);
    EXPECT_EQ(settings->pipeMaterialsDatabaseFilename, "/chosen.db");
    EXPECT_EQ(registry.contents(kCompany, kProduct)[""]["Pipe Materials Database Filename"],
              RegistryValue::string(database));
}

// Uses a registry kept in a text file. Names are percent-encoded there and numbers written as
// dword with eight hex digits, so 115200 appears as 0001c200.
TEST_F(AppSettingsTest, UserRegistryFileTypesItsNumbers)
{
    tw::test::TempFolder iniFolder;
    tw::settings::IniRegistry ini(iniFolder.path());
    CreateAppSettings(ini);
    QFile iniFile(ini.fileName(kCompany, kProduct));
    ASSERT_TRUE(iniFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = iniFile.readAll();
    EXPECT_TRUE(text.contains("Baud%20Rate=dword:0001c200")) << text.toStdString();
    EXPECT_TRUE(text.contains("Midpeak%20Width%20%28secs%29=dword:3c23d70a")) << text.toStdString();
    iniFile.close();

    // A number typed into the file without its type is text, so the next
    // import stores the default in its place.
    QByteArray edited = text;
    edited.replace("Baud%20Rate=dword:0001c200", "Baud%20Rate=9600");
    ASSERT_TRUE(iniFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    iniFile.write(edited);
    iniFile.close();
    // Without this the next start would read the sound configuration file and not look at the
    // edited registry.
    QFile::remove(folder.filePath(kConfig));
    auto settings = CreateAppSettings(ini);
    // The default and not 9600: an untyped entry is a string, which is not accepted for a number.
    EXPECT_EQ(settings->baudRate, 115200);
    ASSERT_TRUE(iniFile.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(iniFile.readAll().contains("Baud%20Rate=dword:0001c200"));
}

// A word file or language selector that cannot be read at all is named with
// why: in a box where somebody is at the screen, on standard error in a run
// that nobody watches.
TEST_F(AppSettingsTest, AWordFileThatCannotBeReadIsNamedWithWhy)
{
    const QString words = QDir::current().absoluteFilePath(QStringLiteral("twhlword.eng"));
    // Opening a FIFO for reading normally blocks until somebody writes to it, so this also tests
    // that start-up looks at the kind of file before it waits on it.
    ASSERT_TRUE(tw::test::MakeUnreadableFile(tw::test::UnreadableKind::Fifo, words, 0));
    const QString line = "A file of the program's texts could not be read. " + words + ": not a regular file";
    boxes.expectMessage(line);
    // The helper gives no value if the call got stuck on the file. Constructing the settings is
    // enough here, since the word files are already read by the constructor.
    EXPECT_TRUE(tw::test::RunWithoutWaitingOn<bool>(words, std::function<bool()>([this] {
                    CAppSettings settings(registry);
                    return true;
                })).has_value())
        << "start-up waited";
    EXPECT_TRUE(boxes.allShown());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().icon, tw::ui::MessageIcon::Warning);

    // Texts found in the program's folder make that folder current.
    QDir::setCurrent(folder.path());
    tw::ui::HeadlessMessageService unattended;
    // Swaps in the service for unattended runs and remembers the scripted one. The same line must
    // then appear on standard error, prefixed with the program's name.
    tw::ui::MessageService* previous = tw::ui::setMessageService(&unattended);
    ::testing::internal::CaptureStderr();
    { CAppSettings settings(registry); }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Put back before the checks, because the headless service is a local object and the global
    // pointer must not outlive it.
    tw::ui::setMessageService(previous);
    EXPECT_EQ(errors, "Tidewhirl: " + line.toStdString() + "\n");
}
