#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

// Text files the suite writes end their lines with CR LF, the line end of its
// stored text formats; readers accept CR LF or LF, so that a file edited with
// a tool that writes LF still reads.
namespace tw::text {

inline constexpr char kCrLf[] = "\r\n";

// Writes the line followed by CR LF; false when the device did not take it all.
bool writeCrLfLine(QIODevice& device, QByteArrayView line);

// The line without its trailing LF or CR LF.
QByteArray chompLineEnd(QByteArrayView line);

}
