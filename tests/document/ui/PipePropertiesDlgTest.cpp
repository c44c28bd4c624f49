#include "../PipeDatabaseFixture.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Picture.h"
#include "fixtures/WindowChecks.h"

#include "common/AppSettings.h"
#include "common/WordFile.h"
#include "common/WordTable.h"
#include "document/PipeDatabase.h"
#include "document/ui/PipePropertiesDlg.h"
#include "platform/settings/MemoryRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

using tw::test::ScopedPipeDatabase;

namespace {

class PipePropertiesDlgTest : public ::testing::Test
{
protected:
    PipePropertiesDlgTest()
    {
        settings->lastPipeMaterialId = 2;  // cast iron
        settings->lastPipeDiameterId = 62; // 100-150 mm
        settings->surveySweepPipeLength = 100;
        settings->GetWordTable()->SetString(384, "Enter a length between 0 and 999999.");
        settings->GetWordTable()->SetString(385, "Select a material and a diameter.");
        settings->GetWordTable()->SetString(726, "Enter a sound velocity greater than 0.");
    }
    ~PipePropertiesDlgTest() override { SetAppSettings(nullptr); }

    QStringList Items(const QComboBox* list) const
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        return items;
    }

    // Types the length and presses OK; true when the dialog closed with OK.
    bool OkWithLength(CPipePropertiesDlg& dialog, const QString& length)
    {
        dialog.lengthEdit()->setText(length);
        dialog.OnOK();
        return dialog.result() == QDialog::Accepted;
    }

    void ExpectAnswer(int units, const char* length, const char* velocity, const char* message);

    // The box of a choice the tables of `file` give no velocity for.
    static QString VelocityRefusal(const QString& file, const char* why)
    {
        return "The sound velocity of this material and diameter cannot be taken from the pipe-materials database " +
               file + ": " + why + ".";
    }

    // The program's own word file in place of the few words set above, so
    // that the boxes read as the user reads them.
    void ReadProgramWords()
    {
        CWordTable& words = *settings->GetWordTable();
        ASSERT_EQ(words.ReadWordFile(QStringLiteral(TW_PROGRAM_DIR), QStringLiteral("twhlword"), 0, words.GetCount()),
                  CWordTable::kNoLanguageSelected);
    }

    tw::test::TempFolder folder{true};
    tw::settings::MemoryRegistry registry;
    std::unique_ptr<CAppSettings> settings = CreateAppSettings(registry);
    ScopedPipeDatabase database;
};

TEST_F(PipePropertiesDlgTest, OpensOnTheRememberedMaterialWithItsDatabaseVelocity)
{
    settings->jobMeasurementUnits = 0;
    CPipePropertiesDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());

    const QStringList materials = Items(dialog.materialList());
    QStringList sorted = materials;
    sorted.sort();
    EXPECT_EQ(materials, sorted) << "the material list is sorted";
    EXPECT_EQ(dialog.materialList()->currentText(), "Cast Iron");
    EXPECT_EQ(Items(dialog.diameterList()).first(), "75-100 mm") << "ranges in ascending order";
    EXPECT_EQ(dialog.diameterList()->currentText(), "100-150 mm");
    EXPECT_EQ(dialog.velocityEdit()->text(), "1250.00 mtrs/sec");
    EXPECT_TRUE(dialog.velocityEdit()->isReadOnly());
    EXPECT_TRUE(dialog.fromDatabaseCheck()->isChecked());
    EXPECT_TRUE(dialog.lengthEdit()->text().startsWith("100.00 "));

    // Another diameter of the material gives its velocity.
    dialog.diameterList()->setCurrentText("200-250 mm");
    dialog.OnDiameterChanged();
    EXPECT_EQ(dialog.velocityEdit()->text(), "1210.00 mtrs/sec");
    EXPECT_EQ(dialog.m_diameterId, 64);

    // Another material refills the diameter list with its own ranges.
    dialog.materialList()->setCurrentText("Copper");
    dialog.OnMaterialChanged();
    EXPECT_EQ(Items(dialog.diameterList()), QStringList({"15-25 mm", "25-50 mm", "50-75 mm"}));
    EXPECT_EQ(dialog.velocityEdit()->text(), "1350.00 mtrs/sec");
    EXPECT_EQ(dialog.m_materialId, 9);
}

TEST_F(PipePropertiesDlgTest, LengthsAcceptedAndRefused)
{
    settings->jobMeasurementUnits = 0;
    struct Row {
        const char* length;
        bool accepted;
    } rows[] = {{"0", true}, {"999999", true}, {"-1", false}, {"1000000", false}};
    for (const Row& row : rows) {
        settings->lastPipeMaterialId = 2;
        settings->lastPipeDiameterId = 62;
        CPipePropertiesDlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.diameterList()->setCurrentText("150-200 mm");
        dialog.OnDiameterChanged();
        tw::test::ScriptedMessages messages;
        if (!row.accepted)
            messages.expectMessage("Enter a length between 0 and 999999.");
        EXPECT_EQ(OkWithLength(dialog, row.length), row.accepted) << row.length;
        // The choice is remembered whether or not the dialog closed.
        EXPECT_EQ(settings->lastPipeDiameterId, 63) << row.length;
        EXPECT_EQ(dialog.m_velocity, 1230.0f);
    }
}

