/*
 * Gives a test its own pipe-materials data source and builds small SQLite databases for it. The
 * constructor points ODBCINI at a file in a temporary folder before registering, and the
 * destructor puts the variable back. A word table is installed only where none exists. A database
 * made by MakeDatabase needs no registration, so it can be written before the data source that
 * names it.
 */
#include "PipeDatabaseFixture.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/PipeDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace tw::test {

// The old value is saved before the body overwrites it. A separate flag is needed because qgetenv
// returns an empty array both for an unset variable and for an empty one.
ScopedPipeDatabase::ScopedPipeDatabase(const QString& databaseFile)
    : m_previousOdbcIni(qgetenv("ODBCINI")), m_hadOdbcIni(qEnvironmentVariableIsSet("ODBCINI"))
{
    // Must come before the registration, which would otherwise write to the user's own data-source
    // file.
    qputenv("ODBCINI", QFile::encodeName(DataSourceFile()));
    if (!GetWordTable()) {
        m_words = std::make_unique<CWordTable>(QStringLiteral(TW_PROGRAM_DIR));
        m_words->Load({{QStringLiteral("twhlword"), 0, CAppSettings::kWordCount}});
        SetWordTable(m_words.get());
    }
    QString error;
    EXPECT_TRUE(tw::document::RegisterPipeMaterialsDataSource(databaseFile, &error)) << error.toStdString();
}

ScopedPipeDatabase::~ScopedPipeDatabase()
{
    // Withdraws the table only if it is still the one installed here; a table set since then
    // belongs to someone else.
    if (m_words && GetWordTable() == m_words.get())
        SetWordTable(nullptr);
    if (m_hadOdbcIni)
        qputenv("ODBCINI", m_previousOdbcIni);
    else
        qunsetenv("ODBCINI");
}

QString ScopedPipeDatabase::DefaultDatabaseFile()
{
    return QStringLiteral(TW_PROGRAM_DIR "/PipeMaterials.db");
}

// The names and columns are those the record sets select, and names with spaces or slashes need
// the brackets.
const QStringList kEmptyPipeTables = {
    "CREATE TABLE [MaterialTypes] ([ID] INTEGER, [Description] TEXT)",
    "CREATE TABLE [Diameter Ranges] ([ID] INTEGER, [Diameter Range (Metric)] TEXT, [Diameter Range (Imperial)] TEXT)",
    "CREATE TABLE [SoundVelocity] ([ID] INTEGER, [Diameter] INTEGER, [Sound Velocity] INTEGER)",
    "CREATE TABLE [SoundVelocityImperial] ([ID] INTEGER, [Diameter] INTEGER, [Sound Velocity] INTEGER)",
    "CREATE TABLE [Sound Velocity Lookup] ([ID] INTEGER, [Meters/Sec] INTEGER, [Feet/Sec] INTEGER)",
    "CREATE TABLE [Band Pass Filters] ([Material] INTEGER, [Lower BPF] INTEGER, [Upper BPF] INTEGER)",
};

// Texts beyond ASCII go in as bytes cast to text: the driver refuses a
// statement that holds them.
const QStringList kMaterialsInOtherScripts = kEmptyPipeTables + QStringList{
    // 'Чугун' (cast iron), 'Сталь' (steel), '钢管' (steel pipe).
    "INSERT INTO [MaterialTypes] VALUES (1, 'Steel'), (4, CAST(X'D0A7D183D0B3D183D0BD' AS TEXT)), "
    "(7, CAST(X'D0A1D182D0B0D0BBD18C' AS TEXT)), (2, 'PVC'), (6, 'PVC'), (8, CAST(X'E992A2E7AEA1' AS TEXT))",
    // '150 мм'.
    "INSERT INTO [Diameter Ranges] VALUES (1, '100 mm', '4 in'), (2, CAST(X'31353020D0BCD0BC' AS TEXT), '6 in')",
    "INSERT INTO [SoundVelocity] VALUES (1, 1, 11), (4, 1, 14), (7, 1, 17), (2, 1, 12), (6, 1, 16), (7, 2, 18), "
    "(8, 1, 19)",
    "INSERT INTO [Sound Velocity Lookup] VALUES (11, 1500, 4921), (14, 900, 2953), (17, 1200, 3937), "
    "(12, 400, 1312), (16, 350, 1148), (18, 1150, 3773), (19, 1250, 4101)",
};

void MakeDatabase(const QString& file, const QStringList& statements)
{
    // A named connection keeps this work apart from Qt's default connection.
    const QString name = QStringLiteral("test_maker");
    {
        // The inner block destroys the connection object and its queries before removeDatabase,
        // which Qt requires to happen when nothing uses the connection.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        database.setDatabaseName(QStringLiteral("Driver=SQLite3;Database=") + file);
        ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
        for (const QString& statement : statements) {
            QSqlQuery query(database);
            // A failing statement is reported with its text and the rest still run.
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString() << ": "
                                               << query.lastError().text().toStdString();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}
