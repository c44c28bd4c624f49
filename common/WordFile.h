#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The binary word file that holds the user-interface texts of one language:
// a 302-byte header, then records of key and text up to the end of the file,
// with no count stored. The position of a record is the text's number; the
// key pairs a translation with its English text. Integers are little-endian
// and texts are Windows-1252 bytes, stored exactly as their author wrote them.

// The fixed header. Bytes no field covers are zero.
struct WordFileHeader
{
    static constexpr int kSize = 302;
    static constexpr int kMagicSize = 24; // the text and its NUL: both are compared
    static constexpr int kLanguageNameOffset = 100;
    static constexpr int kDescriptionOffset = 200;
    static constexpr int kTextFieldWidth = 100; // at most 99 characters and a NUL
    static constexpr int kSumOffset = 300;
    static constexpr char kMagic[kMagicSize] = "Tarvek Binary Word File";

    std::array<char, kSize> bytes{};

    // The fields as stored, each read only within its width even when its
    // NUL is missing.
    QByteArray LanguageName() const;
    QByteArray Description() const;
    std::int16_t StoredSum() const;

    // Magic (with its NUL) and header sum both match.
    bool IsSound() const;
};

// The 8 bytes in front of every record. The two reserved bytes are written as
// zero and never read.
struct WordRecordHead
{
    static constexpr int kSize = 8;

    std::int16_t keyLength = 0;
    std::uint8_t keySum = 0;
    std::int16_t textLength = 0;
    std::uint8_t textSum = 0;

    static WordRecordHead Decode(const char* bytes);
    std::array<char, kSize> Encode() const;
};

// One record as the translator keeps it: the key and the text, raw bytes.
struct WordFileRecord
{
    QByteArray key;
    QByteArray text;
};

// A key or text longer than this does not fit its signed 16-bit length.
inline constexpr int kMaxWordStringLength = 32767;

// A language's texts take some hundred kilobytes; a larger file is no word
// file and is not read.
inline constexpr qint64 kMaxWordFileSize = 16 * 1024 * 1024;

// Sum of the bytes with each byte taken as a signed value (-128..127), kept to
// 16 bits: the check of the word-file header and of the language selector.
// Bytes of 128 and above therefore count as negative.
std::int16_t SignedByteSum16(QByteArrayView bytes);

// The header's sum, over bytes 0-299.
std::int16_t WordFileHeaderSum(const WordFileHeader& header);

std::int16_t ReadLittleEndianInt16(const char* bytes);

// The text of a fixed-width field: up to its NUL, or the whole width when the
// NUL is missing.
QByteArray FixedWidthFieldText(const char* field, int width);

// The record sum: the plain sum of the string's bytes modulo 256.
std::uint8_t WordStringSum(QByteArrayView bytes);

// Fills `header`: magic, language name and (when not empty) description, each
// cut to 99 characters so that its NUL fits; then the header sum.
void BuildWordFileHeader(WordFileHeader& header, QByteArrayView languageName, QByteArrayView description = {});

// The header of the file when all of its 302 bytes could be read and it is
// sound; nothing when the file is missing, short, or fails the magic or sum.
std::optional<WordFileHeader> ReadSoundWordFileHeader(const QString& path);

// True when the file's header is sound; then copies its description into
// `description` (may be null).
bool ReadWordFileDescription(const QString& path, QByteArray* description);

// What a whole reading of a word file found. Reading stops at the first
// damage (a header that is not sound, a negative length, a record cut short
// by the end of the file, a failed sum), so `records` holds only records that
// were read whole and sound.
struct WordFileContents
{
    bool opened = false;
    WordFileHeader header;
    QList<WordFileRecord> records;
    // Why the reading stopped early; empty when it reached the end whole.
    QString damage;

    bool IsWhole() const { return opened && damage.isEmpty(); }
};

WordFileContents ReadWordFileRecords(const QString& path);

// Writes the header and the records in order as a whole new file, replacing
// any file of that name only when every byte was written, so a failed write
// leaves the old file as it was. Refuses (false, with `error` set) a key or
// text longer than kMaxWordStringLength before anything is written.
bool WriteWordFile(const QString& path, const WordFileHeader& header, const QList<WordFileRecord>& records,
                   QString* error = nullptr);
