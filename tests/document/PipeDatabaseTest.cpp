/*
 * Checks the pipe-materials tables from the data source up to the velocities a pipe network
 * receives. Material and diameter ids lead to a key in the velocity table of the job's unit, and
 * that key leads to a speed in the lookup table. Some cases read the default database, others
 * small ones written for rules it cannot show. The data-source variable, the settings and the
 * database login are shared by the whole process, so each case puts them in place before opening a
 * table and undoes them afterwards.
 */
#include "PipeDatabaseFixture.h"
#include "ModelTestSupport.h"
#include "fixtures/ScriptedMessages.h"

#include "document/FrequencyBandArray.h"
#include "document/BandPassFilterTbl.h"
#include "document/PipeDatabase.h"
#include "document/PipeDatabaseVelocities.h"
#include "document/PipeNetwork.h"
#include "document/PipeDiameterTbl.h"
#include "document/PipeMaterialTbl.h"
#include "document/PipeVelocityTbl.h"
#include "document/SoundVelocityLookupTbl.h"
#include "platform/odbc/DataSourceInstaller.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/settings/MemoryRegistry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using tw::test::ScopedModelSettings;
using tw::test::ScopedPipeDatabase;
using tw::test::WithUnits;

namespace {

// A new object is made for each test, so each registers the data source afresh in its own
// temporary folder.
class DefaultPipeDatabase : public ::testing::Test
{
protected:
    ScopedPipeDatabase database;
};

TEST_F(DefaultPipeDatabase, RegistersTheDataSourceInTheGivenUserFile)
{
    // Reads the file itself rather than asking the driver manager, which shows that the
    // registration went where ODBCINI points.
    QFile file(database.DataSourceFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Tidewhirl Pipe Materials]"));
    EXPECT_TRUE(text.contains("SQLite3"));
    EXPECT_TRUE(text.contains(QFile::encodeName(ScopedPipeDatabase::DefaultDatabaseFile())));
}

TEST_F(DefaultPipeDatabase, MaterialLookups)
{
    CPipeMaterialTbl materials;
    materials.Open();
    EXPECT_GE(materials.GetRecordCount(), 9);

    // The out values start with marks no table holds, so a call that leaves them alone can be told
    // from one that writes.
    QString description = "untouched";
    EXPECT_TRUE(materials.GetDescription(2, description));
    EXPECT_EQ(description, "Cast Iron");
    EXPECT_FALSE(materials.GetDescription(999, description));

    int id = -7;
    EXPECT_TRUE(materials.FindMaterialId("PVC", id));
    EXPECT_EQ(id, 5);
    id = -7;
    EXPECT_FALSE(materials.FindMaterialId("pvc", id)) << "descriptions compare exactly";
    EXPECT_EQ(id, -7);
}

TEST_F(DefaultPipeDatabase, DiameterLookupsInEitherUnit)
{
    CPipeDiameterTbl diameters;
    diameters.Open();
    // Unit 2 has no column of its own: the row is still found, but the text stays as it was. Only
    // an unknown id makes the call return false.
    struct Row {
        int id;
        int unit;
        bool found;
        QString text;
    } rows[] = {
        {62, 0, true, "100-150 mm"},
        {62, 1, true, "4-6 in"},
        {62, 2, true, "untouched"},
        {999, 0, false, "untouched"},
    };
    for (const Row& row : rows) {
        QString text = "untouched";
        EXPECT_EQ(diameters.GetRangeText(row.id, row.unit, text), row.found) << row.id << " " << row.unit;
        EXPECT_EQ(text, row.text) << row.id << " " << row.unit;
    }

    // Must be in force before the searches, to show that the metric unit does not limit them to
    // metric texts.
    const ScopedModelSettings metric(WithUnits(0));
    int id = -1;
    diameters.FindRangeId("4-6 in", id);
    EXPECT_EQ(id, 62) << "an imperial text is found in metric units too";
    diameters.FindRangeId("100-150 mm", id);
    EXPECT_EQ(id, 62);
    diameters.FindRangeId("7 furlongs", id);
    // An unknown range sets the id to 0, unlike the material search, which leaves the id alone on
    // a miss.
    EXPECT_EQ(id, 0);
}

TEST_F(DefaultPipeDatabase, VelocityTableAndLookupFollowTheJobUnit)
{
    // The same pipe is looked up in both units: 1250 m/s and 4101 ft/s are one speed, since 1250 x
    // 3.28084 rounds to 4101.
    struct Row {
        int units;
        const char* table;
        float velocity;
    } rows[] = {{0, "[SoundVelocity]", 1250.0f}, {1, "[SoundVelocityImperial]", 4101.0f}};
    for (const Row& row : rows) {
        const ScopedModelSettings settings(WithUnits(row.units));
        // Created after the settings, because the table it names depends on the unit in force.
        CPipeVelocityTbl velocities;
        EXPECT_EQ(velocities.GetDefaultSQL(), row.table);
        velocities.Open();
        int key = 0;
        ASSERT_TRUE(velocities.FindVelocityKey(2, 62, key)); // cast iron, 100-150 mm
        CSoundVelocityLookupTbl lookup;
        lookup.Open();
        float velocity = -1;
        EXPECT_TRUE(lookup.LookupVelocity(key, velocity));
        EXPECT_EQ(velocity, row.velocity);

        velocity = -1;
        EXPECT_FALSE(lookup.LookupVelocity(99999, velocity));
        EXPECT_EQ(velocity, -1) << "a missing key leaves the velocity";
    }
    // With a unit that is neither 0 nor 1 the key is still found, so the call returns true, but
    // neither speed column is taken and the velocity stays.
    const ScopedModelSettings otherUnit(WithUnits(5));
    CSoundVelocityLookupTbl lookup;
    lookup.Open();
    float velocity = -1;
    EXPECT_TRUE(lookup.LookupVelocity(125, velocity));
    EXPECT_EQ(velocity, -1);
}

TEST_F(DefaultPipeDatabase, BandsOfMaterialsEachOnce)
{
    CBandPassFilterTbl filters;
    filters.Open();
    // One array collects the bands of several materials, and a band already in it is not added
    // again: 2, still 2, then 4.
    CFrequencyBandArray bands;
    filters.AddMaterialBands(6, bands); // MDPE: two rows
    EXPECT_EQ(bands.GetSize(), 2);
    filters.AddMaterialBands(7, bands); // HDPE shares both bands of MDPE
    EXPECT_EQ(bands.GetSize(), 2);
    filters.AddMaterialBands(1, bands); // steel: higher bands
    EXPECT_EQ(bands.GetSize(), 4);
    // New bands go to the end, so index 2 is the first one steel added.
    EXPECT_GT(bands[2].high, bands[0].high);
}

// The shipped data holds together: every velocity row names a material, a
// diameter range and a lookup key that exist, the imperial table covers the
// same pipes, feet per second are metres per second times 3.28084, every band
// is valid and every material has bands; plastic pipes run far slower than
// metal ones.
TEST_F(DefaultPipeDatabase, ShippedDataIsConsistent)
{
    CPipeMaterialTbl materials;
    CPipeDiameterTbl diameters;
    CSoundVelocityLookupTbl lookup;
    CBandPassFilterTbl filters;
    materials.Open();
    diameters.Open();
    lookup.Open();
    filters.Open();

    // Walks the record set itself; the members hold the current row's cells after each move.
    for (lookup.MoveFirst(); !lookup.IsEOF(); lookup.MoveNext())
        EXPECT_EQ(lookup.m_feetPerSecond, std::lround(lookup.m_metersPerSecond * 3.28084)) << lookup.m_id;

    // One set of material and diameter pairs for each unit. Comparing them later finds a pipe
    // present in one table and absent from the other, whichever side lacks it.
    std::set<std::pair<int, int>> pipesByUnit[2];
    for (int units = 0; units < 2; ++units) {
        // Lives for one pass, so the velocity set opened below reads the table of this pass's
        // unit.
        const ScopedModelSettings settings(WithUnits(units));
        CPipeVelocityTbl velocities;
        velocities.Open();
        for (velocities.MoveFirst(); !velocities.IsEOF(); velocities.MoveNext()) {
            QString text;
            float velocity = 0;
            EXPECT_TRUE(materials.GetDescription(velocities.m_id, text)) << velocities.m_id;
            EXPECT_TRUE(diameters.GetRangeText(velocities.m_diameter, units, text)) << velocities.m_diameter;
            EXPECT_TRUE(lookup.LookupVelocity(velocities.m_soundVelocity, velocity));
            pipesByUnit[units].insert({velocities.m_id, velocities.m_diameter});
        }
    }
    EXPECT_EQ(pipesByUnit[0], pipesByUnit[1]);

    for (materials.MoveFirst(); !materials.IsEOF(); materials.MoveNext()) {
        CFrequencyBandArray bands;
        // The array is new for each material, so bands of an earlier one cannot hide a material
        // that has none.
        filters.AddMaterialBands(materials.m_id, bands);
        EXPECT_FALSE(bands.IsEmpty()) << materials.m_description.toStdString();
        for (const FrequencyBand& band : bands)
            EXPECT_TRUE(band.IsValid()) << band.low << "-" << band.high;
    }

    // The limits below are in metres per second, so the metric unit has to be set again after the
    // loop.
    const ScopedModelSettings metric(WithUnits(0));
    CPipeVelocityTbl velocities;
    velocities.Open();
    // Follows both steps, pipe to key and key to speed, with the tables opened once for all four
    // materials.
    auto velocityOf = [&](int material, int diameter) {
        int key = 0;
        float velocity = 0;
        EXPECT_TRUE(velocities.FindVelocityKey(material, diameter, key));
        lookup.LookupVelocity(key, velocity);
        return velocity;
    };
    EXPECT_LT(velocityOf(5, 62), 600.0f);  // PVC
    EXPECT_LT(velocityOf(6, 62), 600.0f);  // MDPE
    EXPECT_GT(velocityOf(1, 62), 1100.0f); // steel
    EXPECT_GT(velocityOf(3, 62), 1100.0f); // ductile iron
}

TEST(PipeDatabaseConnect, LoginOnAllSetsButTheBandPassSet)
{
    // The connection text can be asked of a set that was never opened, so this needs no data
    // source.
    EXPECT_EQ(CBandPassFilterTbl().GetDefaultConnect(), "ODBC;DSN=Tidewhirl Pipe Materials");
    const QString withLogin = "ODBC;DSN=Tidewhirl Pipe Materials;UID=Zavuzur;PWD=Zavuzur;";
    EXPECT_EQ(CPipeMaterialTbl().GetDefaultConnect(), withLogin);
    EXPECT_EQ(CPipeDiameterTbl().GetDefaultConnect(), withLogin);
    EXPECT_EQ(CPipeVelocityTbl().GetDefaultConnect(), withLogin);
    EXPECT_EQ(CSoundVelocityLookupTbl().GetDefaultConnect(), withLogin);

    // A configured password cannot add keywords to the connection.
    tw::document::SetPipeDatabaseLogin({"user", "a;DSN=other"});
    // A semicolon ends a keyword in a connection string. The braces make the whole value one
    // password, so the DSN inside it stays plain text.
    EXPECT_EQ(CPipeMaterialTbl().GetDefaultConnect(),
              "ODBC;DSN=Tidewhirl Pipe Materials;UID=user;PWD={a;DSN=other};");
    // The login is shared by all sets in the process, so it goes back to its default value before
    // the next test.
    tw::document::SetPipeDatabaseLogin({});
}

// The login is a setting: read from the settings key at start-up, each value
// falling back to the built-in one, and never written back there.
TEST(PipeDatabaseConnect, LoginComesFromTheSettingsKey)
{
    using tw::settings::RegistryValue;
    tw::settings::MemoryRegistry registry;
    tw::document::LoadPipeDatabaseLogin(registry);
    EXPECT_EQ(CPipeMaterialTbl().GetDefaultConnect(), "ODBC;DSN=Tidewhirl Pipe Materials;UID=Zavuzur;PWD=Zavuzur;");
    // Loading from an empty registry must not create the key.
    EXPECT_FALSE(registry.hasKey("Tarvek Technologies", "Tidewhirl"));

    // The accented letter is stored as the single byte E9 and must arrive as one Unicode
    // character.
    registry.setValue("Tarvek Technologies", "Tidewhirl", "Pipe Materials Database", "Password",
                      RegistryValue::string("s\xe9same"));
    tw::document::LoadPipeDatabaseLogin(registry);
    // Only the password is configured so far, so the user name still comes from the built-in
    // login: the two fall back separately.
    EXPECT_EQ(tw::document::GetPipeDatabaseLogin().userName, "Zavuzur");
    EXPECT_EQ(tw::document::GetPipeDatabaseLogin().password, QString::fromUtf8("s\u00e9same"));

    registry.setValue("Tarvek Technologies", "Tidewhirl", "Pipe Materials Database", "User Name",
                      RegistryValue::string("survey"));
    tw::document::LoadPipeDatabaseLogin(registry);
    EXPECT_EQ(CPipeMaterialTbl().GetDefaultConnect(),
              QString::fromUtf8("ODBC;DSN=Tidewhirl Pipe Materials;UID=survey;PWD=s\u00e9same;"));
    // The two values are the ones set above; three loads have added nothing.
    EXPECT_EQ(registry.contents("Tarvek Technologies", "Tidewhirl")["Pipe Materials Database"].size(), 2);
    tw::document::SetPipeDatabaseLogin({});
}

// Names beyond a single-byte code page are kept as the database holds them,
// and tell apart materials whose names have as many letters.
TEST(PipeDatabaseTables, NamesInAnyScript)
{
    tw::test::TempFolder folder;
    const QString file = folder.filePath("scripts.db");
    // The file is written first, straight through the driver, and only then registered as the data
    // source.
    tw::test::MakeDatabase(file, tw::test::kMaterialsInOtherScripts);
    const ScopedPipeDatabase database(file);
    // The name of row 7. Row 4 has five letters too, so a conversion that lost the letters would
    // make the two alike.
    const QString steel = QString::fromUtf8("\u0421\u0442\u0430\u043b\u044c");
    CPipeMaterialTbl materials;
    materials.Open();
    QString description;
    EXPECT_TRUE(materials.GetDescription(7, description));
    EXPECT_EQ(description, steel);
    int id = 0;
    EXPECT_TRUE(materials.FindMaterialId(steel, id));
    EXPECT_EQ(id, 7);
    // Five question marks are what such a loss would leave of either name, so they must match no
    // row.
    EXPECT_FALSE(materials.FindMaterialId("?????", id));

    CPipeDiameterTbl diameters;
    diameters.Open();
    QString range;
    EXPECT_TRUE(diameters.GetRangeText(2, 0, range));
    EXPECT_EQ(range, QString::fromUtf8("150 \u043c\u043c"));
    // The text just read is used to search, so reading and searching have to agree on the same
    // characters.
    diameters.FindRangeId(range, id);
    EXPECT_EQ(id, 2);
}

TEST(PipeDatabaseTables, FirstRowWinsAndTheImperialTableIsRead)
{
    tw::test::TempFolder folder;
    const QString file = folder.filePath("small.db");
    // Several rows repeat a name, a pipe or a key, so each look-up has more than one candidate.
    // Range 9 holds the texts of range 3 with the units swapped.
    tw::test::MakeDatabase(file, tw::test::kEmptyPipeTables + QStringList{
        "INSERT INTO [MaterialTypes] VALUES (4, 'Iron'), (8, 'Iron')",
        "INSERT INTO [Diameter Ranges] VALUES (3, '100 mm', '4 in'), (9, '4 in', '100 mm')",
        "INSERT INTO [SoundVelocity] VALUES (4, 3, 10), (4, 3, 11)",
        "INSERT INTO [SoundVelocityImperial] VALUES (4, 3, 11)",
        "INSERT INTO [Sound Velocity Lookup] VALUES (10, 1000, 3281), (11, 1100, 3609), (10, 900, 2953)",
    });
    const ScopedPipeDatabase database(file);

    CPipeMaterialTbl materials;
    materials.Open();
    int id = 0;
    EXPECT_TRUE(materials.FindMaterialId("Iron", id));
    EXPECT_EQ(id, 4);

    CPipeDiameterTbl diameters;
    diameters.Open();
    diameters.FindRangeId("4 in", id);
    // "4 in" is the imperial text of row 3 and the metric text of row 9. Row 3 wins because both
    // columns of a row are compared before the next row is read.
    EXPECT_EQ(id, 3);

    // Opened once for both passes: it holds both speeds and picks one by the unit in force at each
    // look-up.
    CSoundVelocityLookupTbl lookup;
    lookup.Open();
    for (int units = 0; units < 2; ++units) {
        const ScopedModelSettings settings(WithUnits(units));
        CPipeVelocityTbl velocities;
        velocities.Open();
        int key = 0;
        EXPECT_TRUE(velocities.FindVelocityKey(4, 3, key));
        // Metric takes key 10 from the first of two rows for the pipe, and then 1000 rather than
        // the later 900. Imperial has its own table with key 11, which gives 3609.
        EXPECT_EQ(key, units == 0 ? 10 : 11);
        float velocity = 0;
        EXPECT_TRUE(lookup.LookupVelocity(key, velocity));
        EXPECT_EQ(velocity, units == 0 ? 1000.0f : 3609.0f);
    }
}

TEST(PipeDatabaseErrors, MissingTableOrDataSourceThrowsAndIsShown)
{
    ScopedModelSettings settings;
    // The message text expected below comes from the word file, so the words are loaded before
    // anything can fail.
    settings.LoadEnglishWords();
    tw::test::TempFolder folder;
    const QString file = folder.filePath("empty.db");
    // A valid database without the material table, so the connection succeeds and the query is
    // what fails.
    tw::test::MakeDatabase(file, {"CREATE TABLE [Other] ([ID] INTEGER)"});
    {
        const ScopedPipeDatabase database(file);
        CPipeMaterialTbl materials;
        EXPECT_THROW(materials.Open(), tw::odbc::DatabaseException);
        // A failed open leaves the set closed and at its end, so a loop that tests IsEOF does not
        // start.
        EXPECT_FALSE(materials.IsOpen());
        EXPECT_TRUE(materials.IsEOF());
    }

    // No data source of that name at all.
    qputenv("ODBCINI", QFile::encodeName(folder.filePath("none.ini")));
    // The fixture above has already restored the variable, so this set is opened with a file that
    // names no data source.
    CBandPassFilterTbl filters;
    try {
        filters.Open();
        // Reached only if Open returns normally, which would otherwise let the test pass with
        // nothing checked.
        ADD_FAILURE() << "opened without a data source";
    } catch (const tw::odbc::DatabaseException& exception) {
        // Has to exist before the exception is shown, since it stands in for the message box.
        tw::test::ScriptedMessages messages;
        messages.expectMessage("An exception occured whilst opening data sources: ");
        tw::document::ShowDatabaseException(exception);
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown()[0].caption, "Database Exception");
        // The text is at most 306 characters, so a long driver message cannot make the box grow
        // without limit.
        EXPECT_LE(messages.shown()[0].text.size(), 51 + 255);
    }
    qunsetenv("ODBCINI");
}

}

