#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace tw::odbc {

// The SQLite ODBC driver as Debian's libsqliteodbc registers it.
inline constexpr char kSqliteDriver[] = "SQLite3";
// The Access driver as Debian's odbc-mdbtools registers it.
inline constexpr char kMdbToolsDriver[] = "MDBTools";

// Adds the user data source `name` for `driver`, or replaces it when it
// exists, with the given attributes (for the SQLite driver "Database" and the
// database file). The user data-source file is the one unixODBC uses for the
// current user (the ODBCINI environment variable names another). On failure
// `errorText` gets the installer's first error message.
bool RegisterUserDataSource(const QString& name, const QString& driver,
                            const QList<QPair<QString, QString>>& attributes, QString* errorText);

// The value of an attribute of the user data source `name` (as written by
// RegisterUserDataSource); empty when the data source or the attribute is
// not there.
QString UserDataSourceAttribute(const QString& name, const QString& attribute);

// Whether unixODBC knows a driver of that name (in odbcinst.ini).
bool IsDriverInstalled(const QString& driver);

// An ODBC connection-string value, braced when it holds a character that
// would otherwise end or split the value, so that a configured text can never
// add keywords to the connection string.
QString QuoteConnectionValue(const QString& value);

}