TEST_F(PipePropertiesDlgTest, TypedVelocityIsUsedAndMustBePositive)
{
    settings->jobMeasurementUnits = 0;
    struct Row {
        const char* velocity;
        bool accepted;
        float result;
    } rows[] = {{"850", true, 850.0f}, {"912.5 mtrs/sec", true, 912.5f}, {"0", false, 0}, {"-40", false, -40}};
    for (const Row& row : rows) {
        CPipePropertiesDlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        QTest::mouseClick(dialog.fromDatabaseCheck(), Qt::LeftButton);
        EXPECT_FALSE(dialog.fromDatabaseCheck()->isChecked());
        EXPECT_FALSE(dialog.materialList()->isEnabled());
        EXPECT_FALSE(dialog.diameterList()->isEnabled());
        EXPECT_FALSE(dialog.velocityEdit()->isReadOnly());

        dialog.velocityEdit()->setText(row.velocity);
        tw::test::ScriptedMessages messages;
        if (!row.accepted)
            messages.expectMessage("sound velocity greater than 0");
        EXPECT_EQ(OkWithLength(dialog, "50"), row.accepted) << row.velocity;
        EXPECT_EQ(dialog.m_velocity, row.result);
        EXPECT_FALSE(dialog.m_velocityFromDatabase);
    }
}

// A pipe with a velocity of its own shows it, not the database's; setting
// the box shows the database's, and clearing it again brings the pipe's
// back, which OK keeps exactly, not as the shown text rounds it.
TEST_F(PipePropertiesDlgTest, ThePipesOwnVelocityComesBackWhenTheBoxIsClearedAgain)
{
    settings->jobMeasurementUnits = 0;
    CPipePropertiesDlg dialog;
    dialog.m_velocityFromDatabase = false;
    dialog.m_velocity = 1111.237f;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.velocityEdit()->text(), "1111.24 mtrs/sec");
    EXPECT_FALSE(dialog.diameterList()->isEnabled());

    QTest::mouseClick(dialog.fromDatabaseCheck(), Qt::LeftButton);
    EXPECT_EQ(dialog.velocityEdit()->text(), "1250.00 mtrs/sec") << "cast iron, 100-150 mm";
    EXPECT_TRUE(dialog.velocityEdit()->isReadOnly());

    QTest::mouseClick(dialog.fromDatabaseCheck(), Qt::LeftButton);
    EXPECT_EQ(dialog.velocityEdit()->text(), "1111.24 mtrs/sec");
    tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-own-velocity"));
    EXPECT_TRUE(OkWithLength(dialog, "50"));
    EXPECT_EQ(dialog.m_velocity, 1111.237f);
    EXPECT_FALSE(dialog.m_velocityFromDatabase);
}

// Opens the dialog in the units, types the length and, when given, a
// velocity of its own, and presses OK: the dialog must refuse with
// `message`, or close when it is null.
void PipePropertiesDlgTest::ExpectAnswer(int units, const char* length, const char* velocity, const char* message)
{
    settings->jobMeasurementUnits = units;
    CPipePropertiesDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    if (velocity) {
        QTest::mouseClick(dialog.fromDatabaseCheck(), Qt::LeftButton);
        dialog.velocityEdit()->setText(velocity);
    }
    tw::test::ScriptedMessages messages;
    if (message)
        messages.expectMessage(message);
    EXPECT_EQ(OkWithLength(dialog, length), message == nullptr) << length << " " << velocity;
    if (!message) {
        EXPECT_TRUE(std::isfinite(dialog.m_length));
    }
    if (units == 0 && QByteArray(length) == "nan")
        tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-nan"));
}

// What is typed must be a finite number a float holds: no "nan", no
// infinity, no number beyond the float range taken as 0, and a velocity
// must be a normal float above 0 (1e-45 would be a denormal).
TEST_F(PipePropertiesDlgTest, TextsThatAreNoNumbersAreRefused)
{
    constexpr char kNoNumber[] = "Please enter a number.";
    constexpr char kNoVelocity[] = "sound velocity greater than 0";
    // Lengths, the velocity from the database.
    for (const char* length : {"nan", "inf", "-infinity", "1e39", "length", ""})
        ExpectAnswer(0, length, nullptr, kNoNumber);
    for (const char* length : {"nan' 3\"", "12' inf\"", "3.4e38' 1e38\""})
        ExpectAnswer(1, length, nullptr, kNoNumber);
    ExpectAnswer(0, "1e-45", nullptr, nullptr);
    ExpectAnswer(1, "12' \"", nullptr, nullptr);
    // Typed velocities.
    for (const char* velocity : {"nan", "infinity", "1e39", "fast"})
        ExpectAnswer(0, "50", velocity, kNoNumber);
    ExpectAnswer(1, "50", "inf feet/sec", kNoNumber);
    for (const char* velocity : {"1e-45", "1e-38"})
        ExpectAnswer(0, "50", velocity, kNoVelocity);
    ExpectAnswer(0, "50", "1.2e-38", nullptr);
}

