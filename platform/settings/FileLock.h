#pragma once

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
class FileLock
{
public:
    // Waits until no other holder is left. The folder found for `path` (a
    // link followed, as a write follows it) is where the lock file lies.
    explicit FileLock(const QString& path);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsLocked() const { return m_descriptor >= 0; }
    // Why the lock could not be taken, when it was not.
    QString ErrorString() const { return m_error; }

private:
    int m_descriptor = -1;
    QString m_error;
};

}
