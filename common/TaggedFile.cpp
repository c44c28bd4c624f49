/*
 * Stores and fetches typed records in a checksummed file, working on a copy of the whole file in
 * memory. Reads load the image, check it where required, and step from record to record by the
 * stored lengths, starting at offset 4. Writes load the image or build a fresh one, change or add
 * records, then renew length and sum before one atomic save. All scans rely on TaggedRecord::at
 * for their bounds, so a position is only advanced by a length it has accepted.
 */
#include "common/TaggedFile.h"

#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"
#include "platform/text/SafeSave.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype sumOffset = 0;
constexpr qsizetype firstRecordOffset = 4;
// The header record's head takes bytes 4 to 7, so its payload starts here with the file length,
// and the tag follows at offset 12.
constexpr qsizetype fileLengthOffset = 8;
constexpr char tagText[] = "BRISCA FOR WINDOWS V1.0";
// The terminating zero is left out, which gives 23 bytes of tag and a header record of 31.
constexpr qsizetype tagLength = sizeof tagText - 1;
// The header record holds the 32-bit file length and the tag.
constexpr quint16 headerRecordLength = quint16(8 + tagLength);

// Does no bounds check; callers first make sure that four bytes exist at the offset.
quint32 readLittleEndian32(QByteArrayView image, qsizetype offset)
{
    return qFromLittleEndian<quint32>(image.data() + offset);
}

void writeLittleEndian32(QByteArray& image, qsizetype offset, quint32 value)
{
    qToLittleEndian<quint32>(value, image.data() + offset);
}

// Unsigned 32-bit sum of every byte after the stored sum; it wraps, as the
// 32-bit field that stores it does.
quint32 byteSum(QByteArrayView image)
{
    quint32 sum = 0;
    for (qsizetype i = firstRecordOffset; i < image.size(); ++i)
        sum += quint8(image[i]);
    return sum;
}

// The file named, found whatever the case of its name; the name itself when
// there is none yet.
QString existingOrNewPath(const QString& fileName)
{
    const QString existing = tw::text::resolvePathIgnoringCase(fileName);
    return existing.isEmpty() ? fileName : existing;
}

std::optional<QByteArray> readWholeFile(const QString& fileName, QString* error = nullptr)
{
    const QString path = tw::text::resolvePathIgnoringCase(fileName);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("the file is missing");
        return std::nullopt;
    }
    return tw::text::readRegularFile(path, CTaggedFile::kMaxFileSize, error);
}

bool isWritable(const TaggedField& field)
{
    // An empty payload would make a record that TaggedRecord::at rejects, ending every scan there.
    // The upper limit keeps the total within 16 bits: 65,531 plus the 4-byte head is 65,535.
    return field.data && field.capacity() >= 1 && field.capacity() <= TaggedRecord::maxPayload;
}

QByteArray recordOf(const TaggedField& field)
{
    // The narrowing to 16 bits loses nothing only because isWritable has passed the field. Three
    // elements of 2 bytes give a capacity of 6 and a length of 10.
    const TaggedRecord head{field.type, field.subtype, quint16(field.capacity() + TaggedRecord::headSize)};
    return head.head() + QByteArray(static_cast<const char*>(field.data), field.capacity());
}

void writeUpdating(QByteArray& image, const TaggedField& field)
{
    const QByteArray record = recordOf(field);
    qsizetype position = firstRecordOffset;
    int payload = 0;
    // FindRecord leaves `position` on the match, or where the records end when there is none. The
    // first match of equal size is replaced and ends the search, so later records of the same kind
    // stay untouched.
    while ((payload = CTaggedFile::FindRecord(image, position, field.type, field.subtype)) >= 0) {
        if (payload == field.capacity()) {
            image.replace(position, record.size(), record);
            return;
        }
        // Only the type byte changes; the length must survive, because scans still need it to step
        // over the dead record.
        image[position] = char(TaggedRecord::deletedType);
        position += payload + TaggedRecord::headSize;
    }
    // Where the scan stopped, over whatever bytes lie there: the end of a
    // sound file. Bytes beyond the new record stay as they were.
    const qsizetype overwritten = std::min<qsizetype>(record.size(), image.size() - position);
    // At the end of a sound file nothing is overwritten and this is a plain append. With 3 stray
    // bytes there and a 10-byte record, those 3 are replaced and the image grows by 7.
    image.replace(position, overwritten, record);
}

