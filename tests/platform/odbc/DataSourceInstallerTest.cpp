#include "platform/odbc/DataSourceInstaller.h"
#include "platform/odbc/DatabaseException.h"
#include "platform/odbc/RecordSet.h"

#include "fixtures/LongPath.h"
#include "fixtures/SqliteWriter.h"
#include "fixtures/SqliteWriterAtWork.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"
#include "fixtures/UserWithoutRights.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <optional>
#include <sys/file.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("Tidewhirl Pipe Materials");
const QByteArray kSection = "[Tidewhirl Pipe Materials]\nDriver=SQLite3\nDatabase=/jobs/p.db\n";

bool registerDataSource(QString* error)
{
    return tw::odbc::RegisterUserDataSource(kName, QStringLiteral("SQLite3"),
                                            {{QStringLiteral("Database"), QStringLiteral("/jobs/p.db")}}, error);
}

}

// The data source's section takes the place of every old one of its name,
// whatever their case, or goes after everything else; every other line
// stays as it was. A file that holds the data source already is not written
// again.
TEST(DataSourceInstaller, ItsSectionReplacesTheOldOneAndTheRestStays)
{
    const struct
    {
        const char* what;
        std::optional<QByteArray> before;
        QByteArray after;
    } cases[] = {
        {"no file yet", std::nullopt, kSection},
        {"between other sections, and again further on",
         "[Before]\nDriver=Other\n; a comment\n\n[tidewhirl pipe materials]\nDriver=Old\nStale=1\n[After]\nDriver=Other\n"
         "[TIDEWHIRL PIPE MATERIALS]\nX=1\n",
         "[Before]\nDriver=Other\n; a comment\n\n" + kSection + "\n[After]\nDriver=Other\n"},
        {"not there, after a last line without its end", "[Before]\nDriver=Other",
         "[Before]\nDriver=Other\n\n" + kSection},
        {"not there, in a file of CR LF lines", "[Before]\r\nDriver=Other\r\n",
         "[Before]\r\nDriver=Other\r\n\r\n[Tidewhirl Pipe Materials]\r\nDriver=SQLite3\r\nDatabase=/jobs/p.db\r\n"},
        {"first, after a byte-order mark", "\xef\xbb\xbf[Tidewhirl Pipe Materials]\nDriver=Old\n\n[After]\nX=1\n",
         "\xef\xbb\xbf" + kSection + "\n[After]\nX=1\n"},
        {"there already, after a stray first line", "stray line\n" + kSection, "stray line\n" + kSection},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const QString file = folder.filePath("odbc.ini");
        if (row.before)
            folder.write("odbc.ini", *row.before);
        qputenv("ODBCINI", QFile::encodeName(file));
        QString error;
        EXPECT_TRUE(registerDataSource(&error)) << error.toStdString();
        EXPECT_EQ(folder.read("odbc.ini"), row.after);
        const std::optional<tw::test::FileStamp> written = tw::test::StampOf(file);
        EXPECT_TRUE(registerDataSource(&error)) << error.toStdString();
        EXPECT_EQ(tw::test::StampOf(file), written) << "written again";
        qunsetenv("ODBCINI");
    }
}

// A file that holds the data source already is only read: no lock is taken,
// so a folder where no lock file can be made is no failure.
TEST(DataSourceInstaller, AFileHoldingTheDataSourceIsNotLocked)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(tw::test::OpenToUserWithoutRights(folder.path()));
    folder.write("odbc.ini", "[Other]\nDriver=X\n\n" + kSection);
    const QString file = folder.filePath("odbc.ini");
    const std::optional<QByteArray> outcome = tw::test::RunAsUserWithoutRights([&file] {
        qputenv("ODBCINI", QFile::encodeName(file));
        QString error;
        return registerDataSource(&error) ? QByteArray("registered") : error.toUtf8();
    });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, "registered");
    EXPECT_FALSE(QFileInfo::exists(file + ".lck"));
}

