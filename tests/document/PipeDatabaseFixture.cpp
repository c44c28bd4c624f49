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

ScopedPipeDatabase::ScopedPipeDatabase(const QString& databaseFile)
    : m_previousOdbcIni(qgetenv("ODBCINI")), m_hadOdbcIni(qEnvironmentVariableIsSet("ODBCINI"))
{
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

const QStringList kEmptyPipeTables = {
    "CREATE TABLE [MaterialTypes] ([ID] INTEGER, [Description] TEXT)",
    "CREATE TABLE [Diameter Ranges] ([ID] INTEGER, [Diameter Range (Metric)] TEXT, [Diameter Range (Imperial)] TEXT)",
    "CREATE TABLE [SoundVelocity] ([ID] INTEGER, [Diameter] INTEGER, [Sound Velocity] INTEGER)",
    "CREATE TABLE [SoundVelocityImperial] ([ID] INTEGER, [Diameter] INTEGER, [Sound Velocity] INTEGER)",
    "CREATE TABLE [Sound Velocity Lookup] ([ID] INTEGER, [Meters/Sec] INTEGER, [Feet/Sec] INTEGER)",
    "CREATE TABLE [Band Pass Filters] ([Material] INTEGER, [Lower BPF] INTEGER, [Upper BPF] INTEGER)",
};

void MakeDatabase(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("test_maker");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        database.setDatabaseName(QStringLiteral("Driver=SQLite3;Database=") + file);
        ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
        for (const QString& statement : statements) {
            QSqlQuery query(database);
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString() << ": "
                                               << query.lastError().text().toStdString();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}
