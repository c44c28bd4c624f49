#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <sys/stat.h>

namespace tw::text {

// A file as the system knows it, whatever its names.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    static FileIdentity Of(const struct stat& status) { return FileIdentity {status.st_dev, status.st_ino}; }
    bool operator==(const FileIdentity&) const = default;
};

// Where a write to a path lands, found once and the way the system finds
// it: a symbolic link's text is read from the folder that really holds the
// link, ".." leads to the real parent of the folder reached so far, and a
// last link that names a missing file leads to that name (a new file is made
// there). The folder that will hold the file is kept open: a check and a
// write that use one WriteTarget see one file, however the links on the way
// change in between. A link in a folder that every user may write and that
// keeps its files to their owners (the sticky bit, as /tmp) is followed
// only by its owner, or when the folder's owner owns it too, whatever the
// system's own setting for such links: another user's link there cannot
// lead a write onto a file of the one who follows it.
class WriteTarget
{
public:
    // Whether a last name that is a symbolic link is followed, as a write
    // follows it, or kept, to find the folder that holds that name.
    enum class LastLink { Followed, Kept };

    WriteTarget() = default;
    explicit WriteTarget(const QString& path, LastLink last = LastLink::Followed);
    ~WriteTarget();

    WriteTarget(WriteTarget&& other) noexcept;
    WriteTarget& operator=(WriteTarget&& other) noexcept;
    WriteTarget(const WriteTarget&) = delete;
    WriteTarget& operator=(const WriteTarget&) = delete;

    // False when no file can be written there (a folder on the way is
    // missing or no folder, the links go round, the path names a folder);
    // ErrorString() then gives the system's reason.
    bool IsValid() const { return m_folder >= 0; }
    QString ErrorString() const { return m_error; }

    // The folder that holds the file, open for the *at() calls (for no
    // other use), and the file's name in it.
    int Folder() const { return m_folder; }
    const QByteArray& Name() const { return m_name; }
    // The real path the name stands for, for messages.
    QString Path() const;

    // What the name in the folder is now, a link not followed; false when
    // there is nothing of that name.
    bool Status(struct stat& status) const;

    // Whether both name one file: one name in one folder, or two names of
    // the same device and inode (a hard link).
    bool IsSameFile(const WriteTarget& other) const;

    // Another target for the same file in the same folder.
    WriteTarget Duplicate() const;
    // Where a write to `name` in this target's folder lands, the folder as
    // it was found for this target: a file written beside another goes
    // from that folder whatever the links on the way have come to name
    // since. A link of that name is followed, as a write follows it, unless
    // it is to be kept. `name` is one name, no path.
    WriteTarget Beside(const QByteArray& name, LastLink last = LastLink::Followed) const;

private:
    int resolve(const QByteArray& path, LastLink last);
    int walk(QByteArrayList pending, QByteArrayList folders, LastLink last);
    // Leaves the target not valid with the system's reason, unless 0.
    void fail(int reason);
    void close();

    int m_folder = -1;
    QByteArray m_folderPath;
    QByteArray m_name;
    QString m_error;
};

// Whether writing `output` would put new contents in place of `file`: both
// lead to one file as a write would find them (see WriteTarget). A writer
// that answers true must not write: a job's own file would be lost under an
// export named like it.
bool writingReplaces(const QString& output, const QString& file);

}