// A lock another program keeps is waited for a few seconds: the file stays
// as it was, the reason is one line naming it, and the suite's connection
// holds all the same.
TEST(DataSourceInstaller, ALockHeldByAnotherProgramIsOneReason)
{
    tw::test::TempFolder folder;
    const QString file = folder.filePath("odbc.ini");
    folder.write("odbc.ini", "[Other]\nDriver=X\n");
    qputenv("ODBCINI", QFile::encodeName(file));
    const int held = ::open(QFile::encodeName(file + ".lck").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    QString error;
    EXPECT_FALSE(registerDataSource(&error));
    EXPECT_EQ(error, file + ": another program has held its lock (odbc.ini.lck) for more than 5 seconds");
    EXPECT_EQ(folder.read("odbc.ini"), "[Other]\nDriver=X\n");
    EXPECT_EQ(tw::odbc::DataSourceConnection(kName),
              "DRIVER={SQLite3};Database=file:///jobs/p.db?mode=ro&vfs=twguest;Timeout=3000");
    ::close(held);
    qunsetenv("ODBCINI");
}

namespace {

// A database of one number, made by SQLite itself at the path's very bytes.
void MakeNumberDatabase(const QString& file, int number)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &database,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK)
        << file.toStdString();
    const QByteArray statements = "CREATE TABLE Numbers (Value INTEGER); INSERT INTO Numbers VALUES (" +
                                  QByteArray::number(number) + ");";
    EXPECT_EQ(sqlite3_exec(database, statements.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
}

// Runs the statements on the database as a writer that closes it again.
void RunNumberStatements(const QString& file, const QByteArray& statements)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, statements.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(database);
    sqlite3_close(database);
}

class NumberSet : public tw::odbc::RecordSet
{
public:
    QString GetDefaultConnect() const override { return "ODBC;DSN=" + kName + ";UID=user;PWD={a;b};"; }
    QString GetDefaultSQL() const override { return QStringLiteral("[Numbers]"); }
    int value = 0;

protected:
    QStringList BoundColumns() const override { return {QStringLiteral("[Value]")}; }
    void DoFieldExchange(const QVariantList& row) override { value = row.value(0).toInt(); }
};

int ReadNumber()
{
    NumberSet set;
    set.Open();
    return set.value;
}

}

