/*
 * Joins a line and its CR LF into one buffer for a single write, and strips one line end when
 * reading.
 */
#include "platform/text/CrLf.h"

namespace tw::text {

bool writeCrLfLine(QIODevice& device, QByteArrayView line)
{
    QByteArray bytes(line.data(), line.size());
    bytes.append(kCrLf);
    return device.write(bytes) == bytes.size();
}

QByteArray chompLineEnd(QByteArrayView line)
{
    // LF goes first, so that "a\r\n" loses both bytes; a lone trailing CR goes too.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QByteArray(line.data(), line.size());
}

}
