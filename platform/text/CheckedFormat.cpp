#include "platform/text/CheckedFormat.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace tw::text {

namespace {

// Wider fields than this are taken for a damaged text rather than filled, so
// a bad translation cannot ask for gigabytes of padding.
constexpr int maxFieldWidth = 999;

// One piece of a parsed format: literal bytes, or one conversion.
struct Piece
{
    QByteArray literal;
    char conversion = 0;  // 0 for a literal piece
    QByteArray flagsWidthPrecision;
    int bits = 32;  // width of an integer argument
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of digits at `i`; false when it is too large to be meant.
bool skipNumber(QByteArrayView format, qsizetype& i)
{
    int value = 0;
    while (i < format.size() && isDigit(format[i])) {
        value = value * 10 + (format[i++] - '0');
        if (value > maxFieldWidth)
            return false;
    }
    return true;
}

// The bits of an integer argument that a length modifier names; plain and
// "l" are 32 bits, the width a `long` has in the word files' texts.
int readLength(QByteArrayView format, qsizetype& i)
{
    const QByteArrayView rest = format.sliced(i);
    struct Length { const char* text; int bits; };
    // Longest first, so that "hh" is not read as "h".
    static constexpr Length lengths[] = {{"hh", 8}, {"ll", 64}, {"I64", 64}, {"I32", 32},
                                         {"h", 16}, {"l", 32}, {"L", 64}};
    for (const Length& length : lengths) {
        const QByteArrayView text(length.text);
        if (rest.startsWith(text)) {
            i += text.size();
            return length.bits;
        }
    }
    return 32;
}

bool isIntegerConversion(char c)
{
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X';
}

bool isRealConversion(char c)
{
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
}

// Parses one conversion after its '%' (at `i`); nothing when it is not one
// this formatter fills.
std::optional<Piece> readConversion(QByteArrayView format, qsizetype& i)
{
    const qsizetype start = i;
    while (i < format.size() && QByteArrayView("-+ #0").contains(format[i]))
        ++i;
    if (!skipNumber(format, i))
        return std::nullopt;
    if (i < format.size() && format[i] == '.') {
        ++i;
        if (!skipNumber(format, i))
            return std::nullopt;
    }
    Piece piece;
    piece.flagsWidthPrecision = format.sliced(start, i - start).toByteArray();
    const qsizetype lengthStart = i;
    piece.bits = readLength(format, i);
    const QByteArrayView length = format.sliced(lengthStart, i - lengthStart);
    if (i >= format.size())
        return std::nullopt;
    piece.conversion = format[i++];
    // "%lf" and "%Lf" both mean a double to the 32-bit C library.
    const bool lengthFits = length.isEmpty() || isIntegerConversion(piece.conversion)
        || (isRealConversion(piece.conversion) && (length == "l" || length == "L"));
    const bool known = isIntegerConversion(piece.conversion) || isRealConversion(piece.conversion)
        || piece.conversion == 's' || piece.conversion == 'c';
    if (!known || !lengthFits)
        return std::nullopt;
    return piece;
}

std::optional<std::vector<Piece>> parse(QByteArrayView format)
{
    std::vector<Piece> pieces;
    QByteArray literal;
    qsizetype i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            literal += c;
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            literal += '%';
            ++i;
            continue;
        }
        auto conversion = readConversion(format, i);
        if (!conversion)
            return std::nullopt;
        pieces.push_back(Piece{literal});
        literal.clear();
        pieces.push_back(std::move(*conversion));
    }
    pieces.push_back(Piece{literal});
    return pieces;
}

bool fits(const Piece& piece, const FormatArgument& argument)
{
    using Kind = FormatArgument::Kind;
    if (isIntegerConversion(piece.conversion) || piece.conversion == 'c')
        return argument.kind() == Kind::Integer || argument.kind() == Kind::Character;
    if (isRealConversion(piece.conversion))
        return argument.kind() == Kind::Double;
    return argument.kind() == Kind::String;
}

// printf with one value, into a buffer of the size it needs.
template <typename T>
QByteArray printOne(const QByteArray& spec, T value)
{
    const int size = std::snprintf(nullptr, 0, spec.constData(), value);
    if (size <= 0)
        return {};
    QByteArray out(size, '\0');
    std::snprintf(out.data(), size_t(size) + 1, spec.constData(), value);
    return out;
}

// The value cut to the width the conversion names and, for a signed
// conversion, sign-extended again, as the 32-bit C library would have read it
// from the argument list.
quint64 cutToWidth(qint64 value, int bits, bool isSigned)
{
    if (bits >= 64)
        return quint64(value);
    const quint64 mask = (quint64(1) << bits) - 1;
    quint64 cut = quint64(value) & mask;
    if (isSigned && (cut >> (bits - 1)) & 1)
        cut |= ~mask;
    return cut;
}

QByteArray fill(const Piece& piece, const FormatArgument& argument)
{
    const QByteArray spec = '%' + piece.flagsWidthPrecision;
    const char conversion = piece.conversion;
    if (conversion == 'c')
        return printOne(spec + 'c', int(quint8(argument.integer())));
    if (conversion == 'd' || conversion == 'i')
        return printOne(spec + "ll" + conversion, (long long)cutToWidth(argument.integer(), piece.bits, true));
    if (isIntegerConversion(conversion))
        return printOne(spec + "ll" + conversion, (unsigned long long)cutToWidth(argument.integer(), piece.bits, false));
    if (isRealConversion(conversion))
        return printOne(spec + conversion, argument.real());
    return printOne(spec + 's', argument.string().constData());
}

QByteArray plainText(const FormatArgument& argument)
{
    switch (argument.kind()) {
    case FormatArgument::Kind::Integer:
        return argument.isUnsigned() ? QByteArray::number(quint64(argument.integer()))
                                     : QByteArray::number(argument.integer());
    case FormatArgument::Kind::Double:
        return printOne("%g", argument.real());
    case FormatArgument::Kind::Character:
        return QByteArray(1, char(argument.integer()));
    case FormatArgument::Kind::String:
        break;
    }
    return argument.string();
}

QByteArray textFollowedByArguments(QByteArrayView format, std::initializer_list<FormatArgument> arguments)
{
    QByteArray out = format.toByteArray();
    for (const FormatArgument& argument : arguments)
        out += ' ' + plainText(argument);
    return out;
}

}

QByteArray formatChecked(QByteArrayView format, std::initializer_list<FormatArgument> arguments)
{
    const auto pieces = parse(format);
    if (!pieces)
        return textFollowedByArguments(format, arguments);
    std::vector<const Piece*> conversions;
    for (const Piece& piece : *pieces) {
        if (piece.conversion)
            conversions.push_back(&piece);
    }
    if (conversions.size() != arguments.size())
        return textFollowedByArguments(format, arguments);
    auto argument = arguments.begin();
    for (const Piece* conversion : conversions) {
        if (!fits(*conversion, *argument++))
            return textFollowedByArguments(format, arguments);
    }
    QByteArray out;
    argument = arguments.begin();
    for (const Piece& piece : *pieces)
        out += piece.conversion ? fill(piece, *argument++) : piece.literal;
    return out;
}

}