TEST_F(PipePropertiesDlgTest, ImperialTextsAndVelocities)
{
    settings->jobMeasurementUnits = 1;
    CPipePropertiesDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.diameterList()->currentText(), "4-6 in");
    EXPECT_EQ(dialog.velocityEdit()->text(), "4101 feet/sec");
    EXPECT_EQ(dialog.lengthEdit()->text(), "100' 0\"");
    EXPECT_TRUE(OkWithLength(dialog, "12' 6\""));
    EXPECT_EQ(dialog.m_length, 12.5f);
    EXPECT_EQ(dialog.m_velocity, 4101.0f);
}

TEST_F(PipePropertiesDlgTest, UnknownRememberedMaterialLeavesNoSelectionAndIsRefused)
{
    settings->lastPipeMaterialId = 99;
    CPipePropertiesDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.materialList()->currentIndex(), -1);
    EXPECT_EQ(dialog.diameterList()->count(), 0);
    tw::test::ScriptedMessages messages;
    messages.expectMessage("Select a material and a diameter.");
    EXPECT_FALSE(OkWithLength(dialog, "10"));
}

TEST_F(PipePropertiesDlgTest, CancelStoresNothing)
{
    CPipePropertiesDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.materialList()->setCurrentText("PVC");
    dialog.OnMaterialChanged();
    dialog.reject();
    EXPECT_EQ(settings->lastPipeMaterialId, 2);
    EXPECT_EQ(settings->lastPipeDiameterId, 62);
}

TEST_F(PipePropertiesDlgTest, DiameterRangesInNumericOrder)
{
    const QString file = folder.filePath("ranges.db");
    tw::test::MakeDatabase(file, tw::test::kEmptyPipeTables + QStringList{
        "INSERT INTO [MaterialTypes] VALUES (1, 'Iron')",
        "INSERT INTO [Diameter Ranges] VALUES (1, '150', '6'), (2, '50', '2'), (3, '100', '4'), (4, '100 mm', '4 in')",
        "INSERT INTO [SoundVelocity] VALUES (1, 1, 10), (1, 2, 10), (1, 3, 10), (1, 4, 10)",
        "INSERT INTO [Sound Velocity Lookup] VALUES (10, 1000, 3281)",
    });
    const ScopedPipeDatabase small(file);
    settings->jobMeasurementUnits = 0;
    settings->lastPipeMaterialId = 1;
    settings->lastPipeDiameterId = 3;
    CPipePropertiesDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    // Of the two ranges read as 100, the later row comes first.
    EXPECT_EQ(Items(dialog.diameterList()), QStringList({"50", "100 mm", "100", "150"}));
    EXPECT_EQ(dialog.diameterList()->currentText(), "100");
}

TEST_F(PipePropertiesDlgTest, MissingDatabaseEndsTheDialogWithCancel)
{
    const QString file = folder.filePath("other.db");
    tw::test::MakeDatabase(file, {"CREATE TABLE [Other] ([ID] INTEGER)"});
    const ScopedPipeDatabase broken(file);
    ReadProgramWords();
    tw::test::ScriptedMessages messages;
    messages.expectMessage("An exception occured whilst opening data sources: ");
    CPipePropertiesDlg dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown()[0].caption, "Database Exception");
}

// A database told missing at start-up is told again when the dialog cannot
// open for it, with the file and why: the dialog never fails without a
// word.
TEST_F(PipePropertiesDlgTest, AMissingDatabaseToldBeforeIsToldAgainWithItsReason)
{
    ReadProgramWords();
    const QString file = folder.filePath("gone.db");
    QString told;
    EXPECT_FALSE(tw::document::RegisterPipeMaterialsDataSource(file, &told));
    EXPECT_TRUE(told.contains(file)) << "told at start-up: " << told.toStdString();
    tw::test::ScriptedMessages messages;
    messages.expectMessage("The pipe properties need the pipe-materials database " + file +
                           ", which could not be read: it does not exist.");
    CPipePropertiesDlg dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(messages.shown().size(), 1);
}

// A choice the tables cannot serve: a lookup cell that holds no number, a
// velocity key with no lookup row, or a velocity row whose key is a word,
// which may be any material's and leaves a material without diameters.
struct UnservedChoice
{
    const char* name;
    QStringList rows;
    int material;
    // The diameter chosen after the dialog opened on the 50; none where the
    // dialog opens on a material whose list is empty.
    const char* chosen;
    // The database's own box as the tables open, where a row is refused.
    const char* toldAtOpen;
    const char* why;
};

