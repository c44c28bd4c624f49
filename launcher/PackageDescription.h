#pragma once

#include "launcher/PackageRecord.h"

#include <QByteArrayView>
#include <QString>

// The description file that each package folder holds: key="value" pairs
// (DisplayName, InstallExeName, ListPriority) anywhere in the text. The file
// is read in pieces of at most kPieceLength characters, each line and each
// piece of a longer line examined on its own, because packages already in
// the field were written for a reader that worked that way: a key split
// between two pieces is not found, and the first value taken on a line ends
// that line.
namespace tw::launcher {

inline constexpr char kPackageDescriptionName[] = "installinf.txt";
inline constexpr int kPieceLength = 126;
// The priority a package gets when its file gives none, or one out of range;
// it is also the largest one kept.
inline constexpr int kLowestPriority = 15;

// Fills the display name, program and priority of `record` from the file at
// `path` and settles its priority (kLowestPriority when none was valid).
// False when the file cannot be opened.
bool ReadPackageDescription(const QString& path, PackageRecord& record);

// Takes from one piece of the file the values `record` still lacks.
void ExaminePiece(QByteArrayView piece, PackageRecord& record);

// A number written as the C library's atoi reads it: leading white space, an
// optional sign and the digits up to the first other character; 0 when the
// text does not begin with a number. Beyond the range of int it saturates.
int LeadingInteger(QByteArrayView text);

}