// The record sets read the database this process registered last: not the
// one the data-source file names now (another program changed it), nor one
// the ODBC library read before.
TEST(DataSourceInstaller, RecordSetsReadTheDatabaseRegisteredLast)
{
    tw::test::TempFolder folder;
    const QString first = folder.filePath("first.db");
    const QString second = folder.filePath("second; b=c}.db");
    const QString other = folder.filePath("other.db");
    MakeNumberDatabase(first, 1);
    MakeNumberDatabase(other, 3);
    qputenv("ODBCINI", QFile::encodeName(folder.filePath("odbc.ini")));
    const auto registerFor = [](const QString& database) {
        QString error;
        EXPECT_TRUE(tw::odbc::RegisterUserDataSource(kName, QStringLiteral("SQLite3"),
                                                     {{QStringLiteral("Database"), database},
                                                      {QStringLiteral("NoCreat"), QStringLiteral("1")}},
                                                     &error))
            << error.toStdString();
    };
    registerFor(first);
    EXPECT_EQ(ReadNumber(), 1);
    folder.write("odbc.ini", "[" + kName.toUtf8() + "]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(other) + '\n');
    EXPECT_EQ(ReadNumber(), 1);
    const QString plainSecond = folder.filePath("second b=c}.db");
    MakeNumberDatabase(plainSecond, 2);
    registerFor(plainSecond);
    EXPECT_EQ(ReadNumber(), 2);
    MakeNumberDatabase(second, 4);
    registerFor(second);
    EXPECT_EQ(ReadNumber(), 4);
    qunsetenv("ODBCINI");
}

// The record sets read the database as SQLite reads it, through its
// write-ahead log and journal: a commit a writer keeps in the log, or left
// there as it died, is read; a change a writer killed amid it left half in
// the database is never read, but refused naming the database, or undone.
TEST(DataSourceInstaller, RecordSetsReadWhatWritersCommittedAndNothingHalfDone)
{
    tw::test::TempFolder folder;
    qputenv("ODBCINI", QFile::encodeName(folder.filePath("odbc.ini")));
    const auto registerFor = [](const QString& database) {
        QString error;
        EXPECT_TRUE(tw::odbc::RegisterUserDataSource(kName, QStringLiteral("SQLite3"),
                                                     {{QStringLiteral("Database"), database}}, &error))
            << error.toStdString();
    };
    const QByteArray inWal = "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ";

    const QString open = folder.filePath("open.db");
    MakeNumberDatabase(open, 1);
    registerFor(open);
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(open).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, (inWal + "UPDATE Numbers SET Value = 2;").constData(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(ReadNumber(), 2) << "beside a writer that keeps it open";
    sqlite3_close(writer);

    const QString died = folder.filePath("died.db");
    MakeNumberDatabase(died, 1);
    registerFor(died);
    tw::test::RunSqliteWriterThatDies(died, inWal + "UPDATE Numbers SET Value = 3;");
    ASSERT_GT(QFileInfo(died + "-wal").size(), 0);
    EXPECT_EQ(ReadNumber(), 3) << "after a writer that died";

    const QString half = folder.filePath("half.db");
    MakeNumberDatabase(half, 1);
    registerFor(half);
    tw::test::RunSqliteWriterThatDies(half, tw::test::SpilledChange("UPDATE Numbers SET Value = 4;"));
    ASSERT_GT(QFileInfo(half + "-journal").size(), 0);
    try {
        EXPECT_EQ(ReadNumber(), 1);
    } catch (const tw::odbc::DatabaseException& exception) {
        EXPECT_TRUE(exception.GetErrorMessage().startsWith(half + ": a writer left a change to it unfinished"))
            << exception.GetErrorMessage().toStdString();
    }
    qunsetenv("ODBCINI");
}

namespace {

void RegisterNumberDatabase(const QString& database)
{
    QString error;
    EXPECT_TRUE(tw::odbc::RegisterUserDataSource(kName, QStringLiteral("SQLite3"),
                                                 {{QStringLiteral("Database"), database}}, &error))
        << error.toStdString();
}

const QByteArray kInWal = "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; ";

// Each file in the folder with its size, mode, owner and a digest of its
// bytes, one per line.
std::string FolderAsFound(const QString& folder)
{
    std::string found;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
        found += QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg(file.fileName())
                     .arg(file.size())
                     .arg(QFile::permissions(file.filePath()).toInt(), 0, 16)
                     .arg(file.ownerId())
                     .arg(QCryptographicHash::hash(tw::test::ReadWholeFile(file.filePath()), QCryptographicHash::Sha256)
                              .toHex())
                     .toStdString();
    return found;
}

// The files opened, opened to be written or made in the watched folders
// from the moment this is made, as "opened <path>", "opened to write
// <path>" (told as a file opened for writing is closed) and "made <path>",
// as the kernel tells them.
class FileAccesses
{
public:
    explicit FileAccesses(const QStringList& folders) : m_queue(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString& folder : folders)
            m_folders[::inotify_add_watch(m_queue, QFile::encodeName(folder).constData(),
                                          IN_OPEN | IN_CREATE | IN_CLOSE_WRITE)] = folder;
    }
    ~FileAccesses() { ::close(m_queue); }
    FileAccesses(const FileAccesses&) = delete;
    FileAccesses& operator=(const FileAccesses&) = delete;

    // Waits for the kernel to tell `event` (as Take names it), a minute at
    // most; what it told before is taken with it.
    bool WaitFor(const std::string& event)
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            pollfd told {m_queue, POLLIN, 0};
            if (::poll(&told, 1, int(deadline.remainingTime())) > 0 && Take().contains(event))
                return true;
        }
        return false;
    }

    std::set<std::string> Take()
    {
        std::set<std::string> seen;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t length; (length = ::read(m_queue, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // The folder itself opened (to be listed) is no file.
                if (event->len > 0)
                    seen.insert((QLatin1String(event->mask & IN_CREATE        ? "made "
                                               : event->mask & IN_CLOSE_WRITE ? "opened to write "
                                                                              : "opened ") +
                                 m_folders.value(event->wd) + u'/' + QFile::decodeName(event->name))
                                    .toStdString());
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int m_queue;
    QMap<int, QString> m_folders;
};

// How long this thread has waited for a processor, in milliseconds, as the
// kernel counts it (0 where it does not): what a busy machine adds to a
// wait that is the thread's own sleeps.
qint64 WaitedForAProcessorMs()
{
    QFile counts(QStringLiteral("/proc/thread-self/schedstat"));
    if (!counts.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = counts.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() / 1000000 : 0;
}

// Whether the thread of this process `thread` comes to sleep, a minute at
// most.
bool WaitsAsleep(pid_t thread)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
        // The state follows the command's name, which ends with ')'.
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().split(')').value(1).trimmed().startsWith('S'))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A database of the number 1 in a test's own folder, the registered data
// source's, with the folder's data-source file.
struct RegisteredNumberDatabase
{
    RegisteredNumberDatabase()
    {
        qputenv("ODBCINI", QFile::encodeName(folder.filePath("odbc.ini")));
        MakeNumberDatabase(path, 1);
        RegisterNumberDatabase(path);
    }
    ~RegisteredNumberDatabase() { qunsetenv("ODBCINI"); }
    RegisteredNumberDatabase(const RegisteredNumberDatabase&) = delete;
    RegisteredNumberDatabase& operator=(const RegisteredNumberDatabase&) = delete;

    tw::test::TempFolder folder;
    const QString path = folder.filePath("p.db");
};

// What a reading of the registered database gives: its number, or the
// reason it failed.
QByteArray NumberOrReason()
{
    try {
        return QByteArray::number(ReadNumber());
    } catch (const tw::odbc::DatabaseException& exception) {
        return exception.GetErrorMessage().toUtf8();
    }
}

}

// A reading leaves the database's folder as it found it, whatever state a
// database in WAL mode is in, and reads what was committed: its write-ahead
// log and the log's index are never made, nor removed. So it reads the
// database in a folder the user may not write too; as the superuser, the
// reading is another user's, for whom the folder is closed.
TEST(DataSourceInstaller, AReadingLeavesTheFolderAsFoundAndReadsWhatWasCommitted)
{
    struct Case
    {
        const char* name;
        QByteArray writerThatDies;
        const char* removed;
        int committed;
    } cases[] = {
        {"rollback journal", {}, nullptr, 1},
        {"WAL, closed cleanly", kInWal, nullptr, 1},
        {"WAL, a commit of a writer that died", kInWal + "UPDATE Numbers SET Value = 2;", nullptr, 2},
        {"WAL, a commit in a log without its index", kInWal + "UPDATE Numbers SET Value = 2;", "-shm", 2},
        {"WAL, an index without its log", kInWal + "UPDATE Numbers SET Value = 2;", "-wal", 1},
    };
    for (const bool writable : {true, false}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (writable ? "" : ", in a folder the user may not write"));
            tw::test::TempFolder folder;
            qputenv("ODBCINI", QFile::encodeName(folder.filePath("odbc.ini")));
            ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("data")));
            const QString data = folder.filePath("data");
            const QString database = data + QStringLiteral("/p.db");
            MakeNumberDatabase(database, 1);
            if (row.writerThatDies.isEmpty())
                RunNumberStatements(database, "");
            else if (row.writerThatDies == kInWal)
                RunNumberStatements(database, kInWal);
            else
                tw::test::RunSqliteWriterThatDies(database, row.writerThatDies);
            if (row.removed)
                QFile::remove(database + QLatin1String(row.removed));
            RegisterNumberDatabase(database);
            ASSERT_TRUE(tw::test::OpenToUserWithoutRights(folder.path()));
            QFile::setPermissions(data, writable ? QFileDevice::Permissions(0x7755) : QFileDevice::Permissions(0x5555));
            const std::string before = FolderAsFound(data);
            const std::optional<QByteArray> read = writable ? std::optional<QByteArray>(NumberOrReason())
                                                            : tw::test::RunAsUserWithoutRights(NumberOrReason);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->toStdString(), std::to_string(row.committed));
            EXPECT_EQ(FolderAsFound(data), before);
            QFile::setPermissions(data, QFileDevice::Permissions(0x7700));
        }
    }
    qunsetenv("ODBCINI");
}

