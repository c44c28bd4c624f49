// The shipped pipe-materials tables with their number columns declared as
// other types, or with cells that hold no number, made from the shipped SQL
// through the real SQLite ODBC driver: the real program's unattended run
// exports the same leaks from them, a cell that is no number costs its row
// alone and is told once, and a pair that needs a row the tables left out
// or lack fails for a cause outside the job, keeping the earlier export.

#include "app/ExitCode.h"
#include "common/AppSettings.h"
#include "document/PipeDatabaseFixture.h"
#include "endtoend/ProgramFolder.h"
#include "fixtures/SqliteWriter.h"
#include "fixtures/SqliteWriterAtWork.h"
#include "platform/settings/MemoryRegistry.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

#include <sqlite3.h>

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

// One row of a table's values and what replaces it ("" to delete it).
struct RowChange
{
    QString table;
    QString row;
    QString replacement;
};

// The shipped statements with rows of the tables' values replaced, every
// column let hold NULL as a user's tables do.
QStringList WithRows(const QList<RowChange>& changes)
{
    QStringList statements = ShippedStatements();
    for (QString& statement : statements) {
        statement.replace(QStringLiteral(" NOT NULL"), QString());
        for (const RowChange& change : changes) {
            if (!statement.startsWith(QStringLiteral("INSERT INTO [%1]").arg(change.table)))
                continue;
            EXPECT_EQ(statement.count(change.row), 1) << change.row.toStdString();
            if (!change.replacement.isEmpty()) {
                statement.replace(change.row, change.replacement);
                continue;
            }
            // The row and the comma before or after it.
            const QRegularExpression deleted(QStringLiteral(",\\s*") + QRegularExpression::escape(change.row) +
                                             QStringLiteral("|") + QRegularExpression::escape(change.row) +
                                             QStringLiteral("\\s*,"));
            statement.replace(deleted, QString());
        }
    }
    return statements;
}

QStringList WithRow(const QString& table, const QString& row, const QString& replacement)
{
    return WithRows({{table, row, replacement}});
}

// The line a cell that is no number gives, once per run: the table, the
// database, the row, the column and what it holds.
QByteArray LeftOutLine(const QString& table, const QString& database, const QString& row, const QString& column,
                       const QString& value)
{
    return QStringLiteral("Tidewhirl: Database Exception: Table %1 of the pipe-materials database \"%2\": the row %3 "
                          "is not used for its column %4, which holds %5 where a whole number from -2147483648 to "
                          "2147483647 belongs.\n")
        .arg(table, database, row, column, value)
        .toUtf8();
}

// The velocity row of ductile iron of 150-200 mm, the T's three pipes
// beyond the join, which names row 129 of the lookup table.
const char kDuctileIron[] = "(3, 63, 129)";
// That row changed by SQL, and by the statements that make the tables.
const char kDuctileIronChange[] =
    "UPDATE [SoundVelocity] SET [Sound Velocity] = 110 WHERE [ID] = 3 AND [Diameter] = 63;";
const char kDuctileIronChanged[] = "(3, 63, 110)";

