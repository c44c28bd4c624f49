#include "platform/odbc/DataSourceInstaller.h"
#include "platform/odbc/RecordSet.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"
#include "fixtures/UserWithoutRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <sys/file.h>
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

// The suite's own connection names the driver and the attributes it
// registered, whatever the data-source file holds; values that need braces
// are braced, '}' doubled, and come after the others.
TEST(DataSourceInstaller, TheSuitesConnectionNamesItsDriverAndDatabase)
{
    tw::test::TempFolder folder;
    qputenv("ODBCINI", QFile::encodeName(folder.filePath("odbc.ini")));
    EXPECT_EQ(tw::odbc::DataSourceConnection(QStringLiteral("Never Registered")), QString());
    QString error;
    EXPECT_TRUE(tw::odbc::RegisterUserDataSource(
        kName, QStringLiteral("SQLite3"),
        {{QStringLiteral("Database"), QStringLiteral("/jobs/a;NoCreat=0;b=c}d.db")}, {QStringLiteral("NoCreat"), QStringLiteral("1")}},
        &error))
        << error.toStdString();
    EXPECT_EQ(tw::odbc::DataSourceConnection(kName.toUpper()),
              "DRIVER={SQLite3};NoCreat=1;Database={/jobs/a;NoCreat=0;b=c}}d.db}");
    EXPECT_EQ(tw::odbc::UserDataSourceAttribute(kName, QStringLiteral("database")), "/jobs/a;NoCreat=0;b=c}d.db");
    EXPECT_TRUE(registerDataSource(&error)) << error.toStdString();
    EXPECT_EQ(tw::odbc::DataSourceConnection(kName), "DRIVER={SQLite3};Database=/jobs/p.db");
    qunsetenv("ODBCINI");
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
    EXPECT_EQ(tw::odbc::DataSourceConnection(kName), "DRIVER={SQLite3};Database=/jobs/p.db");
    ::close(held);
    qunsetenv("ODBCINI");
}

namespace {

// A database of one number, written through the SQLite driver without any
// data source.
void MakeNumberDatabase(const QString& file, int number)
{
    const QString name = QStringLiteral("number_maker");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        database.setDatabaseName(QStringLiteral("Driver=SQLite3;Database=") + file);
        ASSERT_TRUE(database.open()) << database.lastError().text().toStdString();
        QSqlQuery query(database);
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE Numbers (Value INTEGER)")));
        EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO Numbers VALUES (%1)").arg(number)));
        query.finish();
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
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
    // A name the driver cannot take whole is never taken in part: nothing
    // of the path before its ';' is opened, nor made.
    registerFor(second);
    const QStringList files = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_ANY_THROW(ReadNumber());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
    qunsetenv("ODBCINI");
}
