#pragma once

#include "platform/text/WriteTarget.h"

#include <QString>

#include <optional>
#include <sys/types.h>

namespace tw::text {

// While a GuardedFile lives, no ReplacementFile (and so no writer of the
// suite) puts other contents in place of the file it guards: the open job's
// file, under whatever name or link a settings file, a counter or an export
// leads to it. The file is found once, when the guard is made, and is known
// both by its name in the folder found then and by the file itself, held
// open (for no use but to be known by): renamed, or reached through a hard
// link, it stays guarded, and while it is held no other file can come to
// bear its device and inode numbers, even once every name of it is gone.
// Only its own document's save passes its guard (see ReplacementFile), and
// the file that save puts in its place is guarded from then on; a new file
// renamed into its name by anything else is guarded by the name.
class GuardedFile
{
public:
    // `path` is found as a write would find it.
    explicit GuardedFile(const QString& path);
    // The file `file` names, found before; `path` names it in refusals.
    // `identity`, when given, is the file's as it was read: a file of
    // another identity found under the name is not held in its place.
    GuardedFile(const WriteTarget& file, const QString& path, std::optional<FileIdentity> identity = std::nullopt);
    ~GuardedFile();

    GuardedFile(const GuardedFile&) = delete;
    GuardedFile& operator=(const GuardedFile&) = delete;

    // What a file the effective user may not write is to the run: a write
    // it refused, or the user's own keeping of it (as a settings file).
    enum class KeptFile { Refused, UsersOwn };

    // Why a write to `target` must not go on, or empty when it may: it would
    // replace a guarded file (named as its guard was given), or a file the
    // effective user may not write, as a shell's ">" would not (a link in
    // the name's place is no file of theirs and is replaced, not followed).
    // `own`, the guard of the file the writer saves, does not refuse it. A
    // guarded file's refusal is counted, and so is a kept file's as `kept`
    // says.
    static QString RefusalFor(const WriteTarget& target, const GuardedFile* own = nullptr,
                              KeptFile kept = KeptFile::Refused);
    // The writes refused so far in this process: a run that refused one
    // did not write everything it was asked to.
    static int RefusedWrites();

    // Whether a write to `target` would replace the guarded file.
    bool Covers(const WriteTarget& target) const;
    // The guarded file has been replaced by its own save with the file that
    // `held` (a descriptor opened with O_PATH) holds; the guard takes it.
    void Renew(int held);

private:
    // Why a write to `target` would replace a guarded file other than `own`.
    static QString guardRefusal(const WriteTarget& target, const GuardedFile* own);
    bool covers(const WriteTarget& target) const;
    void enrol(std::optional<FileIdentity> identity);
    // Holds `held` and knows the file by it; none when below 0.
    void hold(int held);

    QString m_path;
    WriteTarget m_target;
    int m_held = -1;
    std::optional<FileIdentity> m_identity;
};

}
