#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The password file "fenmor.pwd" of the logger suite: a 54-byte header (the
// zero-terminated text "Brisca For Windows" and, at offset 46, a 32-bit value
// that is 0 when no logon is needed), then 206-byte records up to the end of
// the file. Kind 0 is a user, kind 2 the rights profile of a user.
//
// The password field never holds the password: it holds a salted one-way
// value (PBKDF2 over SHA-256) that fits the field's 50 characters. The file
// is its owner's alone to read (mode 0600); the one-way value guards the
// passwords where it is read all the same.
namespace password_file {

inline constexpr char kFileName[] = "fenmor.pwd";
inline constexpr char kHeaderText[] = "Brisca For Windows";
inline constexpr int kHeaderSize = 54;
inline constexpr int kNoLogonValueOffset = 46;
inline constexpr int kRecordSize = 206;
// Some eighty thousand users; a larger file is no password file and is
// not read.
inline constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

inline constexpr int kUserKind = 0;
inline constexpr int kRightsProfileKind = 2;

// Field widths of a user record, the terminating NUL included.
inline constexpr int kUserNameWidth = 43;
inline constexpr int kProfileTextWidth = 51;
inline constexpr int kPasswordWidth = 51;
// Where a rights-profile record names its user.
inline constexpr int kProfileUserNameOffset = 7;

using RecordBytes = std::array<char, kRecordSize>;

// A user record in the current layout. Records of the older layout (a
// non-zero byte at offset 1: the name starts there) are converted on reading.
struct UserRecord
{
    std::uint8_t level = 0;
    std::uint32_t rights = 0;
    QByteArray userName;
    QByteArray profileA;
    QByteArray profileB;
    // The stored one-way value, as it stands in the file.
    QByteArray passwordField;
    std::uint16_t value = 0;

    RecordBytes Encode() const;
    // The record when it is a user record (kind 0), in either layout.
    static std::optional<UserRecord> Decode(const RecordBytes& bytes);
};

// The header of a new password file; `logonRequired` sets its value at 46.
QByteArray BuildHeader(bool logonRequired);

// Whether a password file's first bytes say that no logon is needed: the
// whole header is there, its text matches exactly and its value at offset 46
// is 0.
bool HeaderSaysNoLogon(QByteArrayView header);

// The one-way value stored for a password: a fresh random salt and the key
// derived from it under today's work factor, in 47 printable characters.
QByteArray HashPassword(QByteArrayView password);

// Whether `password` gives `storedField` again, under the work factor that
// the field's version mark names (today's or an older one). The comparison
// takes the same time wherever the values differ. A field not made by
// HashPassword never matches.
bool PasswordMatches(QByteArrayView storedField, QByteArrayView password);

// Whether the field was made under today's work factor; one that was not is
// made again at the user's next logon.
bool HasCurrentVersion(QByteArrayView storedField);

// Adds the user to the password file of `folder`, or replaces the record of
// the user of the same name in place; creates the file (its header asking
// for a logon) when there is none. The file is replaced whole only when every
// byte was written. False with `error` set when the file is damaged, a text
// does not fit its field, or the write fails.
bool WriteUser(const QString& folder, const UserRecord& user, QString* error = nullptr);

}
