#pragma once

#include <QString>

#include <functional>

// The reasons the data-source layer puts in its own words when a database,
// its driver or a row of it cannot be used. What the system or the driver
// says (an error text for a file, the driver's message) goes into them as
// it is given. A program gives its own words for them through
// SetReasonTexts; without, the layer's English stands.
namespace tw::odbc {

enum class Reason {
    UnknownDataSourceError,     // the driver gave no message
    DriverCouldNotOpen,         // %1: the driver's message
    RowAt,                      // %1: the row's place in its table
    RowOfKeys,                  // %1: the row's keys
    NoValueInColumn,            // %1 table, %2 column, %3 the row
    ValueInColumn,              // %1 table, %2 value, %3 column, %4 the row, %5 what the value is not
    NotWholeNumber,             // the value is no 32-bit whole number
    NotNumber,                  // the value is no number
    NoDriverManager,            // the driver manager could not be started
    NotRegularFile,             // a database file that is no regular file
    UnfinishedChange,           // %1 database, %2 its name with links followed, %3 the driver's message
    NotSettingsFile,            // %1: a settings file that is none of a settings size
    UnnamedDataSourceFile,      // %1: the user data-source file, whose name is no text
    ValueRefusedByDriver,       // %1 value, %2 driver, %3 keyword
    SqliteDriverPathLimit,      // %1 the bytes the driver takes, %2 the path's
    SqlitePathLimit,            // %1 the bytes SQLite opens, %2 the path's
    DriverNotInstalled,         // %1 driver, %2 the driver file, %3 DriverFileLacksIt or NoDriverFile
    DriverFileLacksIt,          // the driver file does not name the driver
    NoDriverFile,               // the driver file is not there
};

// The reason's text, with %1, %2... where its names go, in the order above.
QString ReasonText(Reason reason);

// The program's texts of the reasons; null gives the layer's English again.
using ReasonTexts = std::function<QString(Reason reason)>;
void SetReasonTexts(ReasonTexts texts);

}
