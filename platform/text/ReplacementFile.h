#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/text/WriteTarget.h"

#include <optional>
#include <sys/types.h>

namespace tw::text {

class GuardedFile;

// A file written beside its target under a temporary name and put in the
// target's place by Commit() only when every byte reached the disk: each
// write() is checked, the last buffered bytes are written and checked, the
// file is synced and closed, and only then renamed over the old one. On any
// failure, or when the object goes away uncommitted, the temporary file is
// removed and the old file stays whole.
//
// Every check is our own: a full disk can let a library's buffered flush
// fail while the file is still committed, empty or cut short.
//
// The target is found once, by Open(), and the temporary file, the check
// against guarded files (see GuardedFile) and the final rename all work in
// the folder found then: a link changed meanwhile cannot send the new file
// elsewhere, and a link put in the target's place is replaced, not followed.
//
// A file the user may not write, or a guarded one, is never replaced, even
// when another program renames it into the target's name after Open(): the
// new file and whatever holds the name swap places in one step, and what
// came out is looked at before it goes; a file that must stay is swapped
// back. Where the file system cannot swap two names, what holds the name is
// first moved aside to a name of our own, looked at, and the new file then
// takes the name only while it is free.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    ~ReplacementFile();

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Begins the replacement of `path` (a symbolic link: of the file it
    // names); refused when that is a guarded file. The new file takes `mode` when given, else the old file's
    // permissions, else those a new file gets under the umask.
    bool Open(const QString& path, std::optional<mode_t> mode = std::nullopt);
    // The same for a target found before. `own` is the guard of the file a
    // document saves as its own: that guard lets the write through, and
    // guards the new file once it is in place.
    bool Open(WriteTarget target, std::optional<mode_t> mode = std::nullopt, GuardedFile* own = nullptr);
    bool IsOpen() const { return m_descriptor >= 0; }

    // False once any write failed; later writes are then refused too.
    bool Write(QByteArrayView bytes);
    // Sends the bytes gathered so far to the file at once, so that a full
    // disk shows at the write that met it; false once any write failed.
    bool Flush();
    // Bytes written so far.
    qint64 Size() const { return m_size; }

    // Puts the new file in place; false (the old file untouched, the
    // temporary one gone) when anything written did not reach the disk.
    bool Commit();
    // Drops everything written; the old file stays.
    void Cancel();

    // The file put in place by the last Commit(), until the next Open().
    std::optional<FileIdentity> Committed() const { return m_committed; }

    // The system's reason for the first failure, empty while there is none.
    QString ErrorString() const { return m_error; }

private:
    bool flushBuffer();
    // False, with the reason, when the target is a guarded file or one the
    // user may not write.
    bool mayReplaceTarget();
    bool holdTemporary();
    // The new file in the target's place, what held it gone; false, with
    // the reason and nothing lost, when that was a file that must stay.
    bool putInPlace();
    // One try of putInPlace(): Again when the target's name was taken
    // (claimFreeName) or freed (the others) just before it, Unsupported
    // when the file system cannot swap names.
    enum class Step { Done, Failed, Again, Unsupported };
    Step claimFreeName();
    Step exchangeIn();
    Step moveAsideAndIn();
    // Why what came out of the target's place, now under `aside`, must
    // stay; empty when it may go.
    QString refusalOfReplaced(const QByteArray& aside);
    // Puts back what came out of the target's place, now under the
    // temporary name; false when it stays there.
    bool swapBack();
    // The name in the target's folder that the new file has now, besides
    // the temporary one; empty when it has none.
    QByteArray nameOfNewFile() const;
    // `refusal`, and where the file it kept is when it could not be put back.
    QString keptAs(const QString& refusal, const QByteArray& aside, bool putBack) const;
    Step failed(const QString& what);
    // `from` takes the name `to` only while no file has it.
    bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to) const;
    bool fail(const QString& what);

    WriteTarget m_target;
    GuardedFile* m_own = nullptr;
    std::optional<FileIdentity> m_committed;
    QByteArray m_temporary;
    // The new file, as written and (for a document's own save) held.
    FileIdentity m_written;
    int m_held = -1;
    int m_descriptor = -1;
    QByteArray m_buffer;
    qint64 m_size = 0;
    QString m_error;
};

}
