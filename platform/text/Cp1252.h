#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Texts of the suite's files are Windows-1252 bytes. Models and byte sums keep
// the raw bytes; these convert only at the edge where a text is shown or typed.
namespace tw::text {

QString decodeCp1252(QByteArrayView bytes);

// Characters that Windows-1252 cannot hold become '?', as the ANSI code page does.
QByteArray encodeCp1252(QStringView text);

}