// As the superuser, a reading of another user's database, whose writer
// died leaving its log and the log's index as the superuser's, gives no
// file another owner.
TEST(DataSourceInstaller, TheSuperusersReadingGivesNoFileAnotherOwner)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const RegisteredNumberDatabase database;
    tw::test::RunSqliteWriterThatDies(database.path, kInWal + "UPDATE Numbers SET Value = 2;");
    ASSERT_TRUE(tw::test::GiveToUserWithoutRights(database.path));
    const std::string before = FolderAsFound(database.folder.path());
    EXPECT_EQ(NumberOrReason(), "2");
    EXPECT_EQ(FolderAsFound(database.folder.path()), before);
}

// A database in WAL mode that its owner keeps in a folder open to others:
// another user's reading makes nothing beside it that would keep the owner
// from writing it afterwards.
TEST(DataSourceInstaller, AnotherUsersReadingLeavesTheOwnerFreeToWrite)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    tw::test::TempFolder folder;
    qputenv("ODBCINI", QFile::encodeName(folder.filePath("odbc.ini")));
    ASSERT_TRUE(tw::test::OpenToUserWithoutRights(folder.path()));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("shared")));
    const QString shared = folder.filePath("shared");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString database = shared + QStringLiteral("/p.db");
    MakeNumberDatabase(database, 1);
    RunNumberStatements(database, kInWal);
    ASSERT_TRUE(tw::test::GiveToUserWithoutRights(database));
    RegisterNumberDatabase(database);
    const std::string before = FolderAsFound(shared);
    // A user of the system's other than the owner.
    constexpr uid_t kReader = tw::test::kUserWithoutRights - 1;
    const std::optional<QByteArray> read = tw::test::RunAsUser(kReader, kReader, NumberOrReason);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toStdString(), "1");
    EXPECT_EQ(FolderAsFound(shared), before);
    const std::optional<QByteArray> written = tw::test::RunAsUserWithoutRights([&database] {
        sqlite3* owner = nullptr;
        sqlite3_open(QFile::encodeName(database).constData(), &owner);
        const int result = sqlite3_exec(owner, "UPDATE Numbers SET Value = 2;", nullptr, nullptr, nullptr);
        const QByteArray outcome = result == SQLITE_OK ? QByteArray("written") : QByteArray(sqlite3_errmsg(owner));
        sqlite3_close(owner);
        return outcome;
    });
    ASSERT_TRUE(written);
    EXPECT_EQ(written->toStdString(), "written");
    qunsetenv("ODBCINI");
}

