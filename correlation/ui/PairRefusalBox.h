#pragma once

#include "correlation/PairRefusal.h"

#include <QString>

class CLoggerPair;
class QWidget;

namespace tw::odbc {
class DatabaseException;
}

// Why a pair's correlation window does not open, told in a box: the two
// loggers and the reason in full, as the exhaustive window's cell of the
// pair gives it where the mouse rests on it. Every road that opens the
// window (the job's tree, the layout, a matrix cell, the velocity wizard)
// ends in the same box, even when the cause was told once at start-up.
namespace PairRefusalBox {

// "Loggers %s and %s cannot be correlated: %s."
inline constexpr int kWordCannotCorrelate = 800;

// The box's text; the reason's words (a file's name among them) are shown
// as they are, whatever the word file's code page holds.
QString Text(const CLoggerPair& pair, const PairRefusal::Reason& reason);
void Show(const CLoggerPair& pair, const PairRefusal::Reason& reason, QWidget* owner);

// The database's error, once its own box had its turn: empty when that box
// has just told it (a table that cannot be read is told each time), the
// pair's reason when it was told before and nothing was shown now (a
// database missing or refused, told once, at start-up).
PairRefusal::Reason UntoldNow(const tw::odbc::DatabaseException& exception);
// The box for a pair whose path's tables could not be read, unless the
// database's box has just told why: the tables are opened once more for
// their error.
void ShowUntoldDatabaseRefusal(const CLoggerPair& pair, QWidget* owner);

}
