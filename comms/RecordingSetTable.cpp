/*
 * Finds one logger's name in a directory of long records.
 */
#include "comms/RecordingSetTable.h"

QByteArray RecordingDirectory::NameAt(const QByteArray& directory, int record, int name)
{
    // Name 1 of record 2 starts at byte 166.
    const QByteArray field = directory.mid(record * kLongRecordSize + kNamesOffset + name * kNameSize, kNameSize);
    qsizetype end = 0;
    while (end < field.size() && field[end] > 0)
        ++end;
    return field.left(end);
}
