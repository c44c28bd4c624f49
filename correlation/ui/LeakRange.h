#pragma once

#include <QColor>

// The leak-location range and out-of-brackets settings as the matrix cells
// read them: a result whose confidence lies in the range is highlighted, in
// the out-of-brackets colour when its leak lies within the bracket percent
// of the pipe's length from either end (where a leak outside the pair, or a
// reflection at a fitting, shows). Without settings nothing is in range.
namespace LeakRange {

// "Leak location range from" <= confidence < "Leak location range to" with
// "Leak location range enable" on; the limits are read as unsigned numbers.
bool Contains(float confidence);
// "Leak location range rgb" and "Out of Brackets rgb".
QColor RangeColour();
QColor OutOfBracketsColour();
// "Out of Brackets enable", and the bracket of a pipe: "Out of Brackets
// Percent" of its length.
bool OutOfBracketsEnabled();
int OutOfBracketsPercent();
enum class Highlight { None, InRange, OutOfBrackets };
// How a result with this best confidence and first peak `position` along a
// path of `length` is highlighted.
Highlight Classify(float confidence, float position, float length);
// A colour setting holds red in its low byte, then green, then blue.
QColor FromSetting(qint32 value);

}
