#include "platform/odbc/LongFieldNumber.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace tw::odbc {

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
    // Beyond what a double holds, either way.
    if (error != std::errc())
        return NumberFault::OutOfRange;
    const double whole = std::round(number);
    if (whole < double(std::numeric_limits<qint32>::min()) || whole > double(std::numeric_limits<qint32>::max()))
        return NumberFault::OutOfRange;
    value = qint32(whole);
    return NumberFault::None;
}

}
