#pragma once

#include "common/TaggedField.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The 4-byte head of every record of a tagged record file: type, subtype and
// the 16-bit little-endian length of the whole record, head included.
struct TaggedRecord
{
    static constexpr int headSize = 4;
    // The length field is 16 bits wide and counts the head.
    static constexpr int maxPayload = 0xFFFF - headSize;
    static constexpr quint8 headerType = 0x81;
    static constexpr quint8 deletedType = 0xFF;

    quint8 type = 0;
    quint8 subtype = 0;
    quint16 length = 0;

    qsizetype payloadLength() const { return qsizetype(length) - headSize; }

    // The record starting at `position`, when its head is complete, its length
    // covers more than the head and the whole record lies inside `image`.
    // Anything else ends the records: a damaged length never leads a scan
    // outside the file.
    static std::optional<TaggedRecord> at(QByteArrayView image, qsizetype position);

    QByteArray head() const;
};

// The checksummed file of typed records in which the programs keep settings.
// Layout: a 32-bit sum of every byte from offset 4 on, a header record
// (type 0x81) holding the 32-bit file length and a tag text, then records one
// after another. A record whose size is unchanged is rewritten in place; one
// that changes size is marked deleted (type 255) and appended anew, so a file
// only grows.
//
// Every operation takes the file name and keeps nothing between calls. The
// file is worked on as one memory image: it is read whole (only a regular
// file, opened without waiting, of at most kMaxFileSize bytes), and a changed
// image replaces the file only when all of it was written, so a failed write
// leaves the old file as it was.
class CTaggedFile
{
public:
    // The settings kept in such files take kilobytes, and a profile of
    // every user level some 300 KB: a larger file is no file of the suite's
    // and is not read (a file is always read whole).
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    enum CheckResult { checkSound = 0, checkLengthDiffers = 1, checkSumDiffers = 2, checkNoHeader = 3 };

    // Fills every field whose record is found; 0 when the file passed its
    // check (found or not), -1 when it is missing, short or damaged, in which
    // case no field's memory is touched.
    static int ReadRecords(const QString& fileName, TaggedField* fields);
    static int ReadRecords(const QString& fileName, const TaggedFieldList& fields)
    {
        return ReadRecords(fileName, fields.head());
    }

    // Copies the payload of the first live record of this type and subtype
    // that fits elementSize * elementCount bytes; returns the bytes copied, 0
    // when none fits or the file cannot be read or (with `verify`) fails its
    // check.
    static int ReadRecord(const QString& fileName, quint8 type, quint8 subtype, void* buffer, int elementSize,
                          int elementCount, bool verify);

    // Writes one record per field, creating the file with its header when it
    // is missing; an existing file is written into as it stands, without a
    // header record too. With `update` a record of the same type, subtype and
    // size is rewritten in place and one of another size is marked deleted;
    // a new record goes where the scan stopped (the end of a sound file),
    // over the bytes there, and bytes beyond it are kept. Without `update`
    // every field is appended at the end of the file. A field with no
    // data, or a payload outside 1 to 65,531 bytes, is not written and makes
    // the result false; so does a file that cannot be read or replaced,
    // whose reason goes to `error` (may be null).
    static bool WriteRecords(const QString& fileName, TaggedField* fields, bool update, QString* error = nullptr);
    static bool WriteRecords(const QString& fileName, const TaggedFieldList& fields, bool update,
                             QString* error = nullptr)
    {
        return WriteRecords(fileName, fields.head(), update, error);
    }

    // Whether a write may go to the file: true when it is missing or passes
    // its check. A damaged file holds other programs' records that a
    // rewrite would seal as sound, so callers leave it alone; so is a file
    // that cannot be read. `error` (may be null) then says why.
    static bool CanUpdate(const QString& fileName, QString* error = nullptr);

    // The check of a file image: see CheckResult. A file of 4 bytes or less
    // has no sum to compare and gives checkSumDiffers.
    static int CheckSum(QByteArrayView image);

    // Scans from `position` for a live record of this type and subtype. Found:
    // returns its payload length, `position` at the record's start. Not found:
    // returns -1, `position` where the records end.
    static int FindRecord(QByteArrayView image, qsizetype& position, quint8 type, quint8 subtype);

    // Where every scan from the first record stops; the file's length when
    // its records run to its end.
    static qsizetype EndOfRecords(QByteArrayView image);

    // Rewrites the stored file length (when the header record is there) and
    // then the byte sum, which covers the new length.
    static void UpdateSumAndLength(QByteArray& image);

    // Creates or truncates the file to a header record and no records.
    static bool CreateWithHeader(const QString& fileName);

    // The image of a file with its header record and no records (35 bytes).
    static QByteArray HeaderImage();
};
