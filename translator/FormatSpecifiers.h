#pragma once

#include <QByteArrayView>

// Whether every '%' of `a` has a counterpart in `b`, in order: the next '%'
// of b followed by the same character (the end of a text counts as one). A
// translation whose specifiers disagree with its English text would feed
// the program's formatted messages the wrong arguments.
bool FormatSpecifiersMatch(QByteArrayView a, QByteArrayView b);

// The test both ways round: a translation may neither lose nor add a '%'.
bool SpecifiersMatchBothWays(QByteArrayView english, QByteArrayView translation);