// Such a choice shows no velocity, so that none is taken for it: the
// dialog says why as the choice meets it and again at OK, where it stays
// open. The other choices read as ever.
TEST_F(PipePropertiesDlgTest, AChoiceTheTablesCannotServeShowsNoVelocityAndSaysWhy)
{
    ReadProgramWords();
    const UnservedChoice cases[] = {
        {"refused-velocity",
         {"INSERT INTO [SoundVelocity] VALUES (1, 2, 11)",
          "INSERT INTO [Sound Velocity Lookup] VALUES (11, 'fast', 3600)"},
         1, "100", "[Sound Velocity Lookup]",
         "table [Sound Velocity Lookup] holds \"fast\" in column [Meters/Sec] of the row of [ID] 11, which is not a "
         "number"},
        {"no-lookup-row", {"INSERT INTO [SoundVelocity] VALUES (1, 2, 12)"}, 1, "100", nullptr,
         "table [Sound Velocity Lookup] holds no row of [ID] 12"},
        {"word-in-key", {"INSERT INTO [SoundVelocity] VALUES ('Eisen', 1, 10)"}, 2, nullptr, "[SoundVelocity]",
         "table [SoundVelocity] holds \"Eisen\" in column [ID] of row 2, which is not a number"},
    };
    for (const UnservedChoice& row : cases) {
        SCOPED_TRACE(row.name);
        const QString file = folder.filePath(QStringLiteral("%1.db").arg(row.name));
        tw::test::MakeDatabase(file, tw::test::kEmptyPipeTables + QStringList{
            "INSERT INTO [MaterialTypes] VALUES (1, 'Iron'), (2, 'Steel')",
            "INSERT INTO [Diameter Ranges] VALUES (1, '50', '2'), (2, '100', '4')",
            "INSERT INTO [SoundVelocity] VALUES (1, 1, 10)",
            "INSERT INTO [Sound Velocity Lookup] VALUES (10, 1000, 3281)",
        } + row.rows);
        const ScopedPipeDatabase refusing(file);
        settings->jobMeasurementUnits = 0;
        settings->lastPipeMaterialId = row.material;
        settings->lastPipeDiameterId = 1;
        const QString refusal = VelocityRefusal(file, row.why);
        tw::test::ScriptedMessages messages;
        if (row.toldAtOpen)
            messages.expectMessage(row.toldAtOpen);
        if (!row.chosen)
            messages.expectMessage(refusal);
        CPipePropertiesDlg dialog;
        ASSERT_TRUE(dialog.OnInitDialog());
        if (row.chosen) {
            EXPECT_EQ(dialog.velocityEdit()->text(), "1000.00 mtrs/sec");
            messages.expectMessage(refusal);
            dialog.diameterList()->setCurrentText(row.chosen);
            dialog.OnDiameterChanged();
        } else {
            EXPECT_EQ(dialog.diameterList()->count(), 0);
        }
        EXPECT_EQ(dialog.velocityEdit()->text(), "") << "no velocity is shown for it";
        tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-%1").arg(row.name));
        messages.expectMessage(refusal);
        EXPECT_FALSE(OkWithLength(dialog, "10"));
        EXPECT_TRUE(messages.pending().isEmpty());
        if (row.chosen) {
            dialog.diameterList()->setCurrentText("50");
            dialog.OnDiameterChanged();
            EXPECT_EQ(dialog.velocityEdit()->text(), "1000.00 mtrs/sec");
            EXPECT_TRUE(OkWithLength(dialog, "10"));
            EXPECT_EQ(dialog.m_velocity, 1000.0f);
        }
    }
}


// A pipe of the layout whose velocity came from the tables, with a row of
// the shipped database made unreadable or removed.
struct UnservedPipe
{
    const char* name;
    const char* change;
    // The diameter the dialog shows: its number where the tables do not
    // name it.
    const char* shown;
    const char* why;
};

