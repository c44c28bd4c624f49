/*
 * Reads and writes files that consist of one fixed-size header followed by key and text records,
 * with check sums over both. Reading accepts the header first and then takes records until the end
 * of the file or the first damage. Writing builds the complete file in memory and hands it to an
 * atomic save. Both directions share the same byte layout and sum functions, so a change to one
 * side must be matched on the other.
 */
#include "common/WordFile.h"

#include "platform/text/RegularFile.h"
#include "platform/text/SafeSave.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Stores the low byte first, going through the unsigned type so that negative values keep their
// bit pattern: -2 becomes FE FF.
void writeInt16(char* bytes, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[0] = static_cast<char>(bits & 0xFF);
    bytes[1] = static_cast<char>(bits >> 8);
}

QByteArray fieldText(const WordFileHeader& header, int offset)
{
    return FixedWidthFieldText(header.bytes.data() + offset, WordFileHeader::kTextFieldWidth);
}

void putFieldText(WordFileHeader& header, int offset, QByteArrayView text)
{
    // Longer text is cut so that the field's last byte stays free for a zero. The zero itself is
    // not written here, so the header must have been cleared beforehand.
    const auto length = std::min<qsizetype>(text.size(), WordFileHeader::kTextFieldWidth - 1);
    // An empty view may carry no buffer at all, and memcpy must never see null.
    if (length > 0)
        std::memcpy(header.bytes.data() + offset, text.data(), static_cast<std::size_t>(length));
}

// The lengths are narrowed to 16 bits, so the caller must have checked them: a size of 70000 would
// be stored as 4464. WriteWordFile does this against kMaxWordStringLength.
void appendRecord(QByteArray& file, const WordFileRecord& record)
{
    WordRecordHead head;
    head.keyLength = static_cast<std::int16_t>(record.key.size());
    head.keySum = WordStringSum(record.key);
    head.textLength = static_cast<std::int16_t>(record.text.size());
    head.textSum = WordStringSum(record.text);
    const auto encoded = head.Encode();
    file.append(encoded.data(), WordRecordHead::kSize);
    file.append(record.key);
    file.append(record.text);
}

}

QByteArray WordFileHeader::LanguageName() const
{
    return fieldText(*this, kLanguageNameOffset);
}

QByteArray WordFileHeader::Description() const
{
    return fieldText(*this, kDescriptionOffset);
}

std::int16_t WordFileHeader::StoredSum() const
{
    return ReadLittleEndianInt16(bytes.data() + kSumOffset);
}

bool WordFileHeader::IsSound() const
{
    // The sum alone is not enough: a header of nothing but zeros adds up to 0 and would match its
    // stored 0.
    return std::memcmp(bytes.data(), kMagic, kMagicSize) == 0 && StoredSum() == WordFileHeaderSum(*this);
}

// `bytes` must hold a full record head. Byte 3 belongs to no field and is ignored here; Encode
// leaves it zero.
WordRecordHead WordRecordHead::Decode(const char* bytes)
{
    WordRecordHead head;
    head.keyLength = ReadLittleEndianInt16(bytes);
    head.keySum = static_cast<std::uint8_t>(bytes[2]);
    head.textLength = ReadLittleEndianInt16(bytes + 4);
    head.textSum = static_cast<std::uint8_t>(bytes[6]);
    return head;
}

std::array<char, WordRecordHead::kSize> WordRecordHead::Encode() const
{
    std::array<char, kSize> bytes{};
    writeInt16(bytes.data(), keyLength);
    bytes[2] = static_cast<char>(keySum);
    writeInt16(bytes.data() + 4, textLength);
    bytes[6] = static_cast<char>(textSum);
    return bytes;
}

// Bytes count as signed, so 01 FF adds up to 0 and not 256. The running sum is unsigned, which
// makes it wrap at 65536 without signed overflow.
std::int16_t SignedByteSum16(QByteArrayView bytes)
{
    std::uint16_t sum = 0;
    for (const char byte : bytes)
        sum = static_cast<std::uint16_t>(sum + static_cast<std::int8_t>(byte));
    return static_cast<std::int16_t>(sum);
}

std::int16_t WordFileHeaderSum(const WordFileHeader& header)
{
    // Covers only the bytes in front of the sum field, so storing the sum does not change the
    // value it is checked against.
    return SignedByteSum16(QByteArrayView(header.bytes.data(), WordFileHeader::kSumOffset));
}

