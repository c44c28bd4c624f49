#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

// Text files the suite writes end their lines with CR LF, as the files of the
// Windows program did; readers accept CR LF or LF.
namespace tw::text {

inline constexpr char kCrLf[] = "\r\n";

// Writes the line followed by CR LF; false when the device did not take it all.
bool writeCrLfLine(QIODevice& device, QByteArrayView line);

// The line without its trailing LF or CR LF.
QByteArray chompLineEnd(QByteArrayView line);

}