namespace {

TEST(PipeDatabaseRegistration, AccessFilesGoThroughTheMdbToolsDriver)
{
    tw::test::TempFolder folder;
    const QString iniFile = folder.filePath("odbc.ini");
    qputenv("ODBCINI", QFile::encodeName(iniFile));
    QString error;
    // An empty file is enough: registering has to succeed from the name and the driver, without
    // reading tables.
    folder.write("Old Materials.mdb", "");
    const bool registered =
        tw::document::RegisterPipeMaterialsDataSource(folder.filePath("Old Materials.mdb"), &error);
    // The driver is optional on a machine, so both outcomes are checked: registered with its
    // database keyword, or refused with the driver named in the error.
    if (tw::odbc::IsDriverInstalled(tw::odbc::kMdbToolsDriver)) {
        EXPECT_TRUE(registered) << error.toStdString();
        QFile file(iniFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains("MDBTools"));
        EXPECT_TRUE(text.contains("DBQ"));
    } else {
        EXPECT_FALSE(registered);
        EXPECT_TRUE(error.contains("MDBTools")) << error.toStdString();
        EXPECT_FALSE(QFile::exists(iniFile)) << "nothing is registered for a driver that is missing";
    }
    qunsetenv("ODBCINI");
}

}

namespace {

// The network's database velocities come from the tables of the job's unit;
// a pipe the tables do not know keeps its velocity, and a broken data source
// changes nothing and says why.
TEST(PipeDatabaseVelocities, RefreshThePipeNetwork)
{
    const ScopedPipeDatabase database;
    // The network and its velocity source are new for each unit, so nothing read under one unit
    // reaches the next.
    for (int units : {0, 1}) {
        const ScopedModelSettings settings(WithUnits(units));
        CPipeNetwork network;
        CPipeDatabaseVelocities velocities;
        // The network is given the address of the source, so the source has to live through the
        // refresh.
        network.SetVelocitySource(&velocities);
        PipeRecord castIron;
        castIron.materialId = 2;
        castIron.diameterRangeId = 62;
        PipeRecord unknown;
        unknown.materialId = 2;
        unknown.diameterRangeId = 999;
        // A velocity unlike any expected from the tables, so a pipe that was wrongly overwritten
        // would show.
        unknown.soundVelocity = 777;
        network.AddPipe(castIron);
        network.AddPipe(unknown);
        QString error;
        // The refresh succeeds although one pipe has no row; such a pipe is not an error of the
        // data source.
        EXPECT_TRUE(network.RefreshDatabaseVelocities(&error)) << error.toStdString();
        EXPECT_EQ(network.pipes[0].soundVelocity, units == 0 ? 1250.0f : 4101.0f);
        EXPECT_EQ(network.pipes[1].soundVelocity, 777.0f);
    }

    tw::test::TempFolder folder;
    const QString file = folder.filePath("other.db");
    tw::test::MakeDatabase(file, {"CREATE TABLE [Other] ([ID] INTEGER)"});
    // A second registration inside the first. It saves the first one's variable and, being
    // destroyed earlier, hands it back before the first restores the original.
    const ScopedPipeDatabase broken(file);
    CPipeDatabaseVelocities velocities;
    QString error;
    // This class reports a failed open by its result and a text, where the single tables throw.
    EXPECT_FALSE(velocities.Open(&error));
    EXPECT_TRUE(error.startsWith("An exception occured whilst opening data sources: ")) << error.toStdString();
}

}