// The pipe's Pipe Properties show its own material and diameter, by its
// number where the tables do not name it, never another, and its own
// velocity; the box says why the tables no longer give it. Neither OK nor
// Cancel changes the pipe unless the user chose another diameter, and
// Cancel after such a choice gives the pipe back as it was.
TEST_F(PipePropertiesDlgTest, APipeWhoseRowTheTablesRefuseOpensOnItsOwnDiameterAndKeepsIt)
{
    ReadProgramWords();
    const UnservedPipe cases[] = {
        {"another-materials-row-refused", "UPDATE [SoundVelocity] SET [ID] = 'Eisen' WHERE [ID] = 3 AND [Diameter] = 63",
         "150-200 mm", "table [SoundVelocity] holds \"Eisen\" in column [ID] of row 24, which is not a number"},
        {"own-row-refused", "UPDATE [SoundVelocity] SET [ID] = 'Eisen' WHERE [ID] = 2 AND [Diameter] = 63",
         "150-200 mm", "table [SoundVelocity] holds \"Eisen\" in column [ID] of row 15, which is not a number"},
        {"own-row-missing", "DELETE FROM [SoundVelocity] WHERE [ID] = 2 AND [Diameter] = 63", "150-200 mm",
         "table [SoundVelocity] holds no row of [ID] 2, [Diameter] 63"},
        {"own-range-missing", "DELETE FROM [Diameter Ranges] WHERE [ID] = 63", "63",
         "table [Diameter Ranges] holds no row of [ID] 63"},
    };
    settings->jobMeasurementUnits = 0;
    for (const UnservedPipe& row : cases) {
        SCOPED_TRACE(row.name);
        const QString file = folder.filePath(QStringLiteral("%1.db").arg(row.name));
        ASSERT_TRUE(QFile::copy(ScopedPipeDatabase::DefaultDatabaseFile(), file));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        tw::test::MakeDatabase(file, {row.change});
        const ScopedPipeDatabase changed(file);
        const QString refusal = VelocityRefusal(file, row.why);
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(ok ? "OK" : "Cancel");
            tw::test::ScriptedMessages messages;
            CPipePropertiesDlg dialog;
            dialog.m_materialId = 2;
            dialog.m_diameterId = 63;
            dialog.m_length = 87.5f;
            dialog.m_velocity = 1230.0f;
            dialog.m_velocityFromDatabase = true;
            // The database's own box of a refused row as the tables open,
            // then the dialog's.
            if (ok && QByteArray(row.why).contains("\"Eisen\""))
                messages.expectMessage("[SoundVelocity]");
            messages.expectMessage(refusal);
            ASSERT_TRUE(dialog.OnInitDialog());
            EXPECT_TRUE(messages.pending().isEmpty());
            EXPECT_EQ(dialog.materialList()->currentText(), "Cast Iron");
            EXPECT_EQ(dialog.diameterList()->currentText(), row.shown);
            EXPECT_EQ(dialog.velocityEdit()->text(), "1230.00 mtrs/sec");
            if (ok) {
                dialog.show();
                tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-%1").arg(row.name));
                EXPECT_TRUE(OkWithLength(dialog, dialog.lengthEdit()->text())) << "no box more";
            } else {
                // Another diameter, which the tables may serve, then Cancel.
                dialog.diameterList()->setCurrentText("200-250 mm");
                dialog.OnDiameterChanged();
                EXPECT_EQ(dialog.m_diameterId, 64);
                dialog.reject();
                EXPECT_EQ(dialog.result(), QDialog::Rejected);
            }
            EXPECT_EQ(dialog.m_materialId, 2);
            EXPECT_EQ(dialog.m_diameterId, 63);
            EXPECT_EQ(dialog.m_length, 87.5f);
            EXPECT_EQ(dialog.m_velocity, 1230.0f);
            EXPECT_TRUE(dialog.m_velocityFromDatabase);
        }
    }
}

// A pipe of the layout the tables cannot serve, as the demo job's pipe 102
// to the join is (Ductile Iron 150-200 mm, 1300 m/s typed), or one whose
// velocity the tables once gave.
struct PipeTheTablesCannotServe
{
    const char* name;
    // The change to the shipped database; none where it stands as shipped.
    const char* change;
    int material;
    bool fromDatabase;
    float velocity;
    const char* materialShown;
    const char* why;
};