// A writer at work holds the database: a reading waits for it about three
// seconds in all, connection and statement together, and then says that
// the database is locked, never that a change was left unfinished, though
// the writer's journal beside it holds its change. The readings soon after
// wait only briefly, until one gets through: a writer's short change after
// that is waited for again.
TEST(DataSourceInstaller, AWriterAtWorkIsWaitedForAndToldAsOneThatHoldsTheDatabase)
{
    const RegisteredNumberDatabase database;
    tw::test::SqliteWriterAtWork writer(database.path);
    ASSERT_TRUE(writer.Run("BEGIN EXCLUSIVE; UPDATE Numbers SET Value = 2;"));
    ASSERT_GT(QFileInfo(database.path + "-journal").size(), 0);
    QElapsedTimer waited;
    waited.start();
    const qint64 queuedBefore = WaitedForAProcessorMs();
    const QByteArray held = NumberOrReason();
    // The wait is SQLite's sleeps: never short, late by the time a busy
    // machine kept the reading from a processor; twice the wait would be
    // the connection's and the statement's.
    EXPECT_GE(waited.elapsed(), 2900);
    EXPECT_LT(waited.elapsed() - (WaitedForAProcessorMs() - queuedBefore), 5500);
    EXPECT_TRUE(held.contains("database is locked")) << held.constData();
    EXPECT_FALSE(held.contains("unfinished")) << held.constData();
    EXPECT_EQ(tw::odbc::DataSourceBusyWaitMs(kName), 100);
    waited.restart();
    EXPECT_TRUE(NumberOrReason().contains("database is locked"));
    EXPECT_LT(waited.elapsed(), 2900) << "held still: a brief wait";

    ASSERT_TRUE(writer.Run("COMMIT;"));
    EXPECT_EQ(NumberOrReason(), "2");
    EXPECT_EQ(tw::odbc::DataSourceBusyWaitMs(kName), 3000);
    ASSERT_TRUE(writer.Run("BEGIN EXCLUSIVE; UPDATE Numbers SET Value = 3;"));
    FileAccesses accesses({database.folder.path()});
    std::optional<QByteArray> during;
    std::atomic<pid_t> readingThread = 0;
    std::thread reading([&during, &readingThread] {
        readingThread = ::gettid();
        during = NumberOrReason();
    });
    // The change ends once the reading has opened the database and waits.
    const bool waiting = accesses.WaitFor("opened " + database.path.toStdString()) && WaitsAsleep(readingThread);
    ASSERT_TRUE(writer.Run("COMMIT;"));
    reading.join();
    EXPECT_TRUE(waiting) << "the reading never waited on the change";
    EXPECT_EQ(during, "3");
}

// A journal kept beside the database between changes (journal_mode PERSIST)
// is no sign of a writer that died: a reading that fails for another reason
// says that reason alone.
TEST(DataSourceInstaller, AKeptJournalIsNoUnfinishedChange)
{
    const RegisteredNumberDatabase database;
    RunNumberStatements(database.path, "PRAGMA journal_mode = PERSIST; ALTER TABLE Numbers RENAME TO Others;");
    ASSERT_GT(QFileInfo(database.path + "-journal").size(), 0);
    const QByteArray reason = NumberOrReason();
    EXPECT_TRUE(reason.contains("no such table")) << reason.constData();
    EXPECT_FALSE(reason.contains("journal")) << reason.constData();
}

