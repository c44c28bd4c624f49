#include "launcher/PackageDescription.h"

#include "common/TextFile.h"

#include <array>
#include <limits>
#include <optional>

namespace tw::launcher {
namespace {

struct FoundValue
{
    QByteArrayView value;
    // Where the value's closing quote stands in the piece.
    qsizetype closingQuote = 0;
};

// The value of `key` in `piece`: the text after the first `key="` up to the
// next quote. Nothing when the quote never closes or the value is empty.
std::optional<FoundValue> findValue(QByteArrayView piece, QByteArrayView key)
{
    const QByteArray opening = key.toByteArray() + "=\"";
    const qsizetype keyAt = piece.indexOf(opening);
    if (keyAt < 0)
        return std::nullopt;
    const qsizetype valueAt = keyAt + opening.size();
    const qsizetype closingQuote = piece.indexOf('"', valueAt);
    if (closingQuote <= valueAt)
        return std::nullopt;
    return FoundValue{piece.sliced(valueAt, closingQuote - valueAt), closingQuote};
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}

int LeadingInteger(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    constexpr long long limit = std::numeric_limits<int>::max();
    long long magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), limit + 1);
    const long long value = negative ? -magnitude : std::min(magnitude, limit);
    return static_cast<int>(value);
}

void ExaminePiece(QByteArrayView piece, PackageRecord& record)
{
    // A value taken ends the piece at its closing quote, so the later keys
    // are only looked for before it.
    if (record.displayName.isEmpty()) {
        if (const auto found = findValue(piece, "DisplayName")) {
            record.displayName = found->value.toByteArray();
            piece = piece.first(found->closingQuote);
        }
    }
    if (record.program.isEmpty()) {
        if (const auto found = findValue(piece, "InstallExeName")) {
            record.program = found->value.toByteArray();
            piece = piece.first(found->closingQuote);
        }
    }
    if (record.priority < 0) {
        if (const auto found = findValue(piece, "ListPriority"))
            record.priority = LeadingInteger(found->value);
    }
}

bool ReadPackageDescription(const QString& path, PackageRecord& record)
{
    CTextFile file;
    if (!file.Open(path, CTextFile::modeRead | CTextFile::shareDenyNone | CTextFile::typeText))
        return false;
    std::array<char, kPieceLength + 1> piece{};
    while (file.ReadString(piece.data(), piece.size()))
        ExaminePiece(QByteArrayView(piece.data()), record);
    file.Close();
    if (record.priority < 0 || record.priority > kLowestPriority)
        record.priority = kLowestPriority;
    return true;
}

}
