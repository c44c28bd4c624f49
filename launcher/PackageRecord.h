#pragma once

#include <QByteArray>
#include <QString>

// One software package found beside the launcher, as its folder's
// description file names it.
struct PackageRecord
{
    // The package folder's name as it is on disk: a folder looked for by an
    // upper-cased name would not be found on a file system that keeps case.
    QString folder;
    // Windows-1252 bytes, as written in the description file; decoded only
    // to be shown.
    QByteArray displayName;
    // The setup program, relative to the package folder, as written (it may
    // still separate folders with '\').
    QByteArray program;
    // 0 is listed first; negative while the file has not given one.
    int priority = -1;
};