void copyPayload(QByteArrayView image, qsizetype recordPosition, void* destination, qsizetype payloadLength)
{
    std::memcpy(destination, image.data() + recordPosition + TaggedRecord::headSize, size_t(payloadLength));
}

void writeAppending(QByteArray& image, const TaggedField& field)
{
    image.append(recordOf(field));
}

}

std::optional<TaggedRecord> TaggedRecord::at(QByteArrayView image, qsizetype position)
{
    if (position < 0 || image.size() - position < headSize)
        return std::nullopt;
    TaggedRecord record;
    record.type = quint8(image[position]);
    record.subtype = quint8(image[position + 1]);
    record.length = qFromLittleEndian<quint16>(image.data() + position + 2);
    // A length of 4 or less is refused, so each step of a scan moves on by at least 5 bytes and
    // the loops are sure to end.
    if (record.length <= headSize || record.length > image.size() - position)
        return std::nullopt;
    return record;
}

QByteArray TaggedRecord::head() const
{
    QByteArray bytes(headSize, '\0');
    bytes[0] = char(type);
    bytes[1] = char(subtype);
    qToLittleEndian<quint16>(length, bytes.data() + 2);
    return bytes;
}

int CTaggedFile::CheckSum(QByteArrayView image)
{
    if (image.size() <= firstRecordOffset)
        return checkSumDiffers;
    // The sum is compared first, so the header and length results are only given for an image
    // whose sum matches.
    if (readLittleEndian32(image, sumOffset) != byteSum(image))
        return checkSumDiffers;
    if (quint8(image[firstRecordOffset]) != TaggedRecord::headerType)
        return checkNoHeader;
    if (image.size() < fileLengthOffset + 4 || readLittleEndian32(image, fileLengthOffset) != quint32(image.size()))
        return checkLengthDiffers;
    return checkSound;
}

int CTaggedFile::FindRecord(QByteArrayView image, qsizetype& position, quint8 type, quint8 subtype)
{
    // The position is both input and output. To look for a further match the caller must first
    // move it past the found record, or the same one is returned again.
    while (const auto record = TaggedRecord::at(image, position)) {
        if (record->type == type && record->subtype == subtype)
            return int(record->payloadLength());
        position += record->length;
    }
    return -1;
}

qsizetype CTaggedFile::EndOfRecords(QByteArrayView image)
{
    qsizetype position = firstRecordOffset;
    while (const auto record = TaggedRecord::at(image, position))
        position += record->length;
    return position;
}

void CTaggedFile::UpdateSumAndLength(QByteArray& image)
{
    if (image.size() <= firstRecordOffset)
        return;
    // Without a header record, the bytes at offset 8 belong to some other record and must not be
    // overwritten with a length.
    if (quint8(image[firstRecordOffset]) == TaggedRecord::headerType && image.size() >= fileLengthOffset + 4)
        writeLittleEndian32(image, fileLengthOffset, quint32(image.size()));
    writeLittleEndian32(image, sumOffset, byteSum(image));
}

QByteArray CTaggedFile::HeaderImage()
{
    // Sum and length start as zeros and are filled in at the end, once the size is known: 4 for
    // the sum, 4 for the head, 4 for the length and 23 for the tag make 35.
    QByteArray image(4, '\0');
    image += TaggedRecord{TaggedRecord::headerType, 0, headerRecordLength}.head();
    image += QByteArray(4, '\0');
    image += QByteArray(tagText, tagLength);
    UpdateSumAndLength(image);
    return image;
}

bool CTaggedFile::CreateWithHeader(const QString& fileName)
{
    return tw::text::saveFileAtomically(existingOrNewPath(fileName), HeaderImage());
}