// A file beside the database that the reader may not read stops the
// reading, named with the system's answer: never told as a change a writer
// left unfinished, nor as the database, which the reader may read. As the
// superuser, the reading is another user's.
TEST(DataSourceInstaller, AFileBesideTheDatabaseTheReaderMayNotReadIsNamed)
{
    const struct
    {
        const char* what;
        QByteArray writerThatDies;
        const char* removed;
        const char* unreadable;
    } cases[] = {
        {"a journal kept between changes", {}, nullptr, "-journal"},
        {"a log without its index", kInWal + "UPDATE Numbers SET Value = 2;", "-shm", "-wal"},
        {"a log beside its index", kInWal + "UPDATE Numbers SET Value = 2;", nullptr, "-wal"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const RegisteredNumberDatabase database;
        if (row.writerThatDies.isEmpty())
            RunNumberStatements(database.path, "PRAGMA journal_mode = PERSIST; UPDATE Numbers SET Value = 2;");
        else
            tw::test::RunSqliteWriterThatDies(database.path, row.writerThatDies);
        if (row.removed)
            QFile::remove(database.path + row.removed);
        const QString unreadable = QFileInfo(database.path).canonicalFilePath() + row.unreadable;
        // Its owner's, who alone may read it, once the mode is theirs again.
        ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);
        ASSERT_TRUE(tw::test::OpenToUserWithoutRights(database.folder.path()));
        const std::optional<QByteArray> read = tw::test::RunAsUserWithoutRights(NumberOrReason);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toStdString(), (unreadable + ": Permission denied").toStdString());
    }
}

// A database in WAL mode whose writer died, leaving a large log and no
// index of it: a writer that opens it while a reading indexes the log
// holds it for that reading, which waits for it as for a writer at work,
// for its wait and no longer, and fails with SQLite's words.
TEST(DataSourceInstaller, AWriterThatComesWhileTheLogIsIndexedHoldsTheDatabase)
{
    const RegisteredNumberDatabase database;
    // 64 MB of pages: indexing them takes far longer than a writer's coming.
    tw::test::RunSqliteWriterThatDies(
        database.path, kInWal + "UPDATE Numbers SET Value = 2; CREATE TABLE Filler (Bytes BLOB); INSERT INTO Filler "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 16000) "
                                "SELECT zeroblob(4000) FROM n;");
    QFile::remove(database.path + "-shm");
    ASSERT_GT(QFileInfo(database.path + "-wal").size(), 64000000);
    FileAccesses accesses({database.folder.path()});
    std::optional<QByteArray> outcome;
    qint64 tookMs = 0;
    std::thread reading([&outcome, &tookMs] {
        QElapsedTimer took;
        took.start();
        outcome = NumberOrReason();
        tookMs = took.elapsed();
    });
    // The reading opens the log just before it indexes it.
    const bool indexing = accesses.WaitFor("opened " + (database.path + "-wal").toStdString());
    sqlite3* writer = nullptr;
    sqlite3_open(QFile::encodeName(database.path).constData(), &writer);
    const int written = sqlite3_exec(writer, "UPDATE Numbers SET Value = 3;", nullptr, nullptr, nullptr);
    reading.join();
    sqlite3_close(writer);
    EXPECT_TRUE(indexing);
    EXPECT_EQ(written, SQLITE_OK);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->contains("database is locked")) << outcome->constData();
    // The wait is 3 s; SQLite's own retries of an index that another
    // connection rebuilds end after 10 s, with "locking protocol".
    EXPECT_LT(tookMs, 15000);
}

namespace {

// Links to one database at every name a cut of `file`'s path would name
// below `top`: each shorter name of each of its folders, and of the file
// itself. Each is removed again with this, whatever bytes its name ends in.
class Decoys
{
public:
    Decoys(const QString& top, const QString& file, const QString& database)
    {
        const QByteArray path = QFile::encodeName(file);
        for (qsizetype end = QFile::encodeName(top).size() + 2; end < path.size(); ++end) {
            if (path[end - 1] == '/' || path[end] == '/')
                continue;
            m_names.append(path.left(end));
            EXPECT_EQ(::link(QFile::encodeName(database).constData(), m_names.last().constData()), 0)
                << m_names.last().constData();
        }
    }
    ~Decoys()
    {
        for (const QByteArray& name : m_names)
            ::unlink(name.constData());
    }
    Decoys(const Decoys&) = delete;
    Decoys& operator=(const Decoys&) = delete;

private:
    QList<QByteArray> m_names;
};

// The folders from `top` down to the one holding `file`.
QStringList FoldersDownTo(const QString& top, const QString& file)
{
    QStringList folders = {top};
    for (QString folder = QFileInfo(file).path(); folder != top; folder = QFileInfo(folder).path())
        folders.insert(1, folder);
    return folders;
}

}

