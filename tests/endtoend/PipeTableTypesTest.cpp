// The shipped pipe-materials tables with their number columns declared as
// other types, made from the shipped SQL through the real SQLite ODBC
// driver: the real program's unattended run exports the same leaks from
// them, and a word in a number column is named where the run tells why a
// pair failed.

#include "app/ExitCode.h"
#include "common/AppSettings.h"
#include "document/PipeDatabaseFixture.h"
#include "endtoend/ProgramFolder.h"
#include "platform/settings/MemoryRegistry.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tw::test::ProgramFolder;

// The shipped script's statements, comments left out.
QStringList ShippedStatements()
{
    QFile script(QStringLiteral(TW_PIPE_MATERIALS_SQL));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
    QString text;
    for (const QByteArray& line : script.readAll().split('\n')) {
        if (!line.trimmed().startsWith("--"))
            text += QString::fromUtf8(line) + u'\n';
    }
    QStringList statements;
    for (const QString& statement : text.split(u';')) {
        if (!statement.trimmed().isEmpty())
            statements.append(statement.trimmed());
    }
    return statements;
}

// Every INTEGER column.
const char kAnyColumn[] = R"((\[[^]]*\]))";
// The columns that hold velocities and frequencies, not ids.
const char kValueColumn[] = R"((\[(?:Meters/Sec|Feet/Sec|Sound Velocity|Lower BPF|Upper BPF)\]))";

// The shipped statements with the INTEGER columns the pattern matches
// declared as `type`.
QStringList Redeclared(const char* column, const char* type)
{
    QStringList statements = ShippedStatements();
    const QRegularExpression declared(QLatin1String(column) + QStringLiteral(" INTEGER\\b"));
    for (QString& statement : statements) {
        if (statement.startsWith(QLatin1String("CREATE TABLE")))
            statement.replace(declared, QStringLiteral("\\1 ") + QLatin1String(type));
    }
    return statements;
}

// The shipped statements with one row of a table's values replaced.
QStringList WithRow(const QString& table, const QString& row, const QString& replacement)
{
    QStringList statements = ShippedStatements();
    for (QString& statement : statements) {
        if (statement.startsWith(QStringLiteral("INSERT INTO [%1]").arg(table))) {
            EXPECT_EQ(statement.count(row), 1) << row.toStdString();
            statement.replace(row, replacement);
        }
    }
    return statements;
}

class PipeTableTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = std::make_unique<CAppSettings>(m_registry);
        m_settings->LoadDefaultsAndConfig();
        SetAppSettings(m_settings.get());
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        QString error;
        ASSERT_TRUE(CDemoJobMaker(options).Write(m_program.filePath(QStringLiteral("demo.twd")), &error))
            << error.toStdString();
    }
    void TearDown() override { SetAppSettings(nullptr); }

    // The demo job's unattended run, in a folder of its own, on the
    // database the statements make (on the shipped one without them); the
    // exported topography file is `exported`.
    ProgramFolder::Run RunOn(const QString& name, const std::optional<QStringList>& statements,
                             QByteArray* exported = nullptr)
    {
        const QString folder = m_program.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        QString database;
        if (statements) {
            database = folder + QStringLiteral("/PipeMaterials.db");
            tw::test::MakeDatabase(database, *statements);
        }
        m_program.WriteSettings(false, database);
        const QString job = folder + QStringLiteral("/job.twd");
        EXPECT_TRUE(QFile::copy(m_program.filePath(QStringLiteral("demo.twd")), job));
        const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
        if (exported)
            *exported = tw::test::ReadWholeFile(folder + QStringLiteral("/job.twt"));
        return run;
    }

    tw::settings::MemoryRegistry m_registry;
    std::unique_ptr<CAppSettings> m_settings;
    ProgramFolder m_program;
};

// Number columns declared REAL, DOUBLE, FLOAT, NUMERIC, DECIMAL or as text
// give the numbers they hold: the run exports what it exports from the
// shipped tables, byte for byte, and says nothing more. With only the
// velocities and bands REAL, the bands were once read as 0 Hz (every
// confidence 0.0, leaks moved); with every column REAL, no material had
// bands and every pair failed.
TEST_F(PipeTableTypes, NumberColumnsOfAnyDeclaredTypeExportWhatTheShippedTablesExport)
{
    QByteArray shipped;
    const ProgramFolder::Run reference = RunOn(QStringLiteral("shipped"), std::nullopt, &shipped);
    ASSERT_EQ(reference.exitCode, kExitDone) << reference.errors.toStdString();
    ASSERT_TRUE(shipped.contains("[Leaks]"));
    const std::pair<const char*, const char*> declarations[] = {
        {kValueColumn, "REAL"}, {kAnyColumn, "REAL"},    {kAnyColumn, "DOUBLE"},        {kAnyColumn, "FLOAT"},
        {kAnyColumn, "NUMERIC"}, {kAnyColumn, "DECIMAL(10,2)"}, {kAnyColumn, "TEXT"}};
    int folder = 0;
    for (const auto& [column, type] : declarations) {
        SCOPED_TRACE(std::string(column) + " " + type);
        QByteArray exported;
        const ProgramFolder::Run run =
            RunOn(QString::number(++folder), Redeclared(column, type), &exported);
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_EQ(run.errors.toStdString(), reference.errors.toStdString());
        EXPECT_EQ(exported.toStdString(), shipped.toStdString());
    }
}

// A word in a band-pass column leaves every pair without its bands: the run
// fails as it does without the database, and each pair's line names the
// table, the column and the word.
TEST_F(PipeTableTypes, AWordInABandPassColumnIsNamedForEveryPair)
{
    const ProgramFolder::Run run = RunOn(QStringLiteral("word"), WithRow(QStringLiteral("Band Pass Filters"),
                                                                        QStringLiteral("(1, 200, 800)"),
                                                                        QStringLiteral("(1, 'low', 800)")));
    EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
    const QByteArray database = QFile::encodeName(m_program.filePath(QStringLiteral("word/PipeMaterials.db")));
    const qsizetype named =
        run.errors.count(" failed: the pipe-materials database \"" + database +
                         "\" could not be read: table [Band Pass Filters] holds \"low\" in column [Lower BPF], "
                         "which is not a number\n");
    EXPECT_GE(named, 2) << run.errors.toStdString();
    EXPECT_EQ(named, run.errors.count("->")) << "every pair with its reason: " << run.errors.toStdString();
}

// A word in a velocity column is told once as the job opens, naming the
// table, the column and the word; the pipes keep the velocities the job was
// saved with, as they do whenever the velocity tables cannot be read.
TEST_F(PipeTableTypes, AWordInAVelocityColumnIsToldAndTheSavedVelocitiesStay)
{
    QByteArray shipped;
    ASSERT_EQ(RunOn(QStringLiteral("shipped"), std::nullopt, &shipped).exitCode, kExitDone);
    QByteArray exported;
    const ProgramFolder::Run run =
        RunOn(QStringLiteral("word"),
              WithRow(QStringLiteral("Sound Velocity Lookup"), QStringLiteral("(148, 1480, 4856)"),
                      QStringLiteral("(148, 'fast', 4856)")),
              &exported);
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("table [Sound Velocity Lookup] holds \"fast\" in column [Meters/Sec], which is not "
                               "a number"),
              1)
        << run.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), shipped.toStdString());
}

}
