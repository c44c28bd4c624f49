#include "common/PasswordFile.h"

#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"
#include "platform/text/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace password_file {

namespace {

// The stored value: version mark, salt and derived key, base64 without
// padding so that it stays within the field. The mark names the work factor
// of the key derivation; values of an older mark still verify, and a logon
// that succeeds with one stores the password again under the current mark.
struct ValueVersion
{
    const char* mark;
    int iterations;
};
// A tenth of the current count for PBKDF2-HMAC-SHA256; password files in use
// may still hold values of it.
constexpr ValueVersion kFirstVersion {"2$", 60000};
// Slow enough to make guessing costly, quick enough for one logon.
constexpr ValueVersion kCurrentVersion {"3$", 600000};
constexpr const ValueVersion* kVersions[] = {&kFirstVersion, &kCurrentVersion};
constexpr int kSaltBytes = 9;
constexpr int kKeyBytes = 24;
constexpr mode_t kFileMode = 0600;
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Older records hold the name at offset 1 and every later field one byte on.
constexpr int kOldNameOffset = 1;
constexpr int kOldNameWidth = 42;

constexpr int kLevelOffset = 2;
constexpr int kRightsOffset = 4;
constexpr int kNameOffset = 8;
constexpr int kProfileAOffset = 51;
constexpr int kProfileBOffset = 102;
constexpr int kPasswordOffset = 153;
constexpr int kValueOffset = 204;

QByteArray fieldText(const RecordBytes& bytes, int offset, int width)
{
    const char* field = bytes.data() + offset;
    return QByteArray(field, std::find(field, field + width, '\0') - field);
}

bool putText(RecordBytes& bytes, int offset, int width, const QByteArray& text)
{
    if (text.size() >= width || text.contains('\0'))
        return false;
    std::memcpy(bytes.data() + offset, text.constData(), size_t(text.size()));
    return true;
}

// PBKDF2-HMAC-SHA256; empty when the derivation fails, which matches no
// stored key.
QByteArray deriveKey(QByteArrayView password, const QByteArray& salt, int iterations)
{
    QByteArray key(kKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          int(salt.size()), iterations, EVP_sha256(), kKeyBytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

// The version whose mark begins the stored value, if any.
const ValueVersion* versionOf(QByteArrayView storedField)
{
    for (const ValueVersion* version : kVersions) {
        if (storedField.startsWith(QByteArrayView(version->mark)))
            return version;
    }
    return nullptr;
}

bool sameBytesInConstantTime(const QByteArray& first, const QByteArray& second)
{
    if (first.size() != second.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < first.size(); ++i)
        difference |= static_cast<unsigned char>(first[i] ^ second[i]);
    return difference == 0;
}

std::uint32_t readUint32(const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

}

RecordBytes UserRecord::Encode() const
{
    RecordBytes bytes{};
    bytes[0] = kUserKind;
    bytes[kLevelOffset] = static_cast<char>(level);
    for (int i = 0; i < 4; ++i)
        bytes[kRightsOffset + i] = static_cast<char>((rights >> (8 * i)) & 0xFF);
    putText(bytes, kNameOffset, kUserNameWidth, userName);
    putText(bytes, kProfileAOffset, kProfileTextWidth, profileA);
    putText(bytes, kProfileBOffset, kProfileTextWidth, profileB);
    putText(bytes, kPasswordOffset, kPasswordWidth, passwordField);
    bytes[kValueOffset] = static_cast<char>(value & 0xFF);
    bytes[kValueOffset + 1] = static_cast<char>(value >> 8);
    return bytes;
}

std::optional<UserRecord> UserRecord::Decode(const RecordBytes& bytes)
{
    if (bytes[0] != kUserKind)
        return std::nullopt;
    UserRecord user;
    if (bytes[kOldNameOffset] != '\0') {
        // The older layout: no level or rights, fields one byte further on
        // and only the low byte of the value.
        user.userName = fieldText(bytes, kOldNameOffset, kOldNameWidth);
        user.profileA = fieldText(bytes, kProfileAOffset + 1, kProfileTextWidth - 1);
        user.profileB = fieldText(bytes, kProfileBOffset + 1, kProfileTextWidth - 1);
        user.passwordField = fieldText(bytes, kPasswordOffset + 1, kPasswordWidth - 1);
        user.value = static_cast<std::uint8_t>(bytes[kValueOffset + 1]);
        return user;
    }
    user.level = static_cast<std::uint8_t>(bytes[kLevelOffset]);
    user.rights = readUint32(bytes.data() + kRightsOffset);
    user.userName = fieldText(bytes, kNameOffset, kUserNameWidth);
    user.profileA = fieldText(bytes, kProfileAOffset, kProfileTextWidth);
    user.profileB = fieldText(bytes, kProfileBOffset, kProfileTextWidth);
    user.passwordField = fieldText(bytes, kPasswordOffset, kPasswordWidth);
    user.value = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[kValueOffset]) |
                                            (static_cast<std::uint8_t>(bytes[kValueOffset + 1]) << 8));
    return user;
}

QByteArray BuildHeader(bool logonRequired)
{
    QByteArray header(kHeaderSize, '\0');
    std::memcpy(header.data(), kHeaderText, sizeof kHeaderText);
    header[kNoLogonValueOffset] = logonRequired ? 1 : 0;
    return header;
}

bool HeaderSaysNoLogon(QByteArrayView header)
{
    if (header.size() < kHeaderSize)
        return false;
    const QByteArray text = QByteArray(header.data(), kHeaderSize).left(int(std::strlen(kHeaderText)) + 1);
    return text == QByteArray(kHeaderText, sizeof kHeaderText) && readUint32(header.data() + kNoLogonValueOffset) == 0;
}

QByteArray HashPassword(QByteArrayView password)
{
    QByteArray salt(kSaltBytes, '\0');
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QByteArray(kCurrentVersion.mark) + salt.toBase64(kBase64) + '$' +
           deriveKey(password, salt, kCurrentVersion.iterations).toBase64(kBase64);
}

bool HasCurrentVersion(QByteArrayView storedField)
{
    return versionOf(storedField) == &kCurrentVersion;
}

bool PasswordMatches(QByteArrayView storedField, QByteArrayView password)
{
    const ValueVersion* version = versionOf(storedField);
    if (!version)
        return false;
    const QList<QByteArray> parts = storedField.toByteArray().mid(qsizetype(std::strlen(version->mark))).split('$');
    if (parts.size() != 2)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[0], kBase64);
    const auto key = QByteArray::fromBase64Encoding(parts[1], kBase64);
    if (!salt || !key || salt.decoded.size() != kSaltBytes || key.decoded.size() != kKeyBytes)
        return false;
    return sameBytesInConstantTime(deriveKey(password, salt.decoded, version->iterations), key.decoded);
}