// Pipe Properties show the pipe's own material (by its number where the
// tables do not name it), diameter and velocity, and say once why the
// tables cannot serve them: as the dialog opens, or as the box is ticked
// for a typed velocity. OK without another choice keeps the pipe exactly;
// Cancel after other choices gives every value back.
TEST_F(PipePropertiesDlgTest, APipeTheTablesCannotServeIsShownWholeAndKeptExactly)
{
    ReadProgramWords();
    constexpr char kWordKey[] = "UPDATE [SoundVelocity] SET [ID] = 'Eisen' WHERE [ID] = 3 AND [Diameter] = 63";
    constexpr char kWordKeyWhy[] = "table [SoundVelocity] holds \"Eisen\" in column [ID] of row 24, which is not a number";
    constexpr char kNoLookup[] = "DELETE FROM [Sound Velocity Lookup] WHERE [ID] = 129";
    constexpr char kNoLookupWhy[] = "table [Sound Velocity Lookup] holds no row of [ID] 129";
    constexpr char kNoMaterialWhy[] = "table [MaterialTypes] holds no row of [ID] 55";
    const PipeTheTablesCannotServe cases[] = {
        {"word-key-typed", kWordKey, 3, false, 1300.0f, "Ductile Iron", kWordKeyWhy},
        {"word-key-tables", kWordKey, 3, true, 1290.0f, "Ductile Iron", kWordKeyWhy},
        {"material-55-typed", nullptr, 55, false, 999.0f, "55", kNoMaterialWhy},
        {"material-55-tables", nullptr, 55, true, 999.0f, "55", kNoMaterialWhy},
        {"no-lookup-row-typed", kNoLookup, 3, false, 1300.0f, "Ductile Iron", kNoLookupWhy},
        {"no-lookup-row-tables", kNoLookup, 3, true, 1290.0f, "Ductile Iron", kNoLookupWhy},
    };
    settings->jobMeasurementUnits = 0;
    for (const PipeTheTablesCannotServe& row : cases) {
        SCOPED_TRACE(row.name);
        QString file = ScopedPipeDatabase::DefaultDatabaseFile();
        if (row.change) {
            file = folder.filePath(QStringLiteral("%1.db").arg(row.name));
            ASSERT_TRUE(QFile::copy(ScopedPipeDatabase::DefaultDatabaseFile(), file));
            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
            tw::test::MakeDatabase(file, {row.change});
        }
        const ScopedPipeDatabase changed(file);
        const QString refusal = VelocityRefusal(file, row.why);
        const QString velocityText = QStringLiteral("%1 mtrs/sec").arg(double(row.velocity), 0, 'f', 2);
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(ok ? "OK" : "Cancel");
            tw::test::ScriptedMessages messages;
            CPipePropertiesDlg dialog;
            dialog.m_materialId = row.material;
            dialog.m_diameterId = 63;
            dialog.m_length = 140.0f;
            dialog.m_velocity = row.velocity;
            dialog.m_velocityFromDatabase = row.fromDatabase;
            // The database's own box of the refused row, once while the
            // program runs, as the tables open.
            if (ok && std::string_view(row.why) == kWordKeyWhy)
                messages.expectMessage("[SoundVelocity]");
            if (row.fromDatabase)
                messages.expectMessage(refusal);
            ASSERT_TRUE(dialog.OnInitDialog());
            EXPECT_TRUE(messages.pending().isEmpty());
            EXPECT_EQ(dialog.materialList()->currentText(), row.materialShown);
            EXPECT_EQ(dialog.diameterList()->currentText(), "150-200 mm");
            EXPECT_EQ(dialog.velocityEdit()->text(), velocityText);
            if (!row.fromDatabase) {
                messages.expectMessage(refusal);
                QTest::mouseClick(dialog.fromDatabaseCheck(), Qt::LeftButton);
                EXPECT_TRUE(dialog.fromDatabaseCheck()->isChecked());
                EXPECT_TRUE(messages.pending().isEmpty());
                EXPECT_EQ(dialog.diameterList()->currentText(), "150-200 mm");
                EXPECT_EQ(dialog.velocityEdit()->text(), velocityText) << "the pipe's own, not none";
            }
            if (ok) {
                dialog.show();
                tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-unserved-%1").arg(row.name));
                dialog.OnOK();
                EXPECT_EQ(dialog.result(), QDialog::Accepted) << "no box more";
            } else {
                dialog.materialList()->setCurrentText("Copper");
                dialog.OnMaterialChanged();
                dialog.lengthEdit()->setText("10");
                dialog.reject();
                EXPECT_EQ(dialog.result(), QDialog::Rejected);
            }
            EXPECT_EQ(messages.shown().size(), int(!ok || std::string_view(row.why) != kWordKeyWhy ? 1 : 2))
                << "told once";
            EXPECT_EQ(dialog.m_materialId, row.material);
            EXPECT_EQ(dialog.m_diameterId, 63);
            EXPECT_EQ(dialog.m_length, 140.0f);
            EXPECT_EQ(dialog.m_velocity, row.velocity);
            EXPECT_EQ(dialog.m_velocityFromDatabase, row.fromDatabase);
        }
    }
}


// The dialog's texts in a language whose words run longer than the
// English: the program's word file with them in place, written as the
// translator writes a translation and chosen as File > Use This Language
// chooses it.
void WriteLongerWords(const QString& folder)
{
    const QString english = folder + QStringLiteral("/twhlword.eng");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TW_PROGRAM_DIR "/twhlword.eng"), english));
    WordFileContents words = ReadWordFileRecords(english);
    ASSERT_TRUE(words.IsWhole()) << words.damage.toStdString();
    const std::pair<int, QByteArray> longer[] = {
        {206, "Eigenschaften des Rohrabschnitts"},
        {200, "Schallgeschwindigkeit aus der Rohrwerkstoff-Datenbank \xfc" "bernehmen"},
        {491, "Rohrwerkstoff laut Datenbank:"},
        {490, "L\xe4" "nge des Rohrabschnitts:"},
        {493, "Schallgeschwindigkeit im Rohr:"},
        {492, "Nennweitenbereich des Rohrs:"},
        {447, "\xdc" "bernehmen"},
        {448, "Abbrechen, nichts \xe4" "ndern"},
    };
    for (const auto& [number, text] : longer)
        words.records[number].text = text;
    WordFileHeader header;
    BuildWordFileHeader(header, "Deutsch");
    QString error;
    ASSERT_TRUE(WriteWordFile(folder + QStringLiteral("/twhlword.deu"), header, words.records, &error))
        << error.toStdString();
    ASSERT_TRUE(CWordTable::WriteDefaultLanguage(folder, "Deutsch", "deu", &error)) << error.toStdString();
}

