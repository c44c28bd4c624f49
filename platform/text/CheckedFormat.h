#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <concepts>
#include <initializer_list>
#include <string>

namespace tw::text {

// One value for a printf-style word text. Texts are raw Windows-1252 bytes,
// so strings are passed as bytes too.
class FormatArgument
{
public:
    enum class Kind { Integer, Double, String, Character };

    template <std::integral T>
        requires(!std::same_as<T, char>)
    FormatArgument(T value)
        : m_kind(Kind::Integer), m_integer(qint64(value)), m_unsigned(std::unsigned_integral<T> && !std::same_as<T, bool>)
    {
    }
    template <std::floating_point T>
    FormatArgument(T value)
        : m_kind(Kind::Double), m_double(double(value))
    {
    }
    FormatArgument(char value)
        : m_kind(Kind::Character), m_integer(value)
    {
    }
    // A null text is shown as "(null)", as the C library shows it.
    FormatArgument(const char* text)
        : m_kind(Kind::String), m_string(text ? QByteArray(text) : QByteArray("(null)"))
    {
    }
    FormatArgument(const QByteArray& text)
        : m_kind(Kind::String), m_string(text)
    {
    }
    FormatArgument(const std::string& text)
        : m_kind(Kind::String), m_string(QByteArray::fromStdString(text))
    {
    }

    Kind kind() const { return m_kind; }
    qint64 integer() const { return m_integer; }
    bool isUnsigned() const { return m_unsigned; }
    double real() const { return m_double; }
    const QByteArray& string() const { return m_string; }

private:
    Kind m_kind;
    qint64 m_integer = 0;
    bool m_unsigned = false;
    double m_double = 0;
    QByteArray m_string;
};

// Fills a printf-style text (typically a translated word text) with the
// arguments. The conversions understood are %d %i %u %o %x %X (with the
// lengths hh h l ll I32 I64, where plain and l are 32 bits wide, as the word
// files' texts mean them), %f %F %e %E %g %G %a %A, %s, %c and %%, with flags,
// width and precision. When the text's conversions do not match the arguments
// in number and kind, or the text holds anything else after a '%', the result
// is the text unchanged followed by each argument after a blank: a faulty
// translation shows its data and never crashes.
QByteArray formatChecked(QByteArrayView format, std::initializer_list<FormatArgument> arguments);

}
