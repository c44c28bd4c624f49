#pragma once

#include <QString>

// Stored jobs, settings and word files name the suite's files without regard
// to case, so a stored name finds its file whatever the case of either. Every
// look-up of such a file goes through here.
namespace tw::text {

// The path of the file in `folder` whose name equals `name` ignoring case; an
// exact match wins. Empty when there is none. An empty folder means the
// current folder.
QString findFileIgnoringCase(const QString& folder, const QString& name);

// `path` itself when it exists, else the file of its folder whose name matches
// its last component ignoring case; empty when none does.
QString resolvePathIgnoringCase(const QString& path);

}