// Whatever bytes the database's path holds, the record sets read that
// database, read-only, registered under its name in any case, and open nor
// make any other file: not a database of the same name in the working
// folder, not the part of the path before a ';' or a NUL byte in its wide
// form, not one at any shorter name a cut of the path would name. The
// SQLite driver takes 511 bytes of the read-only URI, and SQLite opens a
// path of 504 bytes with its links followed: a path beyond either is
// refused with its name, and nothing is opened or made.
TEST(DataSourceInstaller, RecordSetsReadTheDatabaseOfAnyPath)
{
    const QString longFolder = QString(240, u'l') + u'/' + QString(240, u'o') + u'/' + QString(240, u'n') + u'/' +
                               QString(240, u'g');
    const QString cyrillic = QStringLiteral("Трубопроводы");
    const QString chinese = QStringLiteral("管道材料数据库");
    const QString blanks = QStringLiteral("pipe jobs ");
    const QString materials = QStringLiteral("PipeMaterials.db");
    const struct
    {
        const char* what;
        // The folder, or with `bytes` the letters it is made of.
        QString folder;
        QString file;
        // The whole path's length in bytes; 0 for the folder as it is.
        qsizetype bytes;
        bool reads;
        // Named through a link onto its folder: `bytes` is its length with
        // the link followed.
        bool linked = false;
    } cases[] = {
        {"ASCII", "jobs", "p.db", 0, true},
        {"German", "Aufträge", "p.db", 0, true},
        {"blank between umlauts", "Ä Ö", "p.db", 0, true},
        {"Cyrillic", "работа", "p.db", 0, true},
        {"Chinese", "日本", "p.db", 0, true},
        {"beyond the basic plane", "😀", "p.db", 0, true},
        {"semicolon", "a;b", "p.db", 0, true},
        {"per cent, question mark and hash", "a%41?b#c", "p%3B.db", 0, true},
        {"file data-source folder", "my.dsn", "p.db", 0, true},
        {"file data-source name", "jobs", "pipes.DSN.db", 0, true},
        {"opening brace", "{ab", "p.db", 0, true},
        {"closing brace", "a}b", "p.db", 0, true},
        {"equals sign", "a=b", "p.db", 0, true},
        {"keywords", "x;NoCreat=0;Database=decoy.db", "p.db", 0, true},
        {"leading blank", " lead", " p.db", 0, true},
        {"trailing blank", "trail ", "p.db ", 0, true},
        {"Cyrillic, 150 bytes", cyrillic, materials, 150, true},
        {"Cyrillic, 210 bytes", cyrillic, materials, 210, true},
        {"Cyrillic, 300 bytes", cyrillic, materials, 300, true},
        {"Cyrillic, 380 bytes", cyrillic, materials, 380, true},
        {"Cyrillic, 500 bytes", cyrillic, materials, 500, false},
        {"Chinese, 150 bytes", chinese, materials, 150, true},
        {"Chinese, 210 bytes", chinese, materials, 210, true},
        {"Chinese, 300 bytes", chinese, materials, 300, true},
        {"Chinese, 380 bytes", chinese, materials, 380, true},
        {"Chinese, 500 bytes", chinese, materials, 500, false},
        {"ASCII with blanks, 420 bytes", blanks, materials, 420, true},
        {"ASCII with blanks, 500 bytes", blanks, materials, 500, false},
        {"the longest the driver takes, 484 bytes", cyrillic, materials, 484, true},
        {"one byte more, 485 bytes", cyrillic, materials, 485, false},
        {"484 bytes with many ';', each counting three", QStringLiteral("a;b"), materials, 484, false},
        {"a path of 1,000 bytes", longFolder, "p.db", 0, false},
        {"through a link, 504 bytes with it followed", cyrillic, materials, 504, true, true},
        {"through a link, 505 bytes with it followed", cyrillic, materials, 505, false, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder working(true);
        tw::test::TempFolder folder;
        const QString subfolder =
            row.bytes ? tw::test::FolderOfLength(folder.path(), row.folder, row.file, row.bytes) : row.folder;
        ASSERT_TRUE(QDir(folder.path()).mkpath(subfolder));
        const QString real = folder.filePath(subfolder + u'/' + row.file);
        if (row.bytes) {
            ASSERT_EQ(QFile::encodeName(real).size(), row.bytes);
        }
        // A path refused for its length is refused whether its file is there
        // or not; SQLite makes none longer than it opens.
        if (row.reads || row.bytes) {
            MakeNumberDatabase(working.filePath("made.db"), 7);
            ASSERT_TRUE(QFile::rename(working.filePath("made.db"), real));
        }
        if (row.linked) {
            ASSERT_TRUE(QFile::link(QFileInfo(real).path(), folder.filePath("link")));
        }
        const QString file = row.linked ? folder.filePath(QStringLiteral("link/") + row.file) : real;
        for (const char* decoy : {"decoy.db", "p.db", "{x", "="})
            MakeNumberDatabase(working.filePath(QLatin1String(decoy)), 13);
        const Decoys decoys(folder.path(), file, working.filePath("decoy.db"));
        qputenv("ODBCINI", QFile::encodeName(working.filePath("odbc.ini")));
        QString error;
        // The driver manager compares names without regard to case.
        ASSERT_TRUE(tw::odbc::RegisterUserDataSource(
            kName.toUpper(), QStringLiteral("SQLite3"), {{QStringLiteral("Database"), file}, {QStringLiteral("NoCreat"), "1"}},
            &error))
            << error.toStdString();
        FileAccesses accesses(QStringList {working.path()} + FoldersDownTo(folder.path(), file));
        QString outcome;
        try {
            outcome = QString::number(ReadNumber());
        } catch (const tw::odbc::DatabaseException& failure) {
            outcome = failure.GetErrorMessage();
        }
        if (row.reads) {
            EXPECT_EQ(outcome.toStdString(), "7");
            EXPECT_EQ(accesses.Take(), std::set<std::string>({("opened " + file).toStdString()}));
        } else {
            EXPECT_TRUE(outcome.startsWith(file + ": ")) << outcome.toStdString();
            EXPECT_FALSE(outcome.contains(u'\n')) << "one line";
            EXPECT_EQ(accesses.Take(), std::set<std::string>());
        }
        qunsetenv("ODBCINI");
    }
}

// The Access driver reads a value up to the next ';', braces and all, and
// skips the blanks before it: a path it can take whole reaches it as it
// stands (this file is no database, but the driver opens exactly it), any
// other is refused with its name, and nothing is opened.
TEST(DataSourceInstaller, AnAccessDatabaseIsGivenItsWholePathOrNone)
{
    if (!tw::odbc::IsDriverInstalled(QStringLiteral("MDBTools")))
        GTEST_SKIP() << "the MDBTools ODBC driver is not installed";
    const struct
    {
        const char* what;
        QString folder;
        QString file;
        bool reaches;
    } cases[] = {
        {"beyond ASCII, '=', braces and .dsn", "日本 😀/my.dsn", "a=b}{.mdb", true},
        {"a trailing blank", "jobs", "p.mdb ", true},
        {"semicolon", "a;b", "p.mdb", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder working(true);
        tw::test::TempFolder folder;
        ASSERT_TRUE(QDir(folder.path()).mkpath(row.folder));
        const QString file = folder.filePath(row.folder + u'/' + row.file);
        folder.write(row.folder + u'/' + row.file, "no database");
        qputenv("ODBCINI", QFile::encodeName(working.filePath("odbc.ini")));
        QString error;
        ASSERT_TRUE(tw::odbc::RegisterUserDataSource(kName, QStringLiteral("MDBTools"), {{QStringLiteral("DBQ"), file}},
                                                     &error))
            << error.toStdString();
        FileAccesses accesses({working.path(), folder.path(), QFileInfo(file).path()});
        QString outcome;
        try {
            outcome = QString::number(ReadNumber());
        } catch (const tw::odbc::DatabaseException& failure) {
            outcome = failure.GetErrorMessage();
        }
        EXPECT_TRUE(outcome.startsWith(file + ": ")) << outcome.toStdString();
        EXPECT_EQ(accesses.Take(),
                  row.reaches ? std::set<std::string>({("opened " + file).toStdString()}) : std::set<std::string>());
        qunsetenv("ODBCINI");
    }
}