// A material of the user's own database whose name is wider than the dialog
// is before it is filled, in English and in a language of longer words:
// the dialog opens as wide as what it shows, the name and every text whole.
TEST_F(PipePropertiesDlgTest, OpensWideEnoughForTheLongestMaterialAndTexts)
{
    const QString file = folder.filePath("own.db");
    tw::test::MakeDatabase(file, tw::test::kEmptyPipeTables + QStringList{
        "INSERT INTO [MaterialTypes] VALUES (1, 'Steel'), (2, 'Polyethylene PE100 SDR11 (blue)')",
        "INSERT INTO [Diameter Ranges] VALUES (1, '90-110 mm', '3-4 in'), (2, '110-160 mm', '4-6 in')",
        "INSERT INTO [SoundVelocity] VALUES (2, 1, 10), (2, 2, 10), (1, 1, 11)",
        "INSERT INTO [Sound Velocity Lookup] VALUES (10, 480, 1575), (11, 1200, 3937)",
    });
    const ScopedPipeDatabase own(file);
    settings->jobMeasurementUnits = 0;
    const struct
    {
        const char* name;
        bool longerWords;
    } languages[] = {{"english", false}, {"longer-words", true}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.name);
        // The language is chosen in the current folder, the test's own.
        if (language.longerWords)
            WriteLongerWords(folder.path());
        CWordTable& words = *settings->GetWordTable();
        ASSERT_EQ(words.ReadWordFile(language.longerWords ? folder.path() : QStringLiteral(TW_PROGRAM_DIR),
                                     QStringLiteral("twhlword"), 0, words.GetCount()),
                  language.longerWords ? CWordTable::kRead : CWordTable::kNoLanguageSelected);
        settings->lastPipeMaterialId = 2;
        settings->lastPipeDiameterId = 2;
        const tw::test::ScriptedMessages noBoxes;
        CPipePropertiesDlg dialog;
        bool inspected = false;
        QTimer::singleShot(0, &dialog, [&] {
            inspected = true;
            tw::test::SettleLayouts();
            EXPECT_EQ(dialog.materialList()->currentText(), "Polyethylene PE100 SDR11 (blue)");
            EXPECT_EQ(dialog.velocityEdit()->text(), "480.00 mtrs/sec");
            if (language.longerWords) {
                EXPECT_EQ(dialog.windowTitle(), "Eigenschaften des Rohrabschnitts");
            }
            const QStringList faults = tw::test::CutListEntries(dialog) + tw::test::CutLabels(dialog) +
                                       tw::test::HiddenButtonTexts(dialog) + tw::test::NarrowFields(dialog);
            EXPECT_EQ(faults.join("; ").toStdString(), "") << dialog.width() << " pixels wide";
            tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-long-material-%1").arg(language.name));
            dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(inspected);
    }
}

// Materials named in a script the job's single-byte texts cannot hold read
// alike there, and two rows may read alike in any script: each entry is its
// own material, whether the dialog opens on it (the remembered one, a pipe's
// own) or the user picks it, and OK gives the pipe its number and velocity.
TEST_F(PipePropertiesDlgTest, EachMaterialIsKnownByItsNumberWhateverItsName)
{
    const QString file = folder.filePath("scripts.db");
    tw::test::MakeDatabase(file, tw::test::kMaterialsInOtherScripts);
    const ScopedPipeDatabase own(file);
    settings->jobMeasurementUnits = 0;
    const QString steel = QString::fromUtf8("\u0421\u0442\u0430\u043b\u044c");
    const QString castIron = QString::fromUtf8("\u0427\u0443\u0433\u0443\u043d");
    const struct
    {
        const char* name;
        int remembered;
        // A pipe's own material, diameter and velocity; none for a new pipe.
        int pipeMaterial;
        int pipeDiameter;
        float pipeVelocity;
        // Steps of the arrow keys in the material list: down, or up when
        // negative.
        int steps;
        QString shown;
        int material;
        int diameter;
        float velocity;
    } cases[] = {
        {"remembered-steel", 7, 0, 0, 0, 0, steel, 7, 1, 1200},
        {"remembered-second-pvc", 6, 0, 0, 0, 0, "PVC", 6, 1, 350},
        {"pipe-of-cast-iron", 1, 4, 1, 900, 0, castIron, 4, 1, 900},
        {"pipe-of-steel-150", 1, 7, 2, 1150, 0, steel, 7, 2, 1150},
        {"picks-steel", 1, 0, 0, 0, 1, steel, 7, 1, 1200},
        {"picks-cast-iron", 1, 0, 0, 0, 2, castIron, 4, 1, 900},
        {"picks-second-pvc", 1, 0, 0, 0, -1, "PVC", 6, 1, 350},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        settings->lastPipeMaterialId = row.remembered;
        settings->lastPipeDiameterId = 1;
        const tw::test::ScriptedMessages noBoxes;
        CPipePropertiesDlg dialog;
        if (row.pipeMaterial != 0) {
            dialog.m_materialId = row.pipeMaterial;
            dialog.m_diameterId = row.pipeDiameter;
            dialog.m_velocity = row.pipeVelocity;
        }
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(tw::test::CutListEntries(dialog).join("; ").toStdString(), "");
            for (int step = 0; step < std::abs(row.steps); ++step)
                QTest::keyClick(dialog.materialList(), row.steps > 0 ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_EQ(dialog.materialList()->currentText(), row.shown);
            EXPECT_EQ(dialog.diameterList()->currentText(),
                      row.diameter == 2 ? QString::fromUtf8("150 \u043c\u043c") : QStringLiteral("100 mm"));
            tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-material-%1").arg(row.name));
            QTest::keyClick(&dialog, Qt::Key_Return);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "OK did not close the dialog";
                dialog.reject();
            }
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_materialId, row.material);
        EXPECT_EQ(dialog.m_diameterId, row.diameter);
        EXPECT_EQ(dialog.m_velocity, row.velocity);
        EXPECT_TRUE(dialog.m_velocityFromDatabase);
        EXPECT_EQ(settings->lastPipeMaterialId, row.material);
    }
}

