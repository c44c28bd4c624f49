#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace tw::odbc {

// The SQLite ODBC driver as Debian's libsqliteodbc registers it.
inline constexpr char kSqliteDriver[] = "SQLite3";
// The Access driver as Debian's odbc-mdbtools registers it.
inline constexpr char kMdbToolsDriver[] = "MDBTools";

// The files unixODBC reads for the current user: the user's data-source
// file (the one ODBCINI names, else ~/.odbc.ini), the system's data-source
// and driver files (in the folder ODBCSYSINI names, else /etc) and the
// user's driver file (~/.odbcinst.ini).
QStringList ConfigurationFiles();
QString UserDataSourceFile();
// Why the user data-source file cannot be named: its name (from ODBCINI or
// the home folder of the user's entry) is not UTF-8 text. Empty when it can.
QString UnnamedUserDataSourceFile();

// Empty when each configuration file is missing or a regular file of a
// settings size; otherwise the first that is not, named with the reason.
// The library would wait for ever on a FIFO and read a device without end:
// nothing of it may run before this has said yes.
QString UnreadableConfigurationFile();
// The same for the driver files alone: all the library reads to connect
// to a driver named in the connection (see DataSourceConnection), and to
// tell whether a driver is installed.
QStringList DriverFiles();
QString UnreadableDriverFile();

// The suite's own connections to the data source `name` go to `driver`
// with these attributes from now on (see DataSourceConnection), and no
// file is read or written for them.
void UseDataSource(const QString& name, const QString& driver, const QList<QPair<QString, QString>>& attributes);

// The suite's own connections to the data source `name` fail from now on,
// with `why` (see DataSourceConnection): no file is read or written for
// them, and no attribute of it is known (UserDataSourceAttribute).
void RefuseDataSource(const QString& name, const QString& why);

// Adds the user data source `name` for `driver`, or replaces it when it
// exists, with the given attributes (for the SQLite driver "Database" and the
// database file), in the user data-source file, for other programs. The
// suite's own connections to it do not go through that file (see
// UseDataSource): they hold from this call on, whether the file could
// be written or not. Runs side by side share the file: it is read as it
// holds still (another program may be rewriting it in place), compared
// without a lock, and written only when the data source would change, then
// whole and in one step, under the suite's lock on it (see
// tw::settings::FileLock), so that a reader never finds it half written. A
// new section takes the file's own line ends. On failure `errorText` names
// the file and the reason, once; a file whose name is no text is never
// written (see UnnamedUserDataSourceFile).
bool RegisterUserDataSource(const QString& name, const QString& driver,
                            const QList<QPair<QString, QString>>& attributes, QString* errorText);

// The connection of the suite's own record sets to a data source this
// process registered: its driver and attributes given in full, so that no
// data-source file, nor what the ODBC library remembers of one, decides
// which database is read. The SQLite driver is given its database as a
// read-only file URI (SqliteFileUri), read as SQLite reads it (its locks,
// its journal and write-ahead log), and the wait of DataSourceBusyWaitMs
// for a writer that holds the database.
// Empty for any other name; empty too, with `why` saying so, when the
// driver files cannot be read, the driver is not installed, the database
// file is refused (DatabaseFileRefusal), or a value cannot be carried whole
// by a connection string.
QString DataSourceConnection(const QString& name, QString* why = nullptr);

// How long a reading of the data source `name` waits in all, its connection
// and its statement together, for a writer that holds its database, in
// milliseconds: a few seconds, and only a tenth of a second in the half
// minute after a reading waited so long in vain (NoteDataSourceBusy), until
// a reading gets through (NoteDataSourceRead). 0 for a data source of
// another driver, or not registered by this process.
int DataSourceBusyWaitMs(const QString& name);

// Tells that a reading of the data source `name` found its database held by
// a writer for its whole wait. Within the half minute that follows, further
// such readings do not lengthen it.
void NoteDataSourceBusy(const QString& name);
// Tells that a reading of the data source `name` got through: its readings
// wait a whole wait again.
void NoteDataSourceRead(const QString& name);

// A file name as the SQLite driver takes it whole in a connection string:
// a URI of the file's bytes, opened read-only through SqliteGuestVfs, so
// that nothing is made beside it.
QString SqliteFileUri(const QString& file);

// Why the database file of a data source for `driver` is never handed to
// it, naming the file; empty when it may be. A file that is there but is no
// regular file (a FIFO would hold the driver for ever), and for the SQLite
// driver a path its connection value cannot carry whole (511 bytes, the URI
// of SqliteFileUri included) or SQLite cannot open (504 bytes, links
// followed), or where its journal, write-ahead log or log index beside it
// is there and no regular file. DataSourceConnection refuses such a file
// with this reason.
QString DatabaseFileRefusal(const QString& driver, const QString& file);

// The value of an attribute of the user data source `name`: as this process
// registered it, or else as the data-source file holds it; empty when the
// data source or the attribute is not there, or the configuration files
// cannot be read.
QString UserDataSourceAttribute(const QString& name, const QString& attribute);

// Whether unixODBC knows a driver of that name (in the system's
// odbcinst.ini, where the library finds drivers); false too when the driver
// files cannot be read, and, without asking the library, when the system's
// driver file is not there.
bool IsDriverInstalled(const QString& driver);
// That the driver is not installed, and the driver file that is not there
// or does not name it.
QString DriverNotInstalled(const QString& driver);

// An ODBC connection-string value, braced (a '}' doubled) when it holds a
// character that would otherwise end it or begin a braced value, so that a
// configured text can never add keywords to the connection string.
QString QuoteConnectionValue(const QString& value);

}
