#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/text/GroupChange.h"
#include "platform/text/WriteTarget.h"

#include <optional>
#include <sys/types.h>
#include <utility>

namespace tw::text {

class GuardedFile;

// A file written beside its target under a temporary name and put in the
// target's place by Commit() only when every byte reached the disk: each
// write() is checked, the last buffered bytes are written and checked, the
// file is synced and closed, and only then does it take the target's name.
// On any failure, or when the object goes away uncommitted, the temporary
// file is removed and the old file stays whole.
//
// Every check is our own: a full disk can let a library's buffered flush
// fail while the file is still committed, empty or cut short.
//
// The target is found once, by Open(), and the temporary file, the check
// against guarded files (see GuardedFile) and the final rename all work in
// the folder found then: a link changed meanwhile cannot send the new file
// elsewhere, and a link put in the target's place is replaced, not followed.
//
// The temporary file, `.<target name>.<8 hex digits>.tmp` beside the target,
// is its owner's alone (0600) until the commit gives it its rights: a file
// kept from other users is never readable by them, not even while written.
// A new file that replaces an old one takes its owner and group, its mode
// and its access control list, or none when the old one had none, whatever
// default entries its folder has; a file made where none was takes those
// entries. A save that cannot give the new file the old one's owner and
// group (another user's file, written by a member of its group) is refused
// before anything is written, and so is one that cannot read or give the
// list; the user's own file of a group they are not in takes the group it
// is made with, its rights narrowed so that no user may do more with it
// than with the old one (see AccessRights), and the save is told (see
// GroupChange). The list is read through the old file's own descriptor: a
// process without /proc reads it too. A folder that lets no name in it go (the
// append-only or immutable attribute) is refused before anything is made
// in it: no temporary file could ever leave it.
//
// At every instant the target's name holds the whole old file or the whole
// new one, on every file system: the new file takes the name in one step,
// never after the old one was moved away, and nothing else stands in for
// either meanwhile. A free name is taken by a rename that replaces nothing, or by a second
// name (a hard link). Where the file system can swap two names, the new file
// and what holds the name swap places, and what came out is looked at before
// it goes; a file that must stay (a guarded file, one the user may not
// write) is swapped back. Where it can do neither, what holds the name is
// looked at first and the new file then renamed over it in one plain rename,
// the one step every file system makes whole.
//
// The commit moves only its own file: before each rename it finds the file
// it wrote (held open, so that no other file can come to bear its numbers)
// under the temporary name, and it reports success once that file has taken
// the target's name, even when another save has replaced it since: the last
// writer wins. It never removes, renames or swaps back a name it has not
// just found holding the file it means; what another program moved
// meanwhile stays where it is, and the failure's reason says where each
// file is. A file that must stay found in the target's place after the
// rename is a failure, whoever moved it there.
//
// What no order of system calls can close, against another program that
// renames files in this folder while the commit runs: where names cannot be
// swapped, a guarded file renamed onto the target's name between the last
// look at it and the rename is replaced; and, everywhere, a file renamed
// onto the temporary name between the last look at what that name holds
// and the step that moves or removes it is moved or removed in its stead.
// Where a free name is taken by a second name, the new file first moves to
// a fresh temporary name, drawn at random and looked at first: a file made
// under that very name in between is replaced.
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

    // Puts the new file in place; false, with the reason, when anything
    // written did not reach the disk or its rights could not be given (the
    // old file untouched, the temporary one gone or named in the reason) or
    // when another program's moves kept the new file from the target's name
    // (what it moved stays where it is, named in the reason).
    bool Commit();
    // Drops everything written; the old file stays.
    void Cancel();

    // Why no new file may take a name in `target`'s folder, or empty when
    // it may: a folder that lets no name in it go (the append-only or
    // immutable attribute) would keep every temporary file made there.
    static QString FolderRefusal(const WriteTarget& target);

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
    // Takes the old file's owner, rights and access control list, all read
    // through one descriptor of it, its rights into `rights` (left empty
    // when the file has gone since it was found); false, with the reason,
    // when the list cannot be read.
    bool takeOldRights(std::optional<mode_t>& rights);
    // Gives the temporary file the old file's owner and group; false, with
    // the reason, when it cannot.
    bool takeOwner();
    // Keeps the group `group` the temporary file was made with, where the
    // old file's cannot be given.
    void keepGroupOfNewFile(gid_t group);
    // Gives the temporary file the rights the new file is to have; false,
    // with the reason, when it cannot take the access control list.
    bool giveRights();
    // Rids the temporary file of any access control list; false, with the
    // reason, when one it may carry cannot be removed.
    bool dropAccessList();
    // The new file in the target's place, what held it gone; false, with
    // the reason and nothing lost, when that was a file that must stay.
    bool putInPlace();
    // One try of putInPlace(): Again when the target's name was taken
    // (claimFreeName) or freed (exchangeIn) just before it, Unsupported when
    // the file system cannot do that road's renames.
    enum class Step { Done, Failed, Again, Unsupported };
    Step claimFreeName();
    // Whether the folder lets the temporary name go, found by moving the
    // new file to another one; false, with the reason, when it does not.
    bool temporaryNameMayGo();
    Step exchangeIn();
    // One plain rename over what the name holds, after the checks.
    Step renameOver();
    // The file `name` in the target's folder is; none when there is none.
    std::optional<FileIdentity> identityOf(const QByteArray& name) const;
    // Whether `name` holds the file `identity` now.
    bool holds(const QByteArray& name, const FileIdentity& identity) const;
    // False, with the reason, when the temporary name no longer holds the
    // file written: another program's file there is not moved.
    bool temporaryIsOurs();
    // After the rename that gave the target's name the file written: Done,
    // unless a file that must stay has it now (Failed, with the reason).
    Step claimed();
    // Where the new file is now, for a failure's reason: "is at <path>",
    // "is gone" or "was moved out of its folder".
    QString placeOfNewFile() const;
    // Why what holds `name` must not go; empty when it may.
    QString refusalOfReplaced(const QByteArray& name);
    // Puts back what came out of the target's place, `replaced`, now under
    // the temporary name; `refusal`, and where any file is that could not
    // be put right.
    QString swapBack(const QString& refusal, const FileIdentity& replaced);
    // The name in the target's folder that the new file has now, besides
    // the temporary one; empty when it has none.
    QByteArray nameOfNewFile() const;
    QString pathOf(const QByteArray& name) const;
    // Keeps `reason` when it is the first failure's; false, to be returned.
    bool noteFailure(const QString& reason);

    WriteTarget m_target;
    GuardedFile* m_own = nullptr;
    std::optional<FileIdentity> m_committed;
    QByteArray m_temporary;
    // The new file, as written.
    FileIdentity m_written;
    // The rights the new file takes at the commit, and the owner and group
    // when it takes the old file's.
    mode_t m_mode = 0600;
    std::optional<std::pair<uid_t, gid_t>> m_owner;
    // The old file's access control list, empty when it had none; when
    // there was no old file to take it from, the new file keeps the one its
    // folder's default entries gave it, if any.
    std::optional<QByteArray> m_accessList;
    // Told once the new file is in place: its group is not the old one's.
    std::optional<GroupChange> m_groupChange;
    // Holds the new file from its making to the end of the commit.
    int m_held = -1;
    int m_descriptor = -1;
    QByteArray m_buffer;
    qint64 m_size = 0;
    QString m_error;
};

}