qint64 FileSize(const QString& file)
{
    return QFileInfo(file).size();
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
                             QByteArray* exported = nullptr, const QString& jobFile = QStringLiteral("demo.twd"))
    {
        return RunWith(name, statements ? MakeDatabaseIn(name, *statements) : QString(), exported, jobFile);
    }

    // The database the statements make in the folder of that name.
    QString MakeDatabaseIn(const QString& name, const QStringList& statements) const
    {
        EXPECT_TRUE(QDir().mkpath(m_program.filePath(name)));
        const QString database = DatabaseIn(name);
        QFile::remove(database);
        tw::test::MakeDatabase(database, statements);
        return database;
    }

    // The run of RunOn on the database as it is (the shipped one when none
    // is named).
    ProgramFolder::Run RunWith(const QString& name, const QString& database, QByteArray* exported = nullptr,
                               const QString& jobFile = QStringLiteral("demo.twd"))
    {
        const QString folder = m_program.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        m_program.WriteSettings(false, database);
        const QString job = folder + QStringLiteral("/job.twd");
        // A run again in the folder finds the earlier run's export.
        QFile::remove(job);
        EXPECT_TRUE(QFile::copy(m_program.filePath(jobFile), job));
        const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
        if (exported)
            *exported = tw::test::ReadWholeFile(folder + QStringLiteral("/job.twt"));
        return run;
    }

    // The demo job with pipes that take their velocities from the tables.
    QString TablesJob() const
    {
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        options.velocitiesFromTables = true;
        QString error;
        EXPECT_TRUE(CDemoJobMaker(options).Write(m_program.filePath(QStringLiteral("tables.twd")), &error))
            << error.toStdString();
        return QStringLiteral("tables.twd");
    }

    QString DatabaseIn(const QString& name) const
    {
        return m_program.filePath(name + QStringLiteral("/PipeMaterials.db"));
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

// A cell that is no number in a row the job does not use (a band of
// copper, material 9) costs that row alone: the run exports what it exports
// from the shipped tables, byte for byte, and the row is one line naming
// the table, the row, the column and the value. The same holds for cells of
// three tables in one run, each its own line.
TEST_F(PipeTableTypes, ACellThatIsNoNumberInARowTheJobDoesNotUseCostsThatRowAlone)
{
    QByteArray shipped;
    ASSERT_EQ(RunOn(QStringLiteral("shipped"), std::nullopt, &shipped).exitCode, kExitDone);
    const QString band = QStringLiteral("Band Pass Filters");
    const QString copperBand = QStringLiteral("(9, 200, 800)");
    const std::pair<const char*, const char*> cells[] = {
        {"NULL", "no value"},       {"''", "\"\""},           {"'abc'", "\"abc\""},
        {"'100,5'", "\"100,5\""}, {"'0x64'", "\"0x64\""},   {"'nan'", "\"nan\""},
        {"'1e10'", "\"10000000000\""},   {"2147483648", "\"2147483648\""}};
    int folder = 0;
    for (const auto& [cell, shown] : cells) {
        SCOPED_TRACE(cell);
        const QString name = QString::number(++folder);
        QByteArray exported;
        const ProgramFolder::Run run =
            RunOn(name, WithRow(band, copperBand, QStringLiteral("(9, 200, %1)").arg(QLatin1String(cell))), &exported);
        EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
        EXPECT_EQ(exported.toStdString(), shipped.toStdString());
        const QByteArray line = LeftOutLine(QStringLiteral("[Band Pass Filters]"), DatabaseIn(name),
                                            QStringLiteral("[Material] 9"), QStringLiteral("[Upper BPF]"),
                                            QLatin1String(shown));
        EXPECT_EQ(run.errors.count(line), 1) << line.toStdString() << run.errors.toStdString();
        EXPECT_EQ(run.errors.count("Tidewhirl: "), 1) << run.errors.toStdString();
    }

    QByteArray exported;
    const ProgramFolder::Run run =
        RunOn(QStringLiteral("three"),
              WithRows({{band, copperBand, QStringLiteral("(9, NULL, 800)")},
                        {QStringLiteral("SoundVelocity"), QStringLiteral("(9, 58, 135)"), QStringLiteral("(9, 58, '')")},
                        {QStringLiteral("Sound Velocity Lookup"), QStringLiteral("(30, 300, 984)"),
                         QStringLiteral("(30, 'slow', 984)")}}),
              &exported);
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), shipped.toStdString());
    const QString database = DatabaseIn(QStringLiteral("three"));
    for (const QByteArray& line :
         {LeftOutLine(QStringLiteral("[Band Pass Filters]"), database, QStringLiteral("[Material] 9"),
                      QStringLiteral("[Lower BPF]"), QStringLiteral("no value")),
          LeftOutLine(QStringLiteral("[SoundVelocity]"), database, QStringLiteral("[ID] 9, [Diameter] 58"),
                      QStringLiteral("[Sound Velocity]"), QStringLiteral("\"\"")),
          LeftOutLine(QStringLiteral("[Sound Velocity Lookup]"), database, QStringLiteral("[ID] 30"),
                      QStringLiteral("[Meters/Sec]"), QStringLiteral("\"slow\""))})
        EXPECT_EQ(run.errors.count(line), 1) << line.toStdString() << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("Tidewhirl: "), 3) << run.errors.toStdString();
}

