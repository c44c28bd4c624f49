#pragma once

namespace tw::odbc {

// SQLite's file layer for the suite's readings of a database it may only
// read, named in the database's URI ("vfs=" + Name()). It opens files as
// SQLite's own layer for the system does, and keeps a reading a guest:
// - it never makes a file beside the database, nor takes a lock that would
//   let SQLite write one or remove one: a reader that made the write-ahead
//   log or its index would leave them behind, owned by whoever ran it, and
//   keep the database's owner from writing the database;
// - a database in WAL mode that no connection holds (its log or the log's
//   index is not there: every connection keeps both while it is open) is
//   read with an index of the log in this process's memory, from the log as
//   the last writer left it or from no log at all; so it is read wherever
//   the user may read it, in a folder they may not write or on a read-only
//   mount too. Its shared lock is held from the first reading to the close,
//   so that no writer can fold a log into the database or remove it in the
//   meantime; a writer that opens the database while it is read makes the
//   missing file, and the reading then fails as SQLite fails one of a
//   database a writer holds ("database is locked"), never reading pages of
//   two states.
// A database held by another connection (log and index both there) is read
// through them, as SQLite reads it.
class SqliteGuestVfs
{
public:
    // Registers the layer on the first call, for every connection of this
    // process's SQLite library (the SQLite driver's among them).
    static const char* Name();
};

}