namespace {

// A user's tables: cells left empty, a word and a decimal comma where
// numbers belong, each in a row of its own.
const QStringList kTablesWithEmptyCells = tw::test::kEmptyPipeTables + QStringList {
    "INSERT INTO [Band Pass Filters] VALUES (1, 200, 800), (9, NULL, 800), (9, 300, 900), ('x', 1, 2)",
    "INSERT INTO [SoundVelocity] VALUES (2, 62, 125), (2, 63, NULL), (2, 65, 126), (3, 62, '100,5')",
    "INSERT INTO [Sound Velocity Lookup] VALUES (125, 1250, 4101), (126, 'fast', 4134)",
};

// A cell that holds no number where one belongs costs its readers alone:
// the table opens with every row whose keys are numbers, the user is told of
// each such cell once in a box naming the file, the table, the row, the
// column and the value, and a look-up that needed the cell says which it
// was; one whose row is simply missing says so. A row whose key is no
// number cannot be placed, and refuses every reader of its table.
TEST(PipeDatabaseTables, ACellWithoutANumberCostsItsReadersAloneAndIsToldOnce)
{
    tw::test::TempFolder folder;
    const QString file = folder.filePath("user.db");
    tw::test::MakeDatabase(file, kTablesWithEmptyCells);
    const ScopedPipeDatabase database(file);
    // The metric unit selects the velocity table and the metres column, which are the ones holding
    // the bad cells.
    ScopedModelSettings settings(WithUnits(0));
    settings.LoadEnglishWords();
    // Installed before any table is opened, because the bad cells are told of while opening.
    tw::test::ScriptedMessages messages;
    // In the order the tables are read: two rows of the band table, one of the lookup table, then
    // two of the velocity table. A row whose key is unusable is named by its place, #4, and the
    // others by their keys.
    for (const char* row : {"[Material] 9", "#4", "[ID] 126", "[ID] 2, [Diameter] 63", "[ID] 3, [Diameter] 62"})
        messages.expectMessage(QString::fromLatin1(row));

    CBandPassFilterTbl filters;
    filters.Open();
    // Four rows were inserted. The one without a lower limit stays, because its material is a
    // number.
    EXPECT_EQ(filters.GetRecordCount(), 3) << "a row whose material is no number cannot be placed";
    CFrequencyBandArray bands;
    QString refused;
    // Material 1 has a good row of 200 to 800, yet it is refused and the array stays empty, since
    // a partial answer could not be told from a full one.
    EXPECT_FALSE(filters.AddMaterialBands(1, bands, &refused)) << "the row left out may be one of material 1";
    EXPECT_EQ(bands.GetSize(), 0);
    EXPECT_EQ(refused.toStdString(),
              "table [Band Pass Filters] holds \"x\" in column [Material] of row 4, which is not a number");
    // Opened a second time on purpose: the same bad cells must not bring up further boxes.
    filters.Open();

    CPipeDatabaseVelocities velocities;
    QString error;
    // Bad cells do not make the open fail; they count only when a look-up needs them.
    ASSERT_TRUE(velocities.Open(&error)) << error.toStdString();
    QString why;
    // The pipe leads to key 125 and that key to 1250, so good rows still work beside bad ones.
    EXPECT_EQ(velocities.Velocity(2, 62, &why), 1250.0f);
    // The reason names the table where the look-up stopped. Pipe 2, 65 has a good key, 126, so the
    // fault lies one table further on, while pipe 2, 64 has no row at all.
    const struct
    {
        int material;
        int diameter;
        const char* why;
    } missing[] = {
        {2, 63,
         "table [SoundVelocity] holds no value in column [Sound Velocity] of the row of [ID] 2, [Diameter] 63, which "
         "must hold a number"},
        {3, 62,
         "table [SoundVelocity] holds \"100,5\" in column [Sound Velocity] of the row of [ID] 3, [Diameter] 62, "
         "which is not a number"},
        {2, 65,
         "table [Sound Velocity Lookup] holds \"fast\" in column [Meters/Sec] of the row of [ID] 126, which is not a "
         "number"},
        {2, 64, "table [SoundVelocity] holds no row of [ID] 2, [Diameter] 64"},
    };
    for (const auto& row : missing) {
        // Emptied each time, so a reason left from the row before cannot pass for this one.
        why.clear();
        EXPECT_EQ(velocities.Velocity(row.material, row.diameter, &why), std::nullopt);
        EXPECT_EQ(why.toStdString(), row.why);
    }
    // Two boxes for the band table, one for the lookup table and two for the velocity table. The
    // second opening and the failed look-ups add none.
    ASSERT_EQ(messages.shown().size(), 5) << "each row once, however often its table is read";
    for (const auto& shown : messages.shown()) {
        EXPECT_EQ(shown.caption, "Database Exception");
        // The box shows the path in the platform's own form, so the expected path is converted the
        // same way.
        EXPECT_TRUE(shown.text.contains(QDir::toNativeSeparators(file))) << shown.text.toStdString();
    }
    EXPECT_TRUE(messages.shown()[0].text.contains("[Band Pass Filters]"));
    EXPECT_TRUE(messages.shown()[0].text.contains("[Lower BPF]"));
    EXPECT_TRUE(messages.shown()[2].text.contains("\"fast\""));
}

}
