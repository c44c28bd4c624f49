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

// Empty when each configuration file is missing or a regular file of a
// settings size; otherwise the first that is not, named with the reason.
// The library would wait for ever on a FIFO and read a device without end:
// nothing of it may run before this has said yes.
QString UnreadableConfigurationFile();

// Adds the user data source `name` for `driver`, or replaces it when it
// exists, with the given attributes (for the SQLite driver "Database" and the
// database file), in the user data-source file. Runs side by side share that
// file: it is written only when the data source would change, then whole and
// in one step, under the suite's lock on it (see tw::settings::FileLock), so
// that a reader never finds it half written. On failure `errorText` names
// the file and the reason.
bool RegisterUserDataSource(const QString& name, const QString& driver,
                            const QList<QPair<QString, QString>>& attributes, QString* errorText);

// The value of an attribute of the user data source `name` (as written by
// RegisterUserDataSource); empty when the data source or the attribute is
// not there, or the configuration files cannot be read.
QString UserDataSourceAttribute(const QString& name, const QString& attribute);

// Whether unixODBC knows a driver of that name (in odbcinst.ini); false
// too when the configuration files cannot be read.
bool IsDriverInstalled(const QString& driver);

// An ODBC connection-string value, braced when it holds a character that
// would otherwise end or split the value, so that a configured text can never
// add keywords to the connection string.
QString QuoteConnectionValue(const QString& value);

}
