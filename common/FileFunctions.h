#pragma once

#include <QString>
#include <memory>

// Small file helpers shared by every program. Stored paths name files without
// regard to case, so the file name is found whatever its case.

// Deletes the file. With `check`, a file that is not there counts as deleted.
// False when the delete fails (or, without `check`, the file is missing).
bool RemoveFile(const QString& path, bool check);

// True when the file's status can be read.
bool FileExists(const QString& path);

// An owned copy of a zero-terminated text, terminator included; null stays
// null.
std::unique_ptr<char[]> DupString(const char* text);
