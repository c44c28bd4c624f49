#include "platform/odbc/SqliteGuestVfs.h"

#include "platform/odbc/DataSourceInstaller.h"

#include "fixtures/SqliteWriter.h"
#include "fixtures/SqliteWriterAtWork.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <optional>
#include <utility>

namespace {

// A reading's connection as the SQLite driver opens it: read-only, through
// the layer, by the database's URI.
class GuestReading
{
public:
    explicit GuestReading(const QString& database)
    {
        opened = sqlite3_open_v2(tw::odbc::SqliteFileUri(database).toUtf8().constData(), &m_connection,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    ~GuestReading() { sqlite3_close(m_connection); }
    GuestReading(const GuestReading&) = delete;
    GuestReading& operator=(const GuestReading&) = delete;

    // The statement's one number, or SQLite's answer and words.
    std::pair<int, QByteArray> Number(const char* query) const
    {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(m_connection, query, -1, &statement, nullptr);
        if (result == SQLITE_OK)
            result = sqlite3_step(statement);
        const QByteArray number = result == SQLITE_ROW ? QByteArray::number(sqlite3_column_int64(statement, 0))
                                                       : QByteArray(sqlite3_errmsg(m_connection));
        sqlite3_finalize(statement);
        return {result == SQLITE_ROW ? SQLITE_OK : result & 0xff, number};
    }

    sqlite3* get() const { return m_connection; }
    int opened = SQLITE_OK;

private:
    sqlite3* m_connection = nullptr;
};

const QByteArray kDeadWritersRows =
    "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE Rows (Value INTEGER, Bytes BLOB); "
    "INSERT INTO Rows WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
    "SELECT i, randomblob(1000) FROM n;";

// A database in WAL mode whose writer died, leaving 200 rows of a
// kilobyte in its log and no index of the log: no connection holds it.
QString DeadWritersRows(const tw::test::TempFolder& folder)
{
    const QString database = folder.filePath("p.db");
    tw::test::RunSqliteWriterThatDies(database, kDeadWritersRows);
    QFile::remove(database + "-shm");
    return database;
}

}

// Whatever stands at the log, its index, a journal or the database's own
// name, a reading through the layer neither waits on it nor reads it: it
// fails at once and names that file, with why.
TEST(SqliteGuestVfs, NoFileItOpensHoldsTheReading)
{
    const char* const kLink = "Too many levels of symbolic links";
    const struct
    {
        const char* what;
        // The file's name beside the database; empty for the database's own.
        const char* suffix;
        tw::test::UnreadableKind kind;
        const char* reason;
    } cases[] = {
        {"a FIFO at the log", "-wal", tw::test::UnreadableKind::Fifo, "not a regular file"},
        {"a folder at the log", "-wal", tw::test::UnreadableKind::Folder, "not a regular file"},
        {"a link to /dev/zero at the log", "-wal", tw::test::UnreadableKind::DevZero, kLink},
        {"a FIFO at the journal", "-journal", tw::test::UnreadableKind::Fifo, "not a regular file"},
        {"a link to /dev/zero at the journal", "-journal", tw::test::UnreadableKind::DevZero, kLink},
        {"a FIFO at the log's index", "-shm", tw::test::UnreadableKind::Fifo, "not a regular file"},
        {"a FIFO at the database", "", tw::test::UnreadableKind::Fifo, "not a regular file"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const QString database = QFileInfo(folder.path()).canonicalFilePath() + "/p.db";
        const QString suffix = QLatin1String(row.suffix);
        if (suffix == "-wal" || suffix == "-shm")
            tw::test::RunSqliteWriterThatDies(database, kDeadWritersRows);
        else if (suffix == "-journal")
            tw::test::RunSqliteWriterThatDies(database, "CREATE TABLE Rows (Value INTEGER);");
        QFile::remove(database + suffix);
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, database + suffix, 0));
        tw::odbc::SqliteGuestVfs::TakeRefusal();
        const auto read = tw::test::RunWithoutWaitingOn<std::pair<int, QString>>(database + suffix, [&database] {
            const GuestReading reading(database);
            const int result = reading.opened != SQLITE_OK ? reading.opened
                                                           : reading.Number("SELECT count(*) FROM Rows").first;
            return std::pair(result, tw::odbc::SqliteGuestVfs::TakeRefusal());
        });
        ASSERT_TRUE(read) << "waited on it";
        EXPECT_NE(read->first, SQLITE_OK);
        EXPECT_EQ(read->second.toStdString(), (database + suffix + ": " + row.reason).toStdString());
    }
}

// A writer that opens a database no connection held, while a reading
// reads it through its own index of the log, may fold the log into the
// database or begin it anew: no page the reading reads after that is
// taken, and the reading fails as one of a held database.
TEST(SqliteGuestVfs, PagesReadAfterAWriterCameInAreNeverTaken)
{
    const tw::test::TempFolder folder;
    const QString database = DeadWritersRows(folder);
    const GuestReading reading(database);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reading.get(), "SELECT Value FROM Rows ORDER BY rowid", -1, &rows, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
    ASSERT_EQ(sqlite3_column_int(rows, 0), 1);

    tw::test::SqliteWriterAtWork writer(database);
    ASSERT_TRUE(writer.Run("UPDATE Rows SET Value = Value + 1000; PRAGMA wal_checkpoint(TRUNCATE);"));
    ASSERT_EQ(QFileInfo(database + "-wal").size(), 0) << "the log folded into the database";
    int read = 1;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(rows)) == SQLITE_ROW) {
        ++read;
        EXPECT_EQ(sqlite3_column_int(rows, 0), read) << "a row of the writer's state";
    }
    EXPECT_EQ(result & 0xff, SQLITE_BUSY) << sqlite3_errmsg(reading.get());
    EXPECT_LT(read, 200);
    sqlite3_finalize(rows);
}

// The reading's own index of the log, made before a writer came in or to
// be made after, is not the log's: the reading's next statement waits for
// that writer as for one that holds the database, for its whole wait and
// no longer, and fails with SQLite's words for a held database.
TEST(SqliteGuestVfs, AWriterThatCameInIsWaitedForAsOneThatHoldsTheDatabase)
{
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "the log indexed before" : "the log to be indexed");
        const tw::test::TempFolder folder;
        const QString database = DeadWritersRows(folder);
        // A FIFO at the journal stops the first statement once it holds the
        // database's shared lock, before it reads the log.
        if (!indexed) {
            ASSERT_TRUE(tw::test::MakeUnreadableFile(tw::test::UnreadableKind::Fifo, database + "-journal", 0));
        }
        const GuestReading reading(database);
        ASSERT_EQ(reading.Number("PRAGMA busy_timeout = 1000").second, "1000");
        const auto [first, rows] = reading.Number("SELECT count(*) FROM Rows");
        EXPECT_EQ(first, indexed ? SQLITE_OK : SQLITE_IOERR);
        EXPECT_EQ(rows, indexed ? "200" : "disk I/O error");
        QFile::remove(database + "-journal");

        tw::test::SqliteWriterAtWork writer(database);
        ASSERT_TRUE(writer.Run("UPDATE Rows SET Value = Value + 1000;"));
        QElapsedTimer waited;
        waited.start();
        const auto [result, words] = reading.Number("SELECT sum(Value) FROM Rows");
        // SQLite's sleeps: never short of the wait, late on a busy machine.
        EXPECT_GE(waited.elapsed(), 1000);
        EXPECT_EQ(result, SQLITE_BUSY) << words.constData();
        EXPECT_EQ(words, "database is locked");
    }
}