bool WriteUser(const QString& folder, const UserRecord& user, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (user.userName.isEmpty() || user.userName.size() >= kUserNameWidth || user.userName.contains('\0'))
        return fail(QStringLiteral("A user name must have 1 to %1 characters").arg(kUserNameWidth - 1));
    if (user.profileA.size() >= kProfileTextWidth || user.profileB.size() >= kProfileTextWidth ||
        user.passwordField.size() >= kPasswordWidth)
        return fail(QStringLiteral("A profile text or the password value is too long for its field"));

    QString path = tw::text::findFileIgnoringCase(folder, QString::fromLatin1(kFileName));
    QByteArray image;
    if (path.isEmpty()) {
        path = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).filePath(QString::fromLatin1(kFileName));
        image = BuildHeader(true);
    } else {
        QString why;
        std::optional<QByteArray> existing = tw::text::readRegularFile(path, kMaxFileSize, &why);
        if (!existing)
            return fail(QStringLiteral("Cannot read %1: %2").arg(path, why));
        image = std::move(*existing);
        const QByteArray expected(kHeaderText, sizeof kHeaderText);
        if (image.size() < kHeaderSize || image.left(expected.size()) != expected ||
            (image.size() - kHeaderSize) % kRecordSize != 0)
            return fail(QStringLiteral("%1 is not a whole password file; it was left as it is").arg(path));
    }

    // Readers take the last record of a name, so that is the one replaced.
    const RecordBytes record = user.Encode();
    qsizetype position = -1;
    for (qsizetype at = kHeaderSize; at < image.size(); at += kRecordSize) {
        RecordBytes existing{};
        std::memcpy(existing.data(), image.constData() + at, kRecordSize);
        const auto found = UserRecord::Decode(existing);
        if (found && found->userName == user.userName)
            position = at;
    }
    if (position >= 0)
        image.replace(position, kRecordSize, QByteArray(record.data(), kRecordSize));
    else
        image.append(record.data(), kRecordSize);
    // Readable by its owner alone: the values are slow to guess, not
    // impossible, and other local users have no business trying.
    return tw::text::saveFileAtomically(path, image, error, kFileMode);
}

}
