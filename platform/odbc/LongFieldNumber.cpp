#include "platform/odbc/LongFieldNumber.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace tw::odbc {

namespace {

// A number of valid form that a double cannot hold: beyond its largest
// magnitude, or nearer zero than its smallest. The C library tells the two
// apart (from_chars does not): an underflow gives a value of no more than the
// smallest normal double, an overflow infinity.
bool IsTooSmallForDouble(const char* text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return cLocale != locale_t(nullptr) && std::isfinite(strtod_l(text, nullptr, cLocale));
}

}

NumberFault ReadLongFieldNumber(const QString& text, qint32& value)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    const char* first = bytes.constData();
    const char* const last = first + bytes.size();
    // from_chars takes a minus alone; a plus is as usual in a typed number.
    if (last - first > 1 && first[0] == '+' && first[1] != '-')
        ++first;
    double number = 0;
    const auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
    if (end != last || error == std::errc::invalid_argument || std::isnan(number) || std::isinf(number))
        return NumberFault::NotANumber;
    // A magnitude too small for a double rounds to 0 as any other tiny
    // fraction does; one too large is out of range.
    if (error == std::errc::result_out_of_range && IsTooSmallForDouble(bytes.constData()))
        number = 0;
    else if (error != std::errc())
        return NumberFault::OutOfRange;
    const double whole = std::round(number);
    if (whole < double(std::numeric_limits<qint32>::min()) || whole > double(std::numeric_limits<qint32>::max()))
        return NumberFault::OutOfRange;
    value = qint32(whole);
    return NumberFault::None;
}

}