// A material named longer than the screen is wide: the dialog opens within
// the screen's available area, its buttons in view and nothing scrolling,
// every time it opens (the pipe defaults of the options open the one dialog
// again and again). The list shows the name cut with an ellipsis, and whole
// in its tooltip and in its drop-down, which wraps it.
TEST_F(PipePropertiesDlgTest, AMaterialNamedLongerThanTheScreenKeepsTheDialogOnIt)
{
    QString longName = QStringLiteral("Polyethylene PE100 SDR11");
    for (int part = 1; longName.size() < 230; ++part)
        longName += QStringLiteral(", lined section %1").arg(part);
    longName = longName.left(230) + QStringLiteral(" end");
    ASSERT_EQ(longName.size(), 234);
    const QString file = folder.filePath("long.db");
    tw::test::MakeDatabase(file, tw::test::kEmptyPipeTables + QStringList{
        "INSERT INTO [MaterialTypes] VALUES (1, 'Steel'), (2, '" + longName + "')",
        "INSERT INTO [Diameter Ranges] VALUES (1, '90-110 mm', '3-4 in')",
        "INSERT INTO [SoundVelocity] VALUES (2, 1, 10), (1, 1, 11)",
        "INSERT INTO [Sound Velocity Lookup] VALUES (10, 480, 1575), (11, 1200, 3937)",
    });
    const ScopedPipeDatabase own(file);
    ReadProgramWords();
    settings->jobMeasurementUnits = 0;
    settings->lastPipeMaterialId = 2;
    settings->lastPipeDiameterId = 1;
    const tw::test::ScriptedMessages noBoxes;
    CPipePropertiesDlg dialog;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        bool inspected = false;
        QTimer::singleShot(0, &dialog, [&] {
            inspected = true;
            tw::test::SettleLayouts();
            const QRect room = dialog.screen()->availableGeometry();
            EXPECT_TRUE(room.contains(tw::test::OuterRect(dialog))) << dialog.width() << " pixels wide";
            EXPECT_EQ(tw::test::UnreachableParts(dialog, room).join("; ").toStdString(), "");
            EXPECT_FALSE(tw::test::ShowsScrollBar(dialog));
            EXPECT_EQ((tw::test::CutLabels(dialog) + tw::test::HiddenButtonTexts(dialog)).join("; ").toStdString(),
                      "");

            QComboBox* list = dialog.materialList();
            EXPECT_EQ(list->currentText(), longName);
            QHelpEvent rest(QEvent::ToolTip, list->rect().center(), list->mapToGlobal(list->rect().center()));
            QApplication::sendEvent(list, &rest);
            EXPECT_TRUE(QToolTip::text().contains(longName)) << QToolTip::text().toStdString();

            list->showPopup();
            tw::test::SettleLayouts();
            const QAbstractItemView* entries = list->view();
            const QRect entry = entries->visualRect(entries->currentIndex());
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, entries) + 1;
            const QRect wrapped = entries->fontMetrics().boundingRect(
                entry.adjusted(margin, 0, -margin, 0), Qt::TextWordWrap, longName);
            EXPECT_LE(wrapped.height(), entry.height()) << "the whole name in the drop-down";
            EXPECT_LE(entry.right(), entries->viewport()->width());
            tw::test::SavePicture(*entries->window(), QStringLiteral("dlg-pipe-properties-long-name-list"));
            list->hidePopup();
            tw::test::SavePicture(dialog, QStringLiteral("dlg-pipe-properties-long-name"));
            QTest::keyClick(&dialog, Qt::Key_Return);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "OK did not close the dialog";
                dialog.reject();
            }
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(inspected);
        EXPECT_EQ(dialog.m_materialId, 2);
        EXPECT_EQ(dialog.m_velocity, 480.0f);
    }
}

}
