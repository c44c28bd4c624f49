#pragma once

#include <QString>

namespace tw::text {

// The name a write to `path` lands on: a symbolic link, or a chain of them,
// is followed to the name it gives, whether that exists or not (a file is
// made there); a loop of links leaves `path` as it is.
QString writeTarget(const QString& path);

// Whether writing `output` would put new contents in place of `file`: both
// name one file (the same device and inode, hard links included), or,
// while either is missing, the names they resolve to (links followed,
// folders made canonical) are one. A writer that answers true must not
// write: a job's own file would be lost under an export named like it.
bool writingReplaces(const QString& output, const QString& file);

}
