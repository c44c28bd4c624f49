#pragma once

#include "platform/odbc/RecordSet.h"
#include "platform/settings/Registry.h"
#include "platform/ui/MessageService.h"

#include <QString>

namespace tw::odbc {
class DatabaseException;
}

// The pipe-materials data source: its name, the connection its record sets
// use, its registration and the one way its errors reach the user.
namespace tw::document {

inline constexpr char kPipeMaterialsDataSource[] = "Tidewhirl Pipe Materials";

// The login the record sets send with their connection. Both are settings of
// the program (LoadPipeDatabaseLogin); the defaults are the login the
// shipped databases were made with.
struct PipeDatabaseLogin {
    QString userName = QStringLiteral("Zavuzur");
    QString password = QStringLiteral("Zavuzur");
};
void SetPipeDatabaseLogin(const PipeDatabaseLogin& login);
PipeDatabaseLogin GetPipeDatabaseLogin();

// Where the login is configured: the program's settings key, section
// "Pipe Materials Database", string values "User Name" and "Password".
inline constexpr char kPipeDatabaseLoginSection[] = "Pipe Materials Database";
inline constexpr char kPipeDatabaseUserNameValue[] = "User Name";
inline constexpr char kPipeDatabasePasswordValue[] = "Password";

// Takes the login from the settings key, a missing value keeping its
// default, and hands it to the record sets. The application calls it once
// at start-up, before any record set opens. The key is only read: the
// password is never written anywhere by the program, nor shown or logged.
void LoadPipeDatabaseLogin(tw::settings::Registry& registry = tw::settings::userRegistry());

// "ODBC;DSN=Tidewhirl Pipe Materials", with ";UID=...;PWD=...;" added when
// the set logs in.
QString PipeDatabaseConnect(bool withLogin);

// Adds or replaces the user data source for the database file: an Access
// file (.mdb, .accdb) through the MDBTools ODBC driver, any other through the
// SQLite one, which is told never to create the file. False with the
// installer's message, the driver file that cannot be read or the missing
// driver's name and where it was looked for (the record sets are then
// pointed at the driver and file all the same, and fail with that reason,
// which counts as told), the name of a database file that does not exist
// (the data source is still registered for it; the caller shows that text,
// and it counts as the one report of the missing file), or the name of one
// the driver is never given and why (tw::odbc::DatabaseFileRefusal: no
// regular file, a path too long; registered all the same, the record sets
// fail for that reason, which counts as told). With `writeFile` false the
// record sets are pointed at the database alone, and the user's data-source
// file is neither read nor written.
bool RegisterPipeMaterialsDataSource(const QString& databaseFile, QString* errorText, bool writeFile = true);

// The record sets are pointed at no database, and fail for `why`, which
// the caller tells the user once (a database file whose name cannot be
// handed on, for one): no data-source file is read or written.
void RefusePipeMaterialsDataSource(const QString& why);

// The database file the data source was registered for; empty before it
// was, or when it was refused.
QString PipeMaterialsDatabaseFile();

// "An exception occured whilst opening data sources: %s" with the driver's
// message cut to 255 characters, the database file named before it where
// the message does not name it, or, when the registered database file is
// missing, with that file's name instead. Each cause is reported once: once
// its text was given out (or the start-up box told it), the text is empty
// and callers show nothing.
QString DatabaseExceptionText(const tw::odbc::DatabaseException& exception);

// Why the database could not be read, for a line that names its file
// already: that it does not exist, the system's reason ("Permission
// denied") or the driver's message.
QString DatabaseFailureReason(const tw::odbc::DatabaseException& exception);

// The message in a box captioned "Database Exception" with an OK button;
// while a DatabaseMessagesOnce lives, a text already shown is not shown again.
// True when a box was shown: a cause told before is not told again.
bool ShowDatabaseException(const tw::odbc::DatabaseException& exception,
                           tw::ui::MessageIcon icon = tw::ui::MessageIcon::None, QWidget* owner = nullptr);

// Tells the user of each cell of the rows that holds no number where one
// belongs, in a box captioned "Database Exception" that names the database
// file, the table, the row, the column and the value; each cell once while
// the program runs. The box stands over `owner`, the window that opened the
// table.
void TellRefusedRows(const QString& table, const QList<tw::odbc::RecordSet::RefusedRow>& rows,
                     QWidget* owner = nullptr);

// Held over a long run that opens the tables pair after pair (the exhaustive
// correlation), so that an unreachable database is reported once for the run.
class DatabaseMessagesOnce
{
public:
    DatabaseMessagesOnce();
    ~DatabaseMessagesOnce();
    DatabaseMessagesOnce(const DatabaseMessagesOnce&) = delete;
    DatabaseMessagesOnce& operator=(const DatabaseMessagesOnce&) = delete;
};

}
