#pragma once

#include "common/WordFile.h"

#include <QByteArray>
#include <QList>

#include <cstring>

// Word files and language selectors built byte by byte, so that tests can
// damage exactly the byte they mean to.
namespace tw::test {

inline QByteArray wordRecordBytes(const QByteArray& key, const QByteArray& text)
{
    WordRecordHead head;
    head.keyLength = static_cast<std::int16_t>(key.size());
    head.keySum = WordStringSum(key);
    head.textLength = static_cast<std::int16_t>(text.size());
    head.textSum = WordStringSum(text);
    const auto encoded = head.Encode();
    return QByteArray(encoded.data(), WordRecordHead::kSize) + key + text;
}

// A word file whose record n holds texts[n] under the key "Kn".
inline QByteArray wordFileBytes(const QList<QByteArray>& texts, const QByteArray& language = "English")
{
    WordFileHeader header;
    BuildWordFileHeader(header, language);
    QByteArray file(header.bytes.data(), WordFileHeader::kSize);
    for (qsizetype n = 0; n < texts.size(); ++n)
        file += wordRecordBytes("K" + QByteArray::number(n), texts[n]);
    return file;
}

// "default.lan": name at 100, extension at 200 (both copied as given, so a
// test can leave out the NUL), signed 16-bit sum at 204.
inline QByteArray selectorBytes(const QByteArray& languageName, const QByteArray& extension)
{
    QByteArray bytes(206, '\0');
    std::memcpy(bytes.data() + 100, languageName.constData(), static_cast<std::size_t>(std::min<qsizetype>(languageName.size(), 100)));
    std::memcpy(bytes.data() + 200, extension.constData(), static_cast<std::size_t>(std::min<qsizetype>(extension.size(), 4)));
    const auto sum = static_cast<std::uint16_t>(SignedByteSum16(QByteArrayView(bytes.constData(), 204)));
    bytes[204] = static_cast<char>(sum & 0xFF);
    bytes[205] = static_cast<char>(sum >> 8);
    return bytes;
}

}