// A pair whose pipes need a band row the tables left out, or whose
// material's band rows are gone, fails for a cause outside the job: the
// run ends with exit code 4, names the row or the lack with each such pair,
// and leaves the earlier export byte for byte.
TEST_F(PipeTableTypes, BandRowsTheJobNeedsLeftOutOrDeletedKeepTheEarlierExport)
{
    const QString band = QStringLiteral("Band Pass Filters");
    const struct
    {
        const char* name;
        QList<RowChange> changes;
        QByteArray pairLine;
    } causes[] = {
        {"an empty cell in a band of ductile iron",
         {{band, QStringLiteral("(3, 100, 600)"), QStringLiteral("(3, NULL, 600)")}},
         " failed: the pipe-materials database \"%1\" cannot serve the pipes of the path: table [Band Pass Filters] "
         "holds no value in column [Lower BPF] of the row of [Material] 3, which must hold a number\n"},
        {"the bands of ductile iron deleted",
         {{band, QStringLiteral("(3, 100, 600)"), {}}, {band, QStringLiteral("(3, 200, 1200)"), {}}},
         " failed: the pipe-materials database \"%1\" holds no band-pass filter bands for the material of its "
         "pipes\n"},
        // A band row whose material cannot be read may be one of ductile
        // iron's, though it was copper's.
        {"a word as the material of a band row",
         {{band, QStringLiteral("(9, 200, 800)"), QStringLiteral("('copper', 200, 800)")}},
         " failed: the pipe-materials database \"%1\" cannot serve the pipes of the path: table [Band Pass Filters] "
         "holds \"copper\" in column [Material] of row 17, which is not a number\n"},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.name);
        const QString name = QString::fromLatin1(cause.name);
        QByteArray earlier;
        ASSERT_EQ(RunOn(name, WithRows({}), &earlier).exitCode, kExitDone);
        ASSERT_TRUE(earlier.contains("[Leaks]"));
        QByteArray exported;
        const ProgramFolder::Run run = RunOn(name, WithRows(cause.changes), &exported);
        EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
        EXPECT_EQ(exported.toStdString(), earlier.toStdString()) << "the earlier export byte for byte";
        const QByteArray pairLine = QString::fromLatin1(cause.pairLine).arg(DatabaseIn(name)).toUtf8();
        EXPECT_GE(run.errors.count(pairLine), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains("the earlier results in it are kept: pairs of the job failed for a cause "
                                        "outside it"))
            << run.errors.toStdString();
    }
}

// A job whose pipes take their velocities from the tables follows a change
// of their rows, while an empty cell in another velocity row costs that row
// alone; an empty cell in the row its pipes need fails their pairs for a
// cause outside the job, and the earlier export stays.
TEST_F(PipeTableTypes, PipesOfTableVelocitiesFollowTheirRowsAndAnEmptyCellCostsItsRowAlone)
{
    const QString tablesJob = TablesJob();
    const QString velocity = QStringLiteral("SoundVelocity");
    const QString ductile = QLatin1String(kDuctileIron);

    QByteArray shipped;
    ASSERT_EQ(RunOn(QStringLiteral("tables"), WithRows({}), &shipped, tablesJob).exitCode, kExitDone);
    QByteArray changed;
    const ProgramFolder::Run run =
        RunOn(QStringLiteral("tables"),
              WithRows({{velocity, ductile, QStringLiteral("(3, 63, 110)")},
                        {velocity, QStringLiteral("(3, 64, 127)"), QStringLiteral("(3, 64, NULL)")}}),
              &changed, tablesJob);
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_NE(changed, shipped) << "the leaks follow the velocity of the changed row";
    EXPECT_EQ(run.errors.count(LeftOutLine(QStringLiteral("[SoundVelocity]"), DatabaseIn(QStringLiteral("tables")),
                                           QStringLiteral("[ID] 3, [Diameter] 64"), QStringLiteral("[Sound Velocity]"),
                                           QStringLiteral("no value"))),
              1)
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("Tidewhirl: "), 1) << run.errors.toStdString();

    QByteArray kept;
    const ProgramFolder::Run needed = RunOn(
        QStringLiteral("tables"), WithRows({{velocity, ductile, QStringLiteral("(3, 63, NULL)")}}), &kept, tablesJob);
    EXPECT_EQ(needed.exitCode, kExitRunFailed) << needed.errors.toStdString();
    EXPECT_EQ(kept.toStdString(), changed.toStdString()) << "the earlier export byte for byte";
    EXPECT_GE(needed.errors.count(" failed: the pipe-materials database \"" +
                                  DatabaseIn(QStringLiteral("tables")).toUtf8() +
                                  "\" cannot serve the pipes of the path: table [SoundVelocity] holds no value in "
                                  "column [Sound Velocity] of the row of [ID] 3, [Diameter] 63, which must hold a "
                                  "number\n"),
              2)
        << needed.errors.toStdString();
}