std::int16_t ReadLittleEndianInt16(const char* bytes)
{
    // Both bytes are made unsigned first; a negative low byte would otherwise spread its sign bits
    // over the high one. FE FF reads as -2.
    const auto low = static_cast<std::uint8_t>(bytes[0]);
    const auto high = static_cast<std::uint8_t>(bytes[1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

QByteArray FixedWidthFieldText(const char* field, int width)
{
    // A field without a zero gives its full width, so the search never leaves the field.
    const auto length = std::find(field, field + width, '\0') - field;
    return QByteArray(field, length);
}

std::uint8_t WordStringSum(QByteArrayView bytes)
{
    // Unlike the header's sum this one keeps only the low 8 bits: bytes 200 and 100 give 300,
    // stored as 44.
    std::uint8_t sum = 0;
    for (const char byte : bytes)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(byte));
    return sum;
}

void BuildWordFileHeader(WordFileHeader& header, QByteArrayView languageName, QByteArrayView description)
{
    header.bytes.fill('\0');
    std::memcpy(header.bytes.data(), WordFileHeader::kMagic, WordFileHeader::kMagicSize);
    putFieldText(header, WordFileHeader::kLanguageNameOffset, languageName);
    putFieldText(header, WordFileHeader::kDescriptionOffset, description);
    // Must stay last, as the sum has to include the magic and both texts.
    writeInt16(header.bytes.data() + WordFileHeader::kSumOffset, WordFileHeaderSum(header));
}

std::optional<WordFileHeader> ReadSoundWordFileHeader(const QString& path)
{
    QFile file;
    if (!tw::text::openRegularFile(file, path, kMaxWordFileSize, nullptr))
        return std::nullopt;
    WordFileHeader header;
    // A short or unsound header gives the same empty result as a file that did not open;
    // ReadWordFileRecords tells these cases apart.
    if (file.read(header.bytes.data(), WordFileHeader::kSize) != WordFileHeader::kSize || !header.IsSound())
        return std::nullopt;
    return header;
}

// A null `description` turns this into a plain check of the header. On failure the caller's text
// is left as it was.
bool ReadWordFileDescription(const QString& path, QByteArray* description)
{
    const std::optional<WordFileHeader> header = ReadSoundWordFileHeader(path);
    if (!header)
        return false;
    if (description)
        *description = header->Description();
    return true;
}

namespace {

// The next record of `file`, or the reason it could not be read whole; an
// empty optional with no reason at the end of the file.
std::optional<WordFileRecord> readRecord(QFile& file, qint64 number, QString& damage)
{
    std::array<char, WordRecordHead::kSize> headBytes{};
    const qint64 headRead = file.read(headBytes.data(), WordRecordHead::kSize);
    // Only a read of exactly 0 bytes, right at a record's border, is a normal end. Any other count
    // short of a full head, including a read error's -1, is reported as damage.
    if (headRead == 0)
        return std::nullopt;
    if (headRead != WordRecordHead::kSize) {
        damage = QStringLiteral("record %1 is cut short by the end of the file").arg(number);
        return std::nullopt;
    }
    const WordRecordHead head = WordRecordHead::Decode(headBytes.data());
    // Refused before the lengths are used as read sizes; a stored FF FF, for example, decodes to
    // -1. A length of 0 is accepted and gives an empty string.
    if (head.keyLength < 0 || head.textLength < 0) {
        damage = QStringLiteral("record %1 has a negative length").arg(number);
        return std::nullopt;
    }
    WordFileRecord record;
    record.key = file.read(head.keyLength);
    record.text = file.read(head.textLength);
    if (record.key.size() != head.keyLength || record.text.size() != head.textLength) {
        damage = QStringLiteral("record %1 is cut short by the end of the file").arg(number);
        return std::nullopt;
    }
    if (WordStringSum(record.key) != head.keySum || WordStringSum(record.text) != head.textSum) {
        damage = QStringLiteral("record %1 fails its check sum").arg(number);
        return std::nullopt;
    }
    return record;
}

}

WordFileContents ReadWordFileRecords(const QString& path)
{
    WordFileContents contents;
    QFile file;
    if (!tw::text::openRegularFile(file, path, kMaxWordFileSize, nullptr))
        return contents;
    // Set before the header is checked, so `opened` with a `damage` text means a bad file and
    // `opened` false means one that could not be opened.
    contents.opened = true;
    if (file.read(contents.header.bytes.data(), WordFileHeader::kSize) != WordFileHeader::kSize ||
        !contents.header.IsSound()) {
        contents.damage = QStringLiteral("the file header is not sound");
        return contents;
    }
    // Records are numbered from 0. Damage in record 3 ends the loop but leaves records 0 to 2 in
    // the list, so a caller must look at `damage` before taking the list as complete.
    while (auto record = readRecord(file, contents.records.size(), contents.damage))
        contents.records.append(std::move(*record));
    return contents;
}

bool WriteWordFile(const QString& path, const WordFileHeader& header, const QList<WordFileRecord>& records,
                   QString* error)
{
    // The header is stored exactly as given, sum included, so it should come from
    // BuildWordFileHeader or from a file that was read as sound.
    QByteArray file(header.bytes.data(), WordFileHeader::kSize);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const WordFileRecord& record = records[i];
        // One record that is too long refuses the whole file, and since nothing is saved until the
        // loop is done, the file at `path` is then untouched.
        if (record.key.size() > kMaxWordStringLength || record.text.size() > kMaxWordStringLength) {
            if (error)
                *error = QStringLiteral("Record %1 is longer than %2 bytes").arg(i).arg(kMaxWordStringLength);
            return false;
        }
        appendRecord(file, record);
    }
    return tw::text::saveFileAtomically(path, file, error);
}
