#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tw::odbc {

// A private copy of a database file for one connection, taken from the very
// file that was opened and looked at: the name is opened without waiting
// (a FIFO put in its place is refused, never waited on), the open file is
// checked to be a regular file and copied from, under the shared lock
// SQLite's readers take, so that no writer of it is caught half-way. The
// driver then reads the copy, in a folder of the process's own where
// nothing can lie beside it (no journal another user made), and never
// opens the user's name itself. The copy goes with the object.
class DatabaseSnapshot
{
public:
    // The copy of `file`; null with `why` naming the file and the reason
    // when the file cannot be read as a database (missing, no regular file,
    // held by a writer for longer than a run waits); null with `why` empty
    // when no private folder can be had (no usable temporary folder, a full
    // disk), where the caller reads the file by its name.
    static std::unique_ptr<DatabaseSnapshot> Take(const QString& file, QString* why);

    // Where the copy is.
    QString FilePath() const;

    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;

private:
    explicit DatabaseSnapshot(std::unique_ptr<QTemporaryDir> folder);

    std::unique_ptr<QTemporaryDir> m_folder;
};

}