// A word in a velocity column is told once as the job opens, naming the
// table, the row, the column and the word; the job's typed velocities do
// not need the row.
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
    EXPECT_EQ(run.errors.count(LeftOutLine(QStringLiteral("[Sound Velocity Lookup]"), DatabaseIn(QStringLiteral("word")),
                                           QStringLiteral("[ID] 148"), QStringLiteral("[Meters/Sec]"),
                                           QStringLiteral("\"fast\""))),
              1)
        << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("Tidewhirl: "), 1) << run.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), shipped.toStdString());
}

// The cell a reader reads is what counts: a word in [Feet/Sec] of the
// lookup row a metric job's pipes need costs them nothing, the same word in
// [Meters/Sec] fails their pairs, keeping the earlier export.
TEST_F(PipeTableTypes, ACellThatIsNoNumberFailsOnlyTheReadersOfItsColumn)
{
    const QString tablesJob = TablesJob();
    const QString lookup = QStringLiteral("Sound Velocity Lookup");
    const QString ductile = QStringLiteral("(129, 1290, 4232)");
    QByteArray shipped;
    ASSERT_EQ(RunOn(QStringLiteral("lookup"), WithRows({}), &shipped, tablesJob).exitCode, kExitDone);
    QByteArray exported;
    const ProgramFolder::Run unread =
        RunOn(QStringLiteral("lookup"), WithRow(lookup, ductile, QStringLiteral("(129, 1290, 'fast')")), &exported,
              tablesJob);
    EXPECT_EQ(unread.exitCode, kExitDone) << unread.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), shipped.toStdString());
    EXPECT_EQ(unread.errors.count("Tidewhirl: "), 1) << "the cell is told: " << unread.errors.toStdString();

    const ProgramFolder::Run read =
        RunOn(QStringLiteral("lookup"), WithRow(lookup, ductile, QStringLiteral("(129, 'fast', 4232)")), &exported,
              tablesJob);
    EXPECT_EQ(read.exitCode, kExitRunFailed) << read.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), shipped.toStdString()) << "the earlier export byte for byte";
    EXPECT_GE(read.errors.count(" failed: the pipe-materials database \"" + DatabaseIn(QStringLiteral("lookup")).toUtf8() +
                                "\" cannot serve the pipes of the path: table [Sound Velocity Lookup] holds \"fast\" in "
                                "column [Meters/Sec] of the row of [ID] 129, which is not a number\n"),
              1)
        << read.errors.toStdString();
}

