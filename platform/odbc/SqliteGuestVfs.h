#pragma once

#include <QString>

namespace tw::odbc {

// SQLite's file layer for the suite's readings of a database it may only
// read, named in the database's URI ("vfs=" + Name()). It keeps a reading
// a guest, which leaves the database's folder as it found it:
// - it never makes a file beside the database nor removes one, and takes
//   no lock of the database above the shared one: with such a lock SQLite
//   would roll a journal back, fold the log into the database or remove
//   files, and a reader that made the write-ahead log or its index would
//   leave them behind, owned by whoever ran it, keeping the database's
//   owner from writing it;
// - no file opened for the reading can hold it: the write-ahead log and a
//   journal the layer opens itself, read-only and without waiting, and
//   takes only a regular file. The database and the log index of a
//   database another connection holds are opened by SQLite's own layer,
//   which holds their locks: for the reading it opens them the same way,
//   through the open call SQLite lets a program give its own layer, which
//   opens the files of other connections and threads as the system does;
// - a file it refuses is named with why (TakeRefusal): a FIFO or a folder
//   as no regular file, another as the system answered (a log or a journal
//   the user may not read: "Permission denied"). SQLite would take a
//   journal it cannot open for a change a writer left unfinished.
// A database in WAL mode that no connection holds (its log or the log's
// index is not there: every connection keeps both while it is open) is
// read with an index of the log in this process's memory, from the log as
// the last writer left it or from no log at all; so it is read wherever the
// user may read it, in a folder they may not write or on a read-only mount
// too. The database's shared lock, held from the first reading to the
// close, keeps a writer from removing the log or its index, but not from
// folding the log into the database: a writer that opens the database
// while it is read makes the missing file, and from then on
// - every lock of the reading's own index is answered busy and the index is
//   taken as torn, so that SQLite waits for that writer as for one that
//   holds the database, for the reading's wait, then fails with "database
//   is locked"; a reading that was indexing the log stops at its next
//   region of it;
// - a page read while SQLite reads the state it began with (it holds a read
//   lock of that index) fails the same way (SQLITE_BUSY_SNAPSHOT): it may
//   be of a later state.
// A database whose log and index are both there is read through them, as
// SQLite reads it, the index opened read-only: through a writer's index
// while one holds the database, else (a writer died) through an index
// SQLite builds of the log in this process's memory, holding a shared lock
// of the index's file that keeps writers from folding the log into the
// database while it reads; opened for a reading, that index keeps its
// owner, where SQLite's own layer run by the superuser would give it the
// database's.
class SqliteGuestVfs
{
public:
    // Registers the layer on the first call, for every connection of this
    // process's SQLite library (the SQLite driver's among them).
    static const char* Name();

    // The file the layer refused this thread's reading since the last call,
    // and why, in one line ("<file>: <why>"); empty when none.
    static QString TakeRefusal();
};

}
