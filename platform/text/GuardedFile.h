#pragma once

#include "platform/text/WriteTarget.h"

#include <QString>

namespace tw::text {

// While a GuardedFile lives, no ReplacementFile (and so no writer of the
// suite but the job's own save, which writes the job file its own way) puts
// other contents in place of the file it names: the open job's file, under
// whatever name or link a settings file, a counter or an export leads to it.
// The file is found once, as it is named when the guard is made; a save that
// renames a new file into its place keeps it guarded.
class GuardedFile
{
public:
    explicit GuardedFile(const QString& path);
    ~GuardedFile();

    GuardedFile(const GuardedFile&) = delete;
    GuardedFile& operator=(const GuardedFile&) = delete;

    // Why a write to `target` must not go on (it would replace a guarded
    // file, named as its guard was given), or empty when it may. Each
    // refusal is counted.
    static QString RefusalFor(const WriteTarget& target);
    // The writes refused so far in this process: a run that refused one
    // did not write everything it was asked to.
    static int RefusedWrites();

private:
    QString m_path;
    WriteTarget m_target;
};

}