// A database in WAL mode is read with what its writers committed, though
// the commit is still in the write-ahead log beside it: of a writer that
// keeps the database open, and of one that died after its commit. The run
// exports what a database made with the change exports.
TEST_F(PipeTableTypes, ADatabaseInWalModeIsReadWithWhatItsWritersCommitted)
{
    const QString tablesJob = TablesJob();
    const QString velocity = QStringLiteral("SoundVelocity");
    QByteArray committed;
    ASSERT_EQ(RunOn(QStringLiteral("made"),
                    WithRow(velocity, QLatin1String(kDuctileIron), QLatin1String(kDuctileIronChanged)), &committed,
                    tablesJob)
                  .exitCode,
              kExitDone);
    QByteArray shipped;
    ASSERT_EQ(RunOn(QStringLiteral("shipped"), WithRows({}), &shipped, tablesJob).exitCode, kExitDone);
    ASSERT_NE(committed, shipped) << "the change moves the leaks";
    const QByteArray inWal = QByteArrayLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ") +
                             kDuctileIronChange;

    const QString open = MakeDatabaseIn(QStringLiteral("open"), WithRows({}));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(open).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, inWal.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer);
    ASSERT_GT(FileSize(open + QStringLiteral("-wal")), 0);
    QByteArray exported;
    ProgramFolder::Run run = RunWith(QStringLiteral("open"), open, &exported, tablesJob);
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), committed.toStdString()) << "beside a writer that keeps it open";
    sqlite3_close(writer);

    const QString died = MakeDatabaseIn(QStringLiteral("died"), WithRows({}));
    tw::test::RunSqliteWriterThatDies(died, inWal);
    ASSERT_GT(FileSize(died + QStringLiteral("-wal")), 0);
    run = RunWith(QStringLiteral("died"), died, &exported, tablesJob);
    EXPECT_EQ(run.exitCode, kExitDone) << run.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), committed.toStdString()) << "after a writer that died";
}

// A writer killed amid a change too large for its cache has written part of
// it into the database, and left a hot journal to undo it with. A run, which
// only reads, cannot undo it: it fails saying so and keeps the earlier
// export byte for byte, or reads the database as committed; never what the
// writer left half done.
TEST_F(PipeTableTypes, AWriterKilledAmidItsChangeNeverLeavesItHalfRead)
{
    const QString tablesJob = TablesJob();
    const QString database = MakeDatabaseIn(QStringLiteral("journal"), WithRows({}));
    QByteArray earlier;
    ASSERT_EQ(RunWith(QStringLiteral("journal"), database, &earlier, tablesJob).exitCode, kExitDone);
    const QByteArray before = tw::test::ReadWholeFile(database);
    tw::test::RunSqliteWriterThatDies(database, tw::test::SpilledChange(kDuctileIronChange));
    ASSERT_GT(FileSize(database + QStringLiteral("-journal")), 0);
    ASSERT_NE(tw::test::ReadWholeFile(database), before) << "the change reached the database itself";
    QByteArray exported;
    const ProgramFolder::Run run = RunWith(QStringLiteral("journal"), database, &exported, tablesJob);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(exported.toStdString(), earlier.toStdString());
    if (run.exitCode != kExitDone) {
        EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QFile::encodeName(database) + ": a writer left a change to it unfinished"))
            << run.errors.toStdString();
    }
}

// A writer at work holds the database locked, its change in the journal
// beside it: it is waited for a few seconds, then the run says the database
// is locked, never that a writer left its change unfinished, and fails,
// keeping the earlier export. It never waits for good: the readings after
// the first wait only briefly.
TEST_F(PipeTableTypes, AWriterThatHoldsTheDatabaseIsWaitedForAFewSecondsOnly)
{
    const QString database = MakeDatabaseIn(QStringLiteral("held"), WithRows({}));
    QByteArray earlier;
    ASSERT_EQ(RunWith(QStringLiteral("held"), database, &earlier).exitCode, kExitDone);
    tw::test::SqliteWriterAtWork writer(database);
    ASSERT_TRUE(writer.Run("BEGIN EXCLUSIVE; " + QByteArray(kDuctileIronChange)));
    ASSERT_GT(FileSize(database + QStringLiteral("-journal")), 0);
    QByteArray exported;
    QElapsedTimer took;
    took.start();
    const ProgramFolder::Run run = RunWith(QStringLiteral("held"), database, &exported);
    ASSERT_TRUE(run.finished);
    EXPECT_LT(took.elapsed(), 30000) << "a few seconds, with room for a busy machine";
    EXPECT_EQ(run.exitCode, kExitRunFailed) << run.errors.toStdString();
    EXPECT_EQ(exported.toStdString(), earlier.toStdString());
    EXPECT_TRUE(run.errors.contains("database is locked")) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("unfinished")) << run.errors.toStdString();
}

}
