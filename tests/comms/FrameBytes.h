#pragma once

#include <QByteArray>
#include <initializer_list>

// Frames in tests are written as the byte values a line analyser would show.
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}
