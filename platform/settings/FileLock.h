#pragma once

#include "platform/text/WriteTarget.h"

#include <QString>

namespace tw::settings {

// Holds the suite's lock on a file that several of its programs read, merge
// and write: a settings file, the user's data-source file. Every program
// takes the same lock before it reads a file it will write back, so that one
// program's changes are never written over with an older text by another.
// The lock is an flock() on a file beside the locked one, named after it
// with ".lck": the locked file itself is replaced by each write, and a lock
// on the old file would not hold the new one. The lock ends with the object,
// and with its process, however that ends.
//
// The suite's programs hold the lock for a few milliseconds, and a waiter
// sleeps in the system's own wait until the lock is free, taking it at that
// instant. A holder that keeps it longer (another program, a hand-run
// `flock`) costs a program kWaitSeconds in all, whatever the number of
// locks it keeps and the threads that ask for them: once this program has
// waited that long for locks it was not given, each lock is waited for a
// moment only, long enough for the suite's own programs. The file is then
// not written, and the caller says so.
//
// With TW_REPORT_LOCK_WAIT set, the program ends with one line on its
// standard error, "lock wait: <seconds> s": the time its threads spent
// waiting for locks, for benchmarks of many programs at once.
class FileLock
{
public:
    static constexpr int kWaitSeconds = 5;

    // Waits until no other holder is left, within what is left of this
    // program's kWaitSeconds. The folder found for `path` (a link followed,
    // as a write follows it) is where the lock file lies.
    explicit FileLock(const QString& path);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsLocked() const { return m_descriptor >= 0; }
    // Why the lock could not be taken, when it was not.
    QString ErrorString() const { return m_error; }

    // Removes what saves of the locked file that were killed before their
    // end left beside it: regular files of this user named as the suite's
    // writers name their temporaries (".<name>.<8 hex digits>.tmp"). Only
    // while the lock is held, when no save of the file is under way.
    void RemoveLeftTemporaries() const;

private:
    bool waitForLock(int descriptor);

    tw::text::WriteTarget m_target;
    int m_descriptor = -1;
    QString m_error;
};

}
