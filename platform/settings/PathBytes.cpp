/*
 * Turns byte strings such as file names into texts that mark the bytes which are not UTF-8, and
 * turns one kind of marked text back. The round trip in IsPathText() decides what is text, and
 * textOf() splits a byte string by it. ShownPath() and TextKeepingBytes() differ only in the mark
 * they pass to it; KeptBytes() reverses the second.
 */
#include "platform/settings/PathBytes.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace tw::settings {

bool IsPathText(const QByteArray& bytes)
{
    // An undecodable byte becomes U+FFFD, which encodes as three other bytes, so the comparison
    // fails.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

namespace {

constexpr char16_t kFirstKeptByte = 0xDC80;
constexpr char16_t kLastKeptByte = 0xDCFF;

// The bytes in order, each run of UTF-8 text as its text and each byte that
// is none as `byte` makes it.
template <typename ByteText>
QString textOf(QByteArrayView bytes, ByteText byte)
{
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        // The longest run of text that starts here, a character at most.
        qsizetype length = std::min<qsizetype>(4, bytes.size() - at);
        // With "abc" followed by C3 A9, the four-byte slice cuts the last character and fails;
        // "abc" is taken, and the pair on the next round.
        while (length > 0 && !IsPathText(bytes.sliced(at, length).toByteArray()))
            --length;
        if (length == 0) {
            text += byte(uchar(bytes[at]));
            ++at;
        } else {
            text += QFile::decodeName(bytes.sliced(at, length).toByteArray());
            at += length;
        }
    }
    return text;
}

bool isKeptByte(const QString& text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    // After a high surrogate this is half of an ordinary character: U+10080 is D800 DC80, not a
    // kept byte 80.
    return c >= kFirstKeptByte && c <= kLastKeptByte && (at == 0 || !text[at - 1].isHighSurrogate());
}

}

QString ShownPath(const QByteArray& bytes)
{
    return textOf(bytes, [](uchar byte) { return QStringLiteral("\\x%1").arg(byte, 2, 16, QChar(u'0')); });
}

QString TextKeepingBytes(QByteArrayView bytes)
{
    return textOf(bytes, [](uchar byte) { return QString(QChar(char16_t(0xDC00 + byte))); });
}

std::optional<QByteArray> KeptBytes(const QString& text)
{
    QByteArray bytes;
    bool kept = false;
    qsizetype runStart = 0;
    // Goes one step past the end, so that the text after the last kept byte is appended too.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !isKeptByte(text, at))
            continue;
        bytes += QStringView(text).sliced(runStart, at - runStart).toUtf8();
        if (at < text.size()) {
            bytes += char(text[at].unicode() - 0xDC00);
            kept = true;
        }
        runStart = at + 1;
    }
    return kept ? std::optional<QByteArray>(bytes) : std::nullopt;
}

QString PathNotTextReason(const QByteArray& bytes, const QString& what)
{
    if (IsPathText(bytes))
        return QString();
    return QStringLiteral("\"%1\" (%2: its name is not UTF-8 text, in which the program names its files)")
        .arg(ShownPath(bytes), what);
}

QByteArray ProgramFolderBytes()
{
    QByteArray program(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), size_t(program.size()));
    // readlink() cuts a long path silently, so a result that fills the buffer may be incomplete
    // and counts as a failure.
    if (length <= 0 || length >= program.size())
        return QByteArray();
    program.truncate(length);
    const qsizetype slash = program.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : program.left(slash);
}

}
