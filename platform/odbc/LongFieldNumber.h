#pragma once

#include <QString>
#include <QtGlobal>

namespace tw::odbc {

enum class NumberFault { None, NotANumber, OutOfRange };

// The whole number a long field (32 bits) takes from the text a driver gives
// for its column, whatever type the column was declared with: an integer
// ("1480"), a floating-point or decimal number ("1480.0", "1.48e3",
// "1480.50") or text holding one. The text is read in the C locale, so that
// a point is the decimal point on every machine; blanks around the number
// are let through, anything else beside it is not. A fraction is rounded to
// the nearest whole number, a half away from zero (1480.5 gives 1481).
// NotANumber for an empty text, words, trailing characters, NaN and
// infinities; OutOfRange for a number a long cannot hold. `value` is set
// only when there is no fault.
NumberFault ReadLongFieldNumber(const QString& text, qint32& value);

}
