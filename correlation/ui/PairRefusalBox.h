#pragma once

#include "correlation/PairRefusal.h"
#include "document/PipeNetwork.h"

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

// The pipe-materials database could not be read for the pair, its file
// named with why.
PairRefusal::Reason OfDatabase(const tw::odbc::DatabaseException& exception);
// The pipe-materials database could not serve the pair's path: it could
// not be read, or a row its pipes need was left out or is missing.
PairRefusal::Reason OfTables(const CPipeNetwork::TablesFault& fault);

}