bool CTaggedFile::WriteRecords(const QString& fileName, TaggedField* fields, bool update, QString* error)
{
    const QString path = existingOrNewPath(fileName);
    QByteArray image;
    // A file that exists but cannot be read ends the call here; otherwise it would be taken for a
    // missing one and replaced by a fresh image.
    if (QFileInfo::exists(path)) {
        QString why;
        const auto existing = readWholeFile(path, &why);
        if (!existing) {
            if (error)
                *error = QStringLiteral("the file cannot be read whole: %1").arg(why);
            return false;
        }
        image = *existing;
    }
    // An existing file is written into as it is, header record or not.
    if (image.isEmpty() && !QFileInfo::exists(path))
        image = HeaderImage();
    // Makes room for the sum, so that record scans can start at offset 4 even in an existing file
    // that was empty.
    if (image.size() < firstRecordOffset)
        image.resize(firstRecordOffset, '\0');

    bool everyFieldWritten = true;
    for (const TaggedField* field = fields; field; field = field->next) {
        // An unusable field is skipped and the rest are still written, so a false result does not
        // mean that the file is unchanged.
        if (!isWritable(*field)) {
            everyFieldWritten = false;
            continue;
        }
        if (update)
            writeUpdating(image, *field);
        else
            writeAppending(image, *field);
    }
    UpdateSumAndLength(image);
    // The save stands first in the condition so that it runs even when a field was skipped; the
    // other way round, the good records would be dropped.
    return tw::text::saveFileAtomically(path, image, error) && everyFieldWritten;
}

bool CTaggedFile::CanUpdate(const QString& fileName, QString* error)
{
    // A missing file has nothing to damage, so this case is settled before the read, which would
    // report it as an error.
    if (tw::text::resolvePathIgnoringCase(fileName).isEmpty())
        return true;
    const auto image = readWholeFile(fileName, error);
    if (image && CheckSum(*image) != checkSound && error)
        *error = QStringLiteral("the file is damaged");
    return image && CheckSum(*image) == checkSound;
}

int CTaggedFile::ReadRecords(const QString& fileName, TaggedField* fields)
{
    const auto image = readWholeFile(fileName);
    if (!image || image->size() <= firstRecordOffset || CheckSum(*image) != checkSound)
        return -1;

    int unfilled = 0;
    for (TaggedField* field = fields; field; field = field->next) {
        // Zero marks a field as not yet filled, which works because no accepted record has an
        // empty payload. The marks are reset only after the file passes its check, so a result of
        // -1 leaves the old counts.
        field->bytesRead = 0;
        ++unfilled;
    }
    qsizetype position = firstRecordOffset;
    while (unfilled > 0) {
        const auto record = TaggedRecord::at(*image, position);
        if (!record)
            break;
        // Each record goes to the first unfilled field that matches and has room, so two fields of
        // the same type and subtype receive successive records. A 6-byte payload in an 8-byte
        // field sets bytesRead to 6 and leaves the last 2 bytes as they were.
        for (TaggedField* field = fields; field; field = field->next) {
            if (field->bytesRead == 0 && field->data && field->type == record->type
                && field->subtype == record->subtype && field->capacity() >= record->payloadLength()) {
                copyPayload(*image, position, field->data, record->payloadLength());
                field->bytesRead = qint32(record->payloadLength());
                --unfilled;
                break;
            }
        }
        position += record->length;
    }
    return 0;
}

int CTaggedFile::ReadRecord(const QString& fileName, quint8 type, quint8 subtype, void* buffer, int elementSize,
                            int elementCount, bool verify)
{
    const auto image = readWholeFile(fileName);
    // Without `verify` a file with a wrong sum is still searched; the scan then rests on the
    // bounds checks of TaggedRecord::at alone.
    if (!image || !buffer || (verify && CheckSum(*image) != checkSound))
        return 0;
    const qint64 capacity = qint64(elementSize) * elementCount;
    qsizetype position = firstRecordOffset;
    int payload = 0;
    while ((payload = FindRecord(*image, position, type, subtype)) >= 0) {
        if (capacity >= payload) {
            copyPayload(*image, position, buffer, payload);
            return payload;
        }
        // Steps over a record too large for the buffer. With room for 4 bytes, a payload of 8
        // moves the position on by 12, and a later one of 4 is copied.
        position += payload + TaggedRecord::headSize;
    }
    return 0;
}
