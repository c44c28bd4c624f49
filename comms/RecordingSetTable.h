#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// Which recording sets of a USB suitcase a download takes, in download
// order, and the job file each set's recordings are saved in. A set without
// names downloads every occupied position of the suitcase.
struct RecordingSetEntry
{
    static constexpr int kNames = 8;

    int setNumber = -1;  // as the logger numbers its sets, from 1; -1: none
    QString path;        // the set's job file; empty: saved nowhere
    bool namesPresent = false;
    std::array<QByteArray, kNames> names;  // by position 1 to 8; empty: none
};

struct RecordingSetTable
{
    static constexpr int kEntries = 255;

    // Every entry empty.
    void Clear() { entries.fill(RecordingSetEntry()); }

    std::array<RecordingSetEntry, kEntries> entries;
    int current = 0;
};

// The records of a suitcase's directory of recording sets: 255 records of 10
// bytes, or 32 records of 74 bytes that also name the loggers of each set.
namespace RecordingDirectory {
constexpr int kShortRecords = 255;
constexpr int kShortRecordSize = 10;
constexpr int kLongRecords = 32;
constexpr int kLongRecordSize = 74;
constexpr int kNamesOffset = 10;
constexpr int kNameSize = 8;

inline int RecordSize(bool withNames)
{
    return withNames ? kLongRecordSize : kShortRecordSize;
}
inline int Records(bool withNames)
{
    return withNames ? kLongRecords : kShortRecords;
}
// The name in an 8-byte field: up to its first byte that is 0 or above 127.
QByteArray NameAt(const QByteArray& directory, int record, int name);
}
