#pragma once

#include <QByteArray>
#include <QString>

// The information text the launcher shows under its packages: a plain
// Windows-1252 text file in the launcher's folder.
namespace tw::launcher {

inline constexpr char kInfoTextName[] = "information.txt";
// Lines longer than this are shown as several lines.
inline constexpr int kInfoPieceLength = 253;
// The most the text box holds; the rest of a longer file is left out.
inline constexpr int kInfoTextCapacity = 1999;

// The text of the file at `path`, its lines (and pieces of longer lines)
// each ended by CR LF; empty when the file cannot be opened.
QByteArray LoadInfoText(const QString& path);

}
